"""Buttons, icons, coins, plates, popups and the tutorial pieces."""

from svg import INK, Symbol, circle, el, fmt, group, lin, path, rad, rrect, star_path, text_path

WHITE = "#ffffff"


def fit(parts, w, h, k):
    """Shrinks a drawing about the box's centre so that outline and shadow stay inside."""
    return group(parts, transform="translate(%s %s) scale(%s) translate(%s %s)" % (
        fmt(w / 2), fmt(h / 2), fmt(k), fmt(-w / 2), fmt(-h / 2)))


def coin_shape(sym, cx, cy, r, gid):
    sym.defs += [rad(gid, [(0, "#fff3a0"), (0.6, "#ffcf33"), (1, "#f29b12")], cx=0.4, cy=0.35,
                     r=0.65)]
    return [circle(cx, cy + r * 0.06, r * 0.9, fill="#b8650a", stroke=INK, stroke_width=fmt(r * 0.14)),
            circle(cx, cy - r * 0.04, r * 0.86, fill="url(#%s)" % gid),
            circle(cx, cy - r * 0.04, r * 0.6, fill="none", stroke="#e08a00",
                   stroke_width=fmt(r * 0.12)),
            path(star_path(cx, cy - r * 0.05, r * 0.36, r * 0.16, round_=r * 0.04),
                 fill="#fff6c4", stroke="#e08a00", stroke_width=fmt(r * 0.06))]


def icon(d, outline=INK, width=4, fill=WHITE, dy=2.5):
    return [path(d, fill="#000000", fill_opacity="0.3", stroke="#000000", stroke_opacity="0.3",
                 stroke_width=width, stroke_linejoin="round", transform="translate(0 %s)" % fmt(dy)),
            path(d, fill=outline, stroke=outline, stroke_width=width, stroke_linejoin="round"),
            path(d, fill=fill)]


def plate(sym, w, h, r, top, bottom, gid, outline=INK, alpha=None, inner=True):
    sym.defs.append(lin(gid, [(0, top), (1, bottom)]))
    op = {} if alpha is None else {"fill_opacity": fmt(alpha)}
    out = [rrect(1.5, 1.5, w - 3, h - 3, r, fill="url(#%s)" % gid, stroke=outline, stroke_width=3,
                 **op)]
    if inner:
        out.append(rrect(7, 7, w - 14, h - 14, max(2, r - 5), fill="none", stroke=WHITE,
                         stroke_opacity="0.25", stroke_width=2))
    return out


# The plate's inner frame stands 6 points inside its edge, so that buttons
# placed 10 points from the sides (the pause and exit popups) sit inside it.
RIM = 6


def popup(name, w, h, reason, role):
    """A popup plate: one body from its rim to its bottom, with no band of its
    own, because the popups put their texts anywhere from 20 points below the
    top edge (the pause heading) down; a soft light falls from the top instead,
    and only the rim carries a highlight."""
    import random
    s = Symbol(name, w, h, reason, role)
    s.defs += [lin(name + "Bg", [(0, "#5747ad"), (0.3, "#43388f"), (1, "#2b2563")]),
               rad(name + "Glow", [(0, WHITE, 0.14), (1, WHITE, 0)], cx=0.5, cy=0, r=0.6),
               '<clipPath id="%sClip">%s</clipPath>' % (name, rrect(RIM, RIM, w - 2 * RIM, h - 16, 24))]
    rnd = random.Random(w * 1000 + h)
    sparkles = []
    for _ in range(int(w * h / 9000)):
        x, y = rnd.uniform(24, w - 24), rnd.uniform(100, h - 30)
        r = rnd.uniform(3, 7)
        sparkles.append(path(star_path(x, y, r, r * 0.45, round_=0.6), fill=WHITE,
                             opacity=fmt(rnd.uniform(0.05, 0.12))))
    # The corner stars stand tucked into the corners, clear of the texts and
    # (on the right) under the close cross where there is one.
    corner = 26
    s.frame(rrect(0, 4, w, h - 4, 30, fill="#000000", fill_opacity="0.35"),
            rrect(2, 2, w - 4, h - 8, 28, fill="url(#%sBg)" % name, stroke=INK, stroke_width=4),
            # Everything stays inside the box: the frame's bounds are the box.
            group([el("rect", x=str(RIM), y=str(RIM), width=str(w - 2 * RIM), height="170",
                      fill="url(#%sGlow)" % name)] + sparkles,
                  clip_path="url(#%sClip)" % name),
            rrect(22, 8, w - 44, 6, 3, fill=WHITE, fill_opacity="0.28"),
            rrect(RIM, RIM, w - 2 * RIM, h - 16, 24, fill="none", stroke=WHITE,
                  stroke_opacity="0.2", stroke_width=3),
            path(star_path(corner, corner, 10, 4.5, round_=1.2), fill="#ffd23f", stroke=INK,
                 stroke_width=2.5, stroke_linejoin="round"),
            path(star_path(w - corner, corner, 10, 4.5, round_=1.2), fill="#ffd23f", stroke=INK,
                 stroke_width=2.5, stroke_linejoin="round"))
    return s


def gift(sym, k, lid_color, box_color, ribbon):
    sym.defs += [lin("gBox%d" % k, [(0, box_color[0]), (1, box_color[1])]),
                 lin("gLid%d" % k, [(0, lid_color[0]), (1, lid_color[1])])]
    w = 60
    # closed
    closed = [el("ellipse", cx="30", cy="56", rx="24", ry="3.5", fill="#000000", fill_opacity="0.3"),
              rrect(8, 26, 44, 30, 5, fill="url(#gBox%d)" % k, stroke=INK, stroke_width=3),
              el("rect", x="26", y="26", width="8", height="30", fill=ribbon, stroke=INK,
                 stroke_width=2),
              rrect(4, 16, 52, 13, 4, fill="url(#gLid%d)" % k, stroke=INK, stroke_width=3),
              el("rect", x="26", y="16", width="8", height="13", fill=ribbon, stroke=INK,
                 stroke_width=2),
              path("M30 16 C20 2 8 8 16 15 Z M30 16 C40 2 52 8 44 15 Z", fill=ribbon, stroke=INK,
                   stroke_width=2.5, stroke_linejoin="round")]
    # opened: the lid lifted and tilted, light and a coin coming out
    opened = [el("ellipse", cx="30", cy="56", rx="24", ry="3.5", fill="#000000", fill_opacity="0.3"),
              path("M10 26 L18 14 L42 14 L50 26 Z", fill="#fff6b0", opacity="0.8"),
              circle(30, 22, 7, fill="#ffd23f", stroke=INK, stroke_width=2),
              path(star_path(30, 22, 3.5, 1.6), fill="#fff6c4"),
              rrect(8, 26, 44, 30, 5, fill="url(#gBox%d)" % k, stroke=INK, stroke_width=3),
              el("rect", x="26", y="26", width="8", height="30", fill=ribbon, stroke=INK,
                 stroke_width=2),
              rrect(4, 1.5, 52, 13, 4, fill="url(#gLid%d)" % k, stroke=INK, stroke_width=3),
              el("rect", x="26", y="1.5", width="8", height="13", fill=ribbon, stroke=INK,
                 stroke_width=2)]
    shift = "translate(%s 0)" % fmt((sym.w - w) / 2)
    sym.frame(group(closed, transform=shift))
    sym.frame(group(opened, transform=shift))


def build(add, button_frames, glyph, colors):
    # --- buttons -----------------------------------------------------------
    s = add(Symbol("BtnGoldXXL", 300, 100,
                   "Play button centred on x 240 with its top at 480; its label (\"Niveau 31\" "
                   "at 44 points, about 240 points wide) needs 300 x 100, with a 10-point lip "
                   "for the 10-point press.", "play button"))
    button_frames(s, 300, 100, 10, colors["gold"], 26)

    s = add(Symbol("BtnBlack", 90, 90,
                   "Three title buttons at x 50, 195 and 340 with 50 points at both sides: "
                   "480 - 340 - w = 50 gives w = 90; square, 8-point lip for the 8-point press. "
                   "Also the shop's OK button (OK at 36 points).", "title-screen buttons"))
    button_frames(s, 90, 90, 8, colors["black"], 20)

    s = add(Symbol("BtnBlackAlphaLarge", 120, 90,
                   "Pause button at (15, 60) must end before the score plate at 168; the "
                   "shuffle button carries its icon 16 points above and its price 18 points "
                   "below the centre. The board sits between the two: 800 - 80 - 60 - 2h must "
                   "hold a 6-row board with its panel (466 points), so h <= 97; 120 x 90.",
                   "pause and shuffle-joker buttons"))
    button_frames(s, 120, 90, 8, colors["black"], 22, alpha=0.78)

    def cross(dy):
        d = ("M18 14 L28 24 L38 14 L42 18 L32 28 L42 38 L38 42 L28 32 L18 42 L14 38 L24 28 "
             "L14 18 Z")
        return group(icon(d, width=5, dy=2), transform="translate(0 %s)" % fmt(dy - 3))
    s = add(Symbol("BtnClose", 56, 56,
                   "The close cross stands 10 points inside a popup's top-right corner; 56 points "
                   "is a comfortable finger target.", "close cross of popups"))
    button_frames(s, 56, 56, 5, colors["red"], 18, content=cross)

    for name, key, role in (("BtnPopupBlue", "blue", "secondary popup button"),
                            ("BtnPopupGreen", "green", "primary popup button")):
        s = add(Symbol(name, 180, 80,
                       "Two buttons share a row of a 440-point popup, 15 points from each edge: "
                       "w <= (440 - 30 - 20) / 2; 180 x 80 holds \"SUIVANT\" at 24 points and the "
                       "two-line privacy label at 16.", role))
        button_frames(s, 180, 80, 8, colors[key], 22)

    def play_icon(dy):
        return group([circle(44, 40, 22, fill=INK),
                      circle(44, 40, 18, fill=WHITE),
                      path("M37 29 L55 40 L37 51 Z", fill="#ff8a1f", stroke=INK, stroke_width=2.5,
                           stroke_linejoin="round")], transform="translate(0 %s)" % fmt(dy))
    s = add(Symbol("BtnRewarded", 260, 90,
                   "Its label (\"+5 moves\" at 34 points, about 170 wide) is centred 26 points "
                   "right of the middle, leaving the left 60 points for the video sign; the gift "
                   "popup's two-line label (148 wide) fits too.", "rewarded-video button"))
    button_frames(s, 260, 90, 8, colors["orange"], 24, content=play_icon)

    def speaker(on):
        def draw(dy):
            d = "M52 34 L66 34 L84 20 L84 66 L66 52 L52 52 Z"
            parts = icon(d, width=5)
            if on:
                import math
                for r in (13, 25):
                    a0, a1 = math.radians(-48), math.radians(48)
                    arc = "M%s %s A%s %s 0 0 1 %s %s" % (
                        fmt(86 + r * math.cos(a0)), fmt(43 + r * math.sin(a0)), fmt(r), fmt(r),
                        fmt(86 + r * math.cos(a1)), fmt(43 + r * math.sin(a1)))
                    parts.append(path(arc, fill="none", stroke=INK, stroke_width=10,
                                      stroke_linecap="round"))
                    parts.append(path(arc, fill="none", stroke=WHITE, stroke_width=5,
                                      stroke_linecap="round"))
            else:
                for a, b in (((96, 32), (116, 54)), ((116, 32), (96, 54))):
                    seg = "M%s %s L%s %s" % (fmt(a[0]), fmt(a[1]), fmt(b[0]), fmt(b[1]))
                    parts.append(path(seg, stroke=INK, stroke_width=11, stroke_linecap="round"))
                    parts.append(path(seg, stroke="#ff5a5f", stroke_width=6,
                                      stroke_linecap="round"))
            return group(parts, transform="translate(0 %s)" % fmt(dy))
        return draw

    s = add(Symbol("BtnSound", 160, 90,
                   "Placed with its top-left corner 80 points left of a popup's centre, so it is "
                   "160 wide and centred; 90 high like the other big buttons. Frame 1 (released) "
                   "shows the sound off, frame 2 (held pressed while the sound is on) shows it "
                   "on.", "sound toggle"))
    button_frames(s, 160, 90, 8, colors["blue"], 24)
    # the two frames differ in their sign: rebuild with a per-frame content
    s.frames = []
    s.defs = []
    button_frames(s, 160, 90, 8, colors["blue"], 24, content=speaker(False))
    on_frames = Symbol("BtnSound", 0, 0, "", "")
    button_frames(on_frames, 160, 90, 8, colors["blue"], 24, content=speaker(True))
    s.frames[1] = on_frames.frames[1]

    for name, key, role in (("BtnSquareGold", "gold", "shop item not yet owned"),
                            ("BtnSquareSilver", "silver", "shop item owned")):
        s = add(Symbol(name, 100, 100,
                       "A shop band is 130 points high with its items 20 points down; 100 x 100 "
                       "holds a 75-point preview and sinks 10 points when pressed.", role))
        button_frames(s, 100, 100, 10, colors[key], 22)

    # --- shop, coins, particles ---------------------------------------------
    s = add(Symbol("BGPrice", 96, 34,
                   "Placed at (29, -13) on a 100-point item; the price drawn at (38, -9) is "
                   "\"1000\" at 20 points (about 56 wide) followed by a 28-point coin, so the "
                   "tag reaches x 29 + 96.", "price tag behind an item's price"))
    s.defs.append(lin("priceFill", [(0, "#ffffff"), (1, "#ffe9b0")]))
    s.frame(rrect(1.5, 3.5, 93, 29, 12, fill="#000000", fill_opacity="0.3"),
            rrect(1.5, 1.5, 93, 29, 12, fill="url(#priceFill)", stroke=INK, stroke_width=3),
            # The string hole at the tag's far end, past the coin (which ends
            # near x 80): at the near end it read as a dot before the price.
            circle(88, 16, 2, fill=INK))

    s = add(Symbol("Coin", 28, 28,
                   "Beside counters: at 1.5 (42 points) next to 32-point text, at 0.8 (22) next "
                   "to the 16-point shuffle price, at 1 after the 20-point shop price.",
                   "coin icon beside amounts"))
    s.frame(coin_shape(s, 14, 14, 13.5, "coinG"))

    s = add(Symbol("FXCoin", 24, 24, "A flying coin at factor 1.25 (30 points), a little smaller "
                   "than the counter's coin it flies to.", "flying coin particle"))
    s.frame(coin_shape(s, 12, 12, 11.5, "fxCoinG"))

    s = add(Symbol("FXStarYellow", 24, 24,
                   "Sparkles rise over the 90-point gift button; 24 points reads as a glint.",
                   "sparkle around the gift button"))
    s.defs.append(rad("fxStar", [(0, "#ffffff"), (0.5, "#fff27a"), (1, "#ffc21a")]))
    s.frame(path(star_path(12, 12, 12, 3.2, n=4, rot=-90), fill="url(#fxStar)"),
            circle(12, 12, 3, fill="#ffffff"))

    # --- icons ---------------------------------------------------------------
    s = add(Symbol("IconTheme", 56, 56,
                   "Sits 3 points above the centre of the 90-point title button, whose face is "
                   "82 high: 56 leaves a 13-point rim.", "skin shop button icon"))
    pal = ("M28 4 C12 4 2 15 2 28 C2 42 13 52 26 52 C31 52 32 48 30 44 C28 40 30 37 35 37 "
           "L41 37 C48 37 54 32 54 25 C54 13 43 4 28 4 Z")
    dots = [(16, 22, "#ff5a5f"), (26, 13, "#ffd23f"), (39, 15, "#8ac926"), (45, 26, "#3a86ff"),
            (15, 35, "#b5179e")]
    s.frame(fit(icon(pal, width=4, fill="#f6e7c8") +
                [circle(x, y, 5, fill=c, stroke=INK, stroke_width=2) for x, y, c in dots],
                56, 56, 0.94))

    for k, (lid, box, ribbon) in enumerate([
            (("#ff7a7a", "#e8363f"), ("#ff6b6b", "#c92a3a"), "#ffd23f"),
            (("#7cc8ff", "#2f8fe0"), ("#5ab0f5", "#1f6fc0"), "#ffffff"),
            (("#c39bff", "#7a4cff"), ("#a98bff", "#5a30d0"), "#8ac926")]):
        # The gift popup puts the left edges of the three gifts (at 1.8) at -215,
        # -75 and 65 points from its centre. A gift drawn in the middle of a box
        # 2 x 75 / 1.8 wide therefore stands at -140, 0 and 140: the row is
        # centred in the popup, and on the title's gift button (centred at
        # factor 1) the gift is centred too. 83.25 rather than 83.33: a width
        # that the SVG's two decimals and the renderer's 1/128 both hold exactly.
        s = add(Symbol("IconGift%d" % k, 83.25, 60,
                       "Three gifts stand 140 points apart at factor 1.8 in the 440-point gift "
                       "popup, left edges at -215, -75 and 65: a box 83.25 wide (150 at 1.8) "
                       "centres the middle gift and so the row; each 60-point gift (94 points "
                       "drawn at 1.8) stays 33 points inside the plate's sides. At factor 1 it "
                       "fits the 90-point gift button.",
                       "gift picture, frame 1 closed, frame 2 opened"))
        gift(s, k, lid, box, ribbon)

    s = add(Symbol("IcoShuffle", 44, 30,
                   "16 points above the centre of the 120 x 90 shuffle button, above its price.",
                   "shuffle joker icon"))
    d = ("M2 6 L12 6 C20 6 24 24 32 24 L34 24 L34 19 L43 26 L34 33 L34 28 L31 28 C21 28 17 10 11 10 "
         "L2 10 Z M2 24 L11 24 C14 24 16 22 17.5 20 L20 24 C18 26.5 15 28 11 28 L2 28 Z "
         "M31 6 L34 6 L34 1 L43 8 L34 15 L34 10 L31 10 C28 10 26 11.5 24.5 13.5 L22 9.5 "
         "C24.5 7.5 27.5 6 31 6 Z")
    s.frame(group(icon(d, width=3.5, dy=2), transform="translate(3.5 0.6) scale(0.79)"))

    s = add(Symbol("HUDHome", 48, 44,
                   "5 points above the centre of a 180 x 80 popup button.", "home icon"))
    d = "M24 3 L46 22 L40 22 L40 41 L29 41 L29 29 L19 29 L19 41 L8 41 L8 22 L2 22 Z"
    s.frame(fit(icon(d, width=4), 48, 44, 0.9))

    s = add(Symbol("HUDReplay", 46, 46,
                   "5 points above the centre of a 180 x 80 popup button.", "replay icon"))
    d = ("M23 6 C33 6 41 14 41 24 C41 34 33 42 23 42 C15 42 8 37 6 30 L13 28 C15 32 19 35 23 35 "
         "C29 35 34 30 34 24 C34 18 29 13 23 13 C20 13 17 14.5 15 17 L21 21 L4 25 L6 8 L10 12 "
         "C13.5 8.5 18 6 23 6 Z")
    s.frame(fit(icon(d, width=4), 46, 46, 0.88))

    # --- flags ---------------------------------------------------------------
    s = add(Symbol("Flag", 40, 28,
                   "At factor 2 (80 x 56) on the 180 x 80 language button, 5 points above the "
                   "centre of its 72-point face; at factor 1 beside each name in the chooser.",
                   "language flags, frame = language + 1: English, French, German, Spanish, "
                   "Italian, Portuguese (Brazil), Dutch, Polish, Swedish, Danish, Norwegian, "
                   "Finnish"))
    s.defs.append('<clipPath id="flagClip">%s</clipPath>' % rrect(2, 2, 36, 24, 4))

    def bands(colours, across=False):
        """Equal stripes over the whole flag: top to bottom, or left to right."""
        n = len(colours)
        # The last colour underlies the others, so no band runs past the flag.
        out = [el("rect", x="0", y="0", width="40", height="28", fill=colours[-1])]
        for k, c in enumerate(colours[:-1]):
            if across:
                out.append(el("rect", x=fmt(40 * k / n), y="0", width=fmt(40 / n + 0.2), height="28",
                              fill=c))
            else:
                out.append(el("rect", x="0", y=fmt(28 * k / n), width="40", height=fmt(28 / n + 0.2),
                              fill=c))
        return out

    def nordic(field, cross, inner=None):
        """A Nordic cross: its upright set towards the hoist, as the flags have it."""
        out = [el("rect", x="0", y="0", width="40", height="28", fill=field)]
        w = 7 if inner else 5
        out += [el("rect", x=fmt(14.5 - w / 2), y="0", width=fmt(w), height="28", fill=cross),
                el("rect", x="0", y=fmt(14 - w / 2), width="40", height=fmt(w), fill=cross)]
        if inner:
            out += [el("rect", x="12.75", y="0", width="3.5", height="28", fill=inner),
                    el("rect", x="0", y="12.25", width="40", height="3.5", fill=inner)]
        return out

    uk = [el("rect", x="0", y="0", width="40", height="28", fill="#012169"),
          path("M0 0 L5 0 L40 24.5 L40 28 L35 28 L0 3.5 Z M40 0 L40 3.5 L5 28 L0 28 L0 24.5 L35 0 Z",
               fill=WHITE),
          path("M0 0 L1.7 0 L40 26.8 L40 28 L38.3 28 L0 1.2 Z M40 0 L40 1.2 L1.7 28 L0 28 L0 26.8 "
               "L38.3 0 Z", fill="#c8102e"),
          el("rect", x="16", y="0", width="8", height="28", fill=WHITE),
          el("rect", x="0", y="10", width="40", height="8", fill=WHITE),
          el("rect", x="17.75", y="0", width="4.5", height="28", fill="#c8102e"),
          el("rect", x="0", y="11.75", width="40", height="4.5", fill="#c8102e")]
    fr = [el("rect", x="0", y="0", width="14", height="28", fill="#0055a4"),
          el("rect", x="14", y="0", width="12.5", height="28", fill=WHITE),
          el("rect", x="26.5", y="0", width="13.5", height="28", fill="#ef4135")]
    de = bands(["#1a1a1a", "#dd0000", "#ffce00"])
    es = [el("rect", x="0", y="0", width="40", height="28", fill="#c60b1e"),
          el("rect", x="0", y="8", width="40", height="12", fill="#ffc400")]
    it = bands(["#009246", WHITE, "#ce2b37"], across=True)
    br = [el("rect", x="0", y="0", width="40", height="28", fill="#009c3b"),
          path("M20 4.5 L35 14 L20 23.5 L5 14 Z", fill="#ffdf00"),
          circle(20, 14, 6, fill="#002776"),
          path("M14.3 12.4 C18 11.4 22.6 11.8 25.8 13.8 L25.5 15.3 C22.4 13.4 18.2 13 14.1 14 Z",
               fill=WHITE)]
    nl = bands(["#ae1c28", WHITE, "#21468b"])
    pl = bands([WHITE, "#dc143c"])
    se = nordic("#006aa7", "#fecc00")
    dk = nordic("#c8102e", WHITE)
    no = nordic("#ba0c2f", WHITE, "#00205b")
    fi = nordic(WHITE, "#002f6c")
    for body in (uk, fr, de, es, it, br, nl, pl, se, dk, no, fi):
        s.frame(group(body, clip_path="url(#flagClip)"),
                rrect(1.5, 1.5, 37, 25, 4.5, fill="none", stroke=INK, stroke_width=3))

    # --- score plate and objective bar --------------------------------------
    s = add(Symbol("BGScore", 140, 82,
                   "Behind the score and the level, 168 and 322 points from the left and 60 "
                   "down, beside the 120 x 90 pause button: 82 high, they end with the pause "
                   "button's face (its lip is the other 8). The score's caption (140 x 36 at "
                   "the top) and its bar (40 high from y 35, its trough 4.5 to 35.5 of that) "
                   "lie inside, and so do the level's label (130 x 56 from y -2) and the coin "
                   "counter that hangs 32 points under the level plate's top (a 35-point coin "
                   "centred 57 down). A won game shows the score plate over the end-of-game "
                   "popup, whose top stands at 152.",
                   "plate behind the score and the level"))
    s.frame(plate(s, 140, 82, 16, "#3b3460", "#221d3d", "scoreFill", alpha=0.9))

    s = add(Symbol("ObjectiveBarBG", 130, 40,
                   "The bar's full length is 130 points and its pieces are forced to 40 high.",
                   "trough of the objective bar"))
    s.frame(rrect(1.5, 4.5, 127, 31, 15.5, fill="#120f24", fill_opacity="0.85", stroke=INK,
                  stroke_width=3),
            rrect(5, 8, 120, 8, 4, fill=WHITE, fill_opacity="0.08"))
    s = add(Symbol("ObjectiveBarStart", 14, 40,
                   "Caps of a 40-high bar; 14 points keeps two caps well under the 130 length.",
                   "left end of the objective bar fill"))
    s.defs.append(lin("barFill", [(0, "#c8ff7a"), (0.5, "#58d44a"), (1, "#2a9d3a")]))
    s.frame(path("M14 8 L14 32 L13 32 C8 32 5 26.5 5 20 C5 13.5 8 8 13 8 Z", fill="url(#barFill)"),
            path("M14 10 L12 10 C9.5 10 8 12 8 14 L14 14 Z", fill=WHITE, fill_opacity="0.5"))
    s = add(Symbol("ObjectiveBarFill", 4, 40,
                   "Stretched to the fill length; any width works, 4 keeps it cheap.",
                   "stretched fill of the objective bar"))
    s.defs.append(lin("barFill", [(0, "#c8ff7a"), (0.5, "#58d44a"), (1, "#2a9d3a")]))
    s.frame(el("rect", x="0", y="8", width="4", height="24", fill="url(#barFill)"),
            el("rect", x="0", y="10", width="4", height="4", fill=WHITE, fill_opacity="0.5"))
    s = add(Symbol("ObjectiveBarEnd", 14, 40, "As the start cap, mirrored.",
                   "right end of the objective bar fill"))
    s.defs.append(lin("barFill", [(0, "#c8ff7a"), (0.5, "#58d44a"), (1, "#2a9d3a")]))
    s.frame(path("M0 8 L1 8 C6 8 9 13.5 9 20 C9 26.5 6 32 1 32 L0 32 Z", fill="url(#barFill)"),
            el("rect", x="0", y="10", width="4", height="4", fill=WHITE, fill_opacity="0.5"))

    # --- popups ----------------------------------------------------------------
    add(popup("PopupEndGameGraph", 440, 496,
              "Texts are 400 wide, so 440 wide. Height: an 80-point title zone, the result "
              "text and the coins (about 170), the raised centre button 100 above a bottom "
              "row 30 above the edge. A won game brings the score plate (down to 142) in "
              "front of this popup, centred on the screen: 496 high, its top stands at 152, "
              "10 points below the plate.", "large popup background"))
    add(popup("PopupGraph", 440, 700,
              "Help: the 20-point rules text (about 240 high) below the 80-point title zone, "
              "the sound switch at 10 below the centre, then two rows of buttons: 700.",
              "help popup background"))
    add(popup("PopupSmallGraph", 440, 340,
              "Pause: the heading 60 above the content area, the sound switch from 50 above "
              "the centre, and the bottom row 30 above the edge: 340.",
              "small popup background"))

    s = add(Symbol("BGSmallMessage", 300, 110,
                   "Its title box stands at 20 (25 high) and its message at 50 (45 high): 110 "
                   "high; \"Plus de fusion...\" at 16 and \"SHUFFLE!\" at 32 fit in 300.",
                   "plate of the transient message"))
    s.frame(rrect(0, 4, 300, 106, 24, fill="#000000", fill_opacity="0.35"),
            plate(s, 300, 106, 22, "#6a5cc4", "#3a2f86", "msgFill"))

    for name, w, h, reason in (
            ("BGTutoBig", 360, 130, "Holds one line at 30 points with two stars at +16 "
             "(\"¼ + ¼ = BOOM!\", about 300 wide), and the three dots in its corner."),
            ("BGTutoSmall", 220, 90, "Holds one line at 30 points (\"8 + 3 = 11 ?\", about "
             "150 wide) with some 35 points of air each side. The second tutorial step puts "
             "it 150 points right of the first cell's centre on a 4-column board, 237 points "
             "from the screen's left: 220 wide it ends at 457, inside the board panel's edge "
             "(471) and well clear of the screen's (480). The arrows that slide along its "
             "edges still point into the cells the steps name.")):
        s = add(Symbol(name, w, h, reason, "tutorial bubble plate"))
        s.defs.append(lin(name + "Fill", [(0, "#ffffff"), (1, "#eae6ff")]))
        s.frame(rrect(0, 5, w, h - 5, 24, fill="#000000", fill_opacity="0.3"),
                rrect(1.5, 1.5, w - 3, h - 8, 22, fill="url(#%sFill)" % name, stroke=INK,
                      stroke_width=3))

    s = add(Symbol("WhiteArrowTuto", 44, 32,
                   "Slides along a bubble's edge with 8 points hidden under it; 44 x 32 points to "
                   "the right when unturned.", "tutorial bubble arrow"))
    d = "M3 10 L24 10 L24 3 L41 16 L24 29 L24 22 L3 22 Z"
    s.frame(path(d, fill=WHITE, stroke=INK, stroke_width=3.5, stroke_linejoin="round"))

    s = add(Symbol("ThreeDots", 48, 22,
                   "In the big bubble's bottom-right corner, inside its 24-point rounding.",
                   "dots that invite a tap"))
    s.frame([circle(12 + 12 * i, 11, 4.5, fill="#6a5cc4") for i in range(3)])

    s = add(Symbol("BlackSquare", 20, 20,
                   "Stretched to the shop's bands (or hidden as a marker): any size; 20 x 20.",
                   "dark backing of the shop lists"))
    s.frame(el("rect", x="0", y="0", width="20", height="20", fill="#000000"))
