#!/usr/bin/python3
"""Draws every art symbol of the game into data/art/, plus data/art/catalogue.json.

Run with /usr/bin/python3 (it needs Debian's python3-fontforge for the glyph
outlines of League Spartan). The output depends on nothing else, so running
it again rebuilds the same files byte for byte.
"""

import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import (FONT_DIGITS, INK, Symbol, circle, el, fmt, group, lin, path, rad, rrect,  # noqa: E402
                 rounded_polygon, star_path, text_path)

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "art")
SYMBOLS = []


def add(sym):
    SYMBOLS.append(sym)
    return sym


# ---------------------------------------------------------------------------
# Shared looks

WHITE = "#ffffff"
SHADOW = "#000000"

BUTTON_COLORS = {
    # face top, face bottom, lip, outline
    "gold": ("#ffe066", "#ffb21e", "#c46f00", INK),
    "black": ("#4a4858", "#2a2836", "#121019", INK),
    "blue": ("#6cc4ff", "#2f8fe0", "#1b5c9e", INK),
    "green": ("#7fe3a1", "#2fb866", "#1b7a41", INK),
    "orange": ("#ffc15a", "#ff8a1f", "#b9530a", INK),
    "red": ("#ff7a7a", "#e8363f", "#9e1a22", INK),
    "silver": ("#f4f6fa", "#c3cad6", "#7c8596", INK),
}


def button_frames(sym, w, h, lip, colors, radius, content=None, alpha=1.0):
    """Frame 1: the face stands on its lip. Frame 2: the face sunk by the lip.

    content(dy) draws what the face carries, dy being how far the face sank."""
    top, bottom, lipc, outline = colors
    gid = sym.name + "Face"
    sym.defs.append(lin(gid, [(0, top), (1, bottom)]))
    sym.defs.append(lin(gid + "Gloss", [(0, WHITE, 0.55), (1, WHITE, 0.0)]))
    op = {} if alpha == 1 else {"opacity": fmt(alpha)}
    fh = h - lip
    for dy in (0, lip):
        parts = []
        # Socket: only shows once the face has sunk.
        parts.append(rrect(0, 0, w, h, radius, fill=INK, fill_opacity="0.35"))
        if dy == 0:
            parts.append(rrect(1.5, 1.5, w - 3, h - 3, radius - 1, fill=lipc, stroke=outline,
                               stroke_width=3))
        parts.append(rrect(1.5, dy + 1.5, w - 3, fh - 3, radius - 1, fill="url(#%s)" % gid,
                           stroke=outline, stroke_width=3))
        parts.append(rrect(6, dy + 5, w - 12, (fh - 10) * 0.46, max(2, radius - 5),
                           fill="url(#%sGloss)" % gid))
        body = [group(parts, **op)]
        if content:
            body.append(content(dy))
        sym.frame(body)


def glyph(d, fill=WHITE, outline=INK, width=5, shadow=0.3, dy=3):
    """A bold shape with a dark outline and a soft drop shadow."""
    out = []
    if shadow:
        out.append(path(d, fill=SHADOW, fill_opacity=fmt(shadow), stroke=SHADOW,
                        stroke_opacity=fmt(shadow), stroke_width=width,
                        stroke_linejoin="round", transform="translate(0 %s)" % fmt(dy)))
    if outline:
        out.append(path(d, fill=outline, stroke=outline, stroke_width=width,
                        stroke_linejoin="round"))
    out.append(path(d, fill=fill))
    return "".join(out)


# ---------------------------------------------------------------------------
# Board

TILE = 100
TILE_LIP = 10
TILE_R = 16


def tile_gray():
    s = add(Symbol("TileGray", TILE, TILE,
                   "Four cells and three 2-point gaps must fit the 480-point width inside the "
                   "board panel's 28-point margins: 4w + 6 + 56 <= 480 gives w <= 104; 100 keeps "
                   "round numbers and leaves 18 points of air. A selected cell sinks by 10 "
                   "points (its number moves 10 down), which is the height of the lip.",
                   "tile faces: 4 styles x normal, selected, empty"))
    s.defs += [
        lin("tFace", [(0, "#ffffff"), (1, "#e4e4e4")]),
        lin("tLip", [(0, "#a8a8a8"), (1, "#8a8a8a")]),
        rad("tBubble", [(0, "#ffffff"), (0.7, "#f0f0f0"), (1, "#d4d4d4")], cx=0.5, cy=0.35, r=0.7),
        lin("tGloss", [(0, "#ffffff", 0.9), (1, "#ffffff", 0.0)]),
        lin("tEmpty", [(0, "#000000", 0.42), (1, "#000000", 0.22)]),
    ]
    fh = TILE - TILE_LIP

    def socket():
        return rrect(0, 0, TILE, TILE, TILE_R, fill="#6e6e6e")

    def lip():
        return rrect(0, 0, TILE, TILE, TILE_R, fill="url(#tLip)")

    def empty():
        # A slot sunk into the board: dark on light backgrounds, its light rim
        # still shows on dark ones.
        return [rrect(0, 0, TILE, TILE, TILE_R, fill="url(#tEmpty)"),
                rrect(1.5, 1.5, TILE - 3, TILE - 3, TILE_R - 1.5, fill="none", stroke="#ffffff",
                      stroke_opacity="0.22", stroke_width=3),
                rrect(4.5, 5.5, TILE - 9, TILE - 10, TILE_R - 4, fill="none", stroke="#000000",
                      stroke_opacity="0.3", stroke_width=3)]

    def classic(dy):
        return [rrect(0, dy, TILE, fh, TILE_R, fill="url(#tFace)"),
                rrect(6, dy + 4, TILE - 12, 18, 9, fill="url(#tGloss)", opacity="0.8"),
                rrect(1, dy + 1, TILE - 2, fh - 2, TILE_R - 1, fill="none", stroke="#ffffff",
                      stroke_width=2, stroke_opacity="0.9")]

    def bubble(dy):
        return [rrect(0, dy, TILE, fh, TILE_R, fill="url(#tBubble)"),
                circle(50, dy + 45, 33, fill="none", stroke="#cfcfcf", stroke_width=3),
                el("ellipse", cx="34", cy=fmt(dy + 22), rx="17", ry="7", fill="#ffffff",
                   transform="rotate(-20 34 %s)" % fmt(dy + 22)),
                circle(16, dy + 33, 4, fill="#ffffff")]

    def flat(dy):
        return [rrect(0, dy, TILE, fh, TILE_R, fill="#f2f2f2"),
                rrect(7, dy + 7, TILE - 14, fh - 14, 9, fill="none", stroke="#cdcdcd",
                      stroke_width=3)]

    def block(dy):
        i = 14
        x0, y0, x1, y1 = 0, dy, TILE, dy + fh
        facets = [
            ("#ffffff", [(x0 + 4, y0 + 4), (x1 - 4, y0 + 4), (x1 - i, y0 + i), (x0 + i, y0 + i)]),
            ("#f4f4f4", [(x0 + 4, y0 + 4), (x0 + i, y0 + i), (x0 + i, y1 - i), (x0 + 4, y1 - 4)]),
            ("#c9c9c9", [(x1 - 4, y0 + 4), (x1 - 4, y1 - 4), (x1 - i, y1 - i), (x1 - i, y0 + i)]),
            ("#bdbdbd", [(x0 + 4, y1 - 4), (x0 + i, y1 - i), (x1 - i, y1 - i), (x1 - 4, y1 - 4)]),
        ]
        out = [rrect(0, dy, TILE, fh, TILE_R, fill="#d8d8d8")]
        for c, pts in facets:
            out.append(path("M" + "L".join("%s %s" % (fmt(a), fmt(b)) for a, b in pts) + "Z",
                            fill=c))
        out.append(rrect(x0 + i, y0 + i, TILE - 2 * i, fh - 2 * i, 3, fill="#e9e9e9"))
        return out

    for face in (classic, bubble, flat, block):
        s.frame(lip(), face(0))
        s.frame(socket(), face(TILE_LIP))
        s.frame(empty())


def flat_tile_gray():
    s = add(Symbol("FlatTileGray", TILE, TILE,
                   "Grown over one cell at the board's ratio, so it has the tile's 100-point size.",
                   "bright square over an exploding cell (tinted)"))
    s.frame(rrect(0, 0, TILE, TILE, TILE_R, fill="#f7f7f7"),
            rrect(10, 10, TILE - 20, TILE - 20, 10, fill="#ffffff"))


def star_for_10():
    s = add(Symbol("StarFor10", 72, 72,
                   "Sits on a 100-point tile (centred, 6 points above the centre of the 90-point "
                   "face) with room for its outline; 72 points leaves a 14-point rim.",
                   "the star of a value-10 tile"))
    s.defs += [rad("sGold", [(0, "#fff6b0"), (0.55, "#ffd23f"), (1, "#f59d0b")], cy=0.38, r=0.6)]
    d = star_path(36, 38.5, 33, 16, round_=4)
    s.frame(path(d, fill=SHADOW, fill_opacity="0.3", transform="translate(0 3)"),
            path(d, fill="url(#sGold)", stroke=INK, stroke_width=4, stroke_linejoin="round"),
            path(star_path(30, 30, 9, 4, round_=1.5), fill="#ffffff", opacity="0.85"))


def star_particle():
    s = add(Symbol("Star", 40, 40,
                   "A burst particle shown at 0.75 (30 points), a third of a cell.",
                   "explosion and shop sparkle particle"))
    s.defs += [rad("pStar", [(0, "#ffffff"), (0.5, "#fff3a0"), (1, "#ffc21a")], r=0.55)]
    s.frame(path(star_path(20, 21, 19, 9, round_=2.5), fill="url(#pStar)", stroke="#f08c00",
                 stroke_width=1.5, stroke_linejoin="round"))


PALETTES = [
    # Every palette's star (value 10) is the one tile that stands apart from all
    # the numbers, also under simulated protan, deutan and tritan vision, and it
    # is light (relative luminance at least 0.6): the explosion's bright square
    # and a star's trail are washed with it.
    # Numbers keep their luminance out of the middle band where neither the
    # white fill nor the ink outline of a digit would read at 4.5 : 1.
    # tools/art/check_palettes.py and check_contrast.py hold both.
    # 0 default: bright and friendly.
    ["#ff5a5f", "#ff9f1c", "#ffd23f", "#87c31e", "#1eb4a5", "#4d94ff", "#6a4cff", "#b5179e",
     "#ff4d9d", "#f0ffe1"],
    # 1 safe for the common colour-vision deficiencies: neighbours alternate between
    # dark and light and between the blue and the orange side; under simulated
    # protan, deutan and tritan vision every two neighbours stay at least 37 apart
    # in CIE Lab.
    ["#004488", "#ffb000", "#6f55e8", "#fe6100", "#648fff", "#994f00", "#88ccee", "#d21f78",
     "#bbaa00", "#f0fff0"],
    # 2 pastel
    ["#f4978e", "#f8c57c", "#eaea24", "#4bd278", "#5ab490", "#69b4d2", "#9696f0", "#f2f2a0",
     "#d287a5", "#e1ffff"],
    # 3 neon
    ["#e0005f", "#fb5607", "#d2a500", "#4bb400", "#0fe1d2", "#00bbf9", "#5a24e6", "#b383ff",
     "#f15bb5", "#ffffb4"],
    # 4 ocean
    ["#03045e", "#00b4d8", "#1b4332", "#90e0ef", "#0077b6", "#52b788", "#5e60ce", "#48cae4",
     "#7400b8", "#ffe83a"],
    # 5 earth
    ["#6b2d1a", "#cd853f", "#556b2f", "#deb887", "#a0522d", "#8fbc8f", "#b22222", "#727200",
     "#dc143c", "#ffffff"],
]

SWATCH_W, SWATCH_H = 8, 40


def colors():
    w = SWATCH_W * 10
    s = add(Symbol("Colors", w, SWATCH_H,
                   "Shown at factor 1 as a shop preview on a 100-point square button; ten equal "
                   "8-point swatches make 80 x 40. Colours are read at the centre of each tenth "
                   "on the middle row, so swatch edges fall exactly on tenths.",
                   "colour palettes, one per frame, ten swatches for the values 1 to 10"))
    s.defs += [lin("cGloss", [(0, "#ffffff", 0.45), (1, "#ffffff", 0)]),
               '<clipPath id="cClip">%s</clipPath>' % rrect(0, 0, w, SWATCH_H, 8)]
    for pal in PALETTES:
        sw = [el("rect", x=str(i * SWATCH_W), y="0", width=str(SWATCH_W), height=str(SWATCH_H),
                 fill=c) for i, c in enumerate(pal)]
        s.frame(group(sw + [el("rect", x="0", y="0", width=str(w), height="12",
                               fill="url(#cGloss)")], clip_path="url(#cClip)"),
                rrect(1, 1, w - 2, SWATCH_H - 2, 7, fill="none", stroke=INK, stroke_width=2))


# ---------------------------------------------------------------------------
# Numbers

NUMBER_CY = 45  # the centre of the 90-point face


def numbers():
    s = add(Symbol("Numbers", TILE, TILE,
                   "Drawn over the tile with the same top-left corner, so each frame is the "
                   "tile's 100 x 100 box; values are centred on the face (45 points down).",
                   "9 number styles x values 1-9, in the order of the skin names"))
    s.defs += [
        lin("nMarble", [(0, "#ffffff"), (0.5, "#faf8f4"), (1, "#e9e4dc")], x2=1, y2=1),
        lin("nVolume", [(0, "#ffffff"), (1, "#f4f4f9")]),
        rad("nPip", [(0, "#ffffff"), (0.85, "#ffffff"), (1, "#dadada")], cx=0.4, cy=0.35, r=0.7),
    ]
    cy = NUMBER_CY
    romans = ["I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"]
    words = ["ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"]

    # 0 plain bold digits
    for v in range(1, 10):
        d, _, _ = text_path(str(v), 66, 50, cy, path=FONT_DIGITS)
        s.frame(glyph(d, width=7, dy=4))

    # 1 domino pips on a 3 x 3 grid
    pip_layout = {1: [4], 2: [0, 8], 3: [0, 4, 8], 4: [0, 2, 6, 8], 5: [0, 2, 4, 6, 8],
                  6: [0, 2, 3, 5, 6, 8], 7: [0, 2, 3, 4, 5, 6, 8], 8: [0, 1, 2, 3, 5, 6, 7, 8],
                  9: list(range(9))}
    for v in range(1, 10):
        out = []
        for k in pip_layout[v]:
            px, py = 50 + (k % 3 - 1) * 24, cy + (k // 3 - 1) * 24
            out.append(circle(px, py + 2.5, 9.5, fill=SHADOW, fill_opacity="0.3"))
            out.append(circle(px, py, 9.5, fill="url(#nPip)", stroke=INK, stroke_width=3))
        s.frame(out)

    # 2 Roman numerals
    for v, r in enumerate(romans, 1):
        size = 46 if len(r) <= 2 else (40 if len(r) == 3 else 32)
        d, w, _ = text_path(r, size, 50, cy, spacing=1)
        s.frame(glyph(d, width=6))

    # 3 marbled digits: a veined stone fill inside an outline
    rnd = random.Random(3)
    for v in range(1, 10):
        d, _, _ = text_path(str(v), 66, 50, cy, path=FONT_DIGITS)
        veins = []
        for _ in range(3):
            y0 = rnd.uniform(12, 80)
            pts = [(10, y0)] + [(10 + 20 * i, y0 + rnd.uniform(-14, 14)) for i in range(1, 5)]
            vd = "M%s %s" % (fmt(pts[0][0]), fmt(pts[0][1]))
            for a, b in zip(pts[1::2], pts[2::2]):
                vd += "Q%s %s %s %s" % (fmt(a[0]), fmt(a[1]), fmt(b[0]), fmt(b[1]))
            veins.append(path(vd, fill="none", stroke="#9b8f80", stroke_width=fmt(rnd.uniform(1.2, 2.4)),
                              stroke_opacity="0.8", stroke_linecap="round"))
        s.defs.append('<clipPath id="nMarbleClip%d">%s</clipPath>' % (v, path(d)))
        s.frame(path(d, fill=SHADOW, fill_opacity="0.3", stroke=SHADOW, stroke_opacity="0.3",
                     stroke_width=7, stroke_linejoin="round", transform="translate(0 4)"),
                path(d, fill=INK, stroke=INK, stroke_width=7, stroke_linejoin="round"),
                group([el("rect", x="0", y="0", width="100", height="100", fill="url(#nMarble)")]
                      + veins, clip_path="url(#nMarbleClip%d)" % v))

    # 4 extruded 3-D digits
    for v in range(1, 10):
        d, _, _ = text_path(str(v), 62, 47, cy - 3, path=FONT_DIGITS)
        layers = [path(d, fill=INK, stroke=INK, stroke_width=6, stroke_linejoin="round",
                       transform="translate(%s %s)" % (fmt(k * 0.9), fmt(k * 1.1)))
                  for k in range(8, 0, -1)]
        s.frame(path(d, fill=SHADOW, fill_opacity="0.25", transform="translate(9 11)"),
                layers,
                path(d, fill="url(#nVolume)", stroke=INK, stroke_width=3, stroke_linejoin="round"))

    # 5 counted squares, filling a 3 x 3 grid row by row
    for v in range(1, 10):
        out = []
        rows = [min(3, v - 3 * r) for r in range(3) if v - 3 * r > 0]
        n_rows = len(rows)
        for r, count in enumerate(rows):
            for c in range(count):
                px = 50 + (c - (count - 1) / 2) * 24
                py = cy + (r - (n_rows - 1) / 2) * 24
                out.append(rrect(px - 9.5, py - 9.5 + 2.5, 19, 19, 4, fill=SHADOW,
                                 fill_opacity="0.3"))
                out.append(rrect(px - 9.5, py - 9.5, 19, 19, 4, fill=WHITE, stroke=INK,
                                 stroke_width=3))
        s.frame(out)

    # 6 counted fingers: one hand for 1-5, a full hand and a second one for 6-9
    for v in range(1, 10):
        if v <= 5:
            s.frame(hand(52, cy + 6, v, 0.86))
        else:
            s.frame(hand(35, cy + 8, 5, 0.56), hand(75, cy + 8, v - 5, 0.56))

    # 7 flat dots around a ring, like a clock face
    for v in range(1, 10):
        out = [circle(50, cy, 30, fill="none", stroke="#ffffff", stroke_opacity="0.35",
                      stroke_width=3)]
        dots = [(50, cy, 12)] if v == 1 else [
            (50 + 30 * math.cos(math.radians(-90 + k * 360.0 / v)),
             cy + 30 * math.sin(math.radians(-90 + k * 360.0 / v)), 9) for k in range(v)]
        # Flat white dots, ringed in ink as every other style is: white alone
        # fades into the palest tiles.
        for x, y, r in dots:
            out.append(circle(x, y, r, fill=WHITE, stroke=INK, stroke_width=3))
        s.frame(out)

    # 8 spelled-out words
    for v, word in enumerate(words, 1):
        size = 30 if len(word) <= 4 else 25
        d, w, _ = text_path(word, size, 50, cy, spacing=0.5)
        if w > 84:
            d, w, _ = text_path(word, size * 84 / w, 50, cy, spacing=0.5)
        s.frame(glyph(d, width=5, dy=3))


def hand(cx, cy, fingers, k):
    """A raised hand seen from the palm, showing `fingers` fingers (thumb first)."""
    out = []
    parts = []
    # finger slots: thumb, index, middle, ring, little
    slots = [(-20, 6, -35, 11), (-10, -12, 0, 10), (1, -16, 0, 10), (12, -12, 0, 10),
             (22, -4, 0, 9)]
    order = [1, 2, 3, 4, 0]  # 1 finger is the index, 5 adds the thumb
    up = set(order[:fingers])
    for i, (fx, fy, rot, fw) in enumerate(slots):
        length = 30 if i in up else 10
        if i == 0:
            length = 22 if i in up else 10
        x = cx + fx * k
        top = cy + fy * k - length * k
        parts.append(rrect(x - fw / 2 * k, top, fw * k, (length + 16) * k, fw / 2 * k,
                           transform="rotate(%s %s %s)" % (fmt(rot), fmt(x), fmt(cy + 8 * k))))
    parts.append(rrect(cx - 24 * k, cy - 4 * k, 48 * k, 34 * k, 13 * k))
    body = "".join(parts)
    out.append(group(body, fill=SHADOW, fill_opacity="0.3", transform="translate(0 3)"))
    out.append(group(body, fill=INK, stroke=INK, stroke_width=fmt(7 * k), stroke_linejoin="round"))
    # Each finger, then the palm, with its own thin outline, so that fingers
    # side by side still count one by one.
    for part in parts:
        out.append(group(part, fill="#ffffff", stroke=INK, stroke_width=fmt(2.2 * k)))
    out.append(group(parts[-1], fill="#ffffff"))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    tile_gray()
    numbers()
    star_for_10()
    flat_tile_gray()
    star_particle()
    colors()
    import make_scenery
    import make_ui
    make_scenery.build(add)
    make_ui.build(add, button_frames, glyph, BUTTON_COLORS)
    for sym in SYMBOLS:
        sym.write(OUT)
    catalogue = {
        "about": "Every art symbol of the game: its frames and its reference size in points of "
                 "the 480 x 800 screen, with the reason for that size. Written by "
                 "tools/art/make_art.py together with the SVG files.",
        "symbols": [{"name": s.name, "frames": len(s.frames), "width": s.w, "height": s.h,
                     "role": s.role, "size": s.reason} for s in SYMBOLS],
    }
    with open(os.path.join(OUT, "catalogue.json"), "w", encoding="utf-8") as f:
        json.dump(catalogue, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
