"""Backgrounds, the board panel, the logo and the frame of the shared picture."""

import math
import random

from svg import FONT_DIGITS, INK, Symbol, circle, el, fmt, group, lin, path, rad, rrect, star_path, text_path

W, H = 480, 800


def hills(base, amp, waves, phase, fill, seed, step=20):
    rnd = random.Random(seed)
    pts = []
    for x in range(0, W + step, step):
        y = base - amp * math.sin(x / W * math.pi * waves + phase) - rnd.uniform(0, amp * 0.15)
        pts.append((x, y))
    d = "M0 %s" % fmt(H)
    d += "L%s %s" % (fmt(pts[0][0]), fmt(pts[0][1]))
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        d += "Q%s %s %s %s" % (fmt(x0), fmt(y0), fmt((x0 + x1) / 2), fmt((y0 + y1) / 2))
    d += "L%s %s L%s %sZ" % (fmt(W), fmt(pts[-1][1]), fmt(W), fmt(H))
    return path(d, fill=fill)


def cloud(cx, cy, k, opacity=0.9):
    parts = [el("ellipse", cx=fmt(cx), cy=fmt(cy), rx=fmt(46 * k), ry=fmt(16 * k)),
             circle(cx - 18 * k, cy - 8 * k, 18 * k), circle(cx + 10 * k, cy - 14 * k, 22 * k)]
    return group(parts, fill="#ffffff", opacity=fmt(opacity))


def mountains(base, peaks, fill, seed):
    rnd = random.Random(seed)
    d = "M0 %s L0 %s" % (fmt(H), fmt(base))
    n = peaks
    for i in range(n):
        x0 = W * i / n
        xp = x0 + W / n / 2 + rnd.uniform(-20, 20)
        yp = base - rnd.uniform(90, 170)
        d += "L%s %s L%s %s" % (fmt(xp - 8), fmt(yp + 6), fmt(xp + 8), fmt(yp + 6))
        d += "L%s %s" % (fmt(W * (i + 1) / n), fmt(base - rnd.uniform(0, 30)))
    d += "L%s %sZ" % (fmt(W), fmt(H))
    return path(d, fill=fill, stroke_linejoin="round")


def bg_landscape():
    s = Symbol("BGLandscape", W, H,
               "The shared background covers the whole 480 x 800 reference screen (it is then "
               "scaled to cover the device).",
               "full-screen backgrounds the game cycles through")
    s.defs += [
        lin("bgSkyDay", [(0, "#5ec8ff"), (0.6, "#b8ecff"), (1, "#fff6d8")]),
        lin("bgSkySunset", [(0, "#4b2a7b"), (0.45, "#e0508a"), (0.8, "#ffad5a"), (1, "#ffe08a")]),
        lin("bgSkyNight", [(0, "#070b2a"), (0.6, "#1c2a6b"), (1, "#3a4fa0")]),
        lin("bgSkySea", [(0, "#1fb5c9"), (0.55, "#9be8e6"), (1, "#e9fff4")]),
        lin("bgSea", [(0, "#1a8fc2"), (1, "#0b3f7a")]),
        lin("bgSkyCandy", [(0, "#ff9ad5"), (0.5, "#c6a6ff"), (1, "#9fe3ff")]),
        rad("bgSun", [(0, "#fffbe0"), (0.6, "#ffe27a"), (1, "#ffe27a", 0)], r=0.5),
        rad("bgGlow", [(0, "#ffffff", 0.5), (1, "#ffffff", 0)], r=0.5),
        '<clipPath id="bgSunClip"><circle cx="240" cy="520" r="90"/></clipPath>',
    ]
    # 1 meadow in the day
    s.frame(el("rect", width=str(W), height=str(H), fill="url(#bgSkyDay)"),
            circle(370, 150, 110, fill="url(#bgSun)"), circle(370, 150, 48, fill="#fff3b0"),
            cloud(110, 120, 1.3), cloud(330, 260, 0.9, 0.8), cloud(60, 330, 0.7, 0.7),
            hills(560, 60, 2.2, 0.4, "#9be37b", 11), hills(630, 50, 3.1, 2.0, "#5cc45a", 12),
            hills(710, 40, 2.5, 1.1, "#2f9e4f", 13),
            group([circle(40 + 50 * i, 745 + (i % 3) * 12, 4, fill=c)
                   for i, c in enumerate(["#ffffff", "#ffd23f", "#ff7aa8"] * 3)]))
    # 2 sunset over the dunes
    s.frame(el("rect", width=str(W), height=str(H), fill="url(#bgSkySunset)"),
            circle(240, 520, 170, fill="url(#bgSun)", opacity="0.8"),
            circle(240, 520, 90, fill="#ffd66b"),
            group([el("rect", x="150", y=str(470 + 18 * i), width="180", height=fmt(3 + i),
                      fill="#f07a6a", opacity="0.8") for i in range(1, 6)],
                  clip_path="url(#bgSunClip)"),
            hills(590, 45, 1.6, 0.2, "#c2477a", 21), hills(660, 50, 2.1, 1.7, "#8e2e74", 22),
            hills(740, 35, 1.3, 0.6, "#531e5e", 23))
    # 3 night over the mountains
    rnd = random.Random(31)
    stars = [circle(rnd.uniform(0, W), rnd.uniform(0, 520), rnd.choice([1, 1.4, 2]),
                    fill="#ffffff", opacity=fmt(rnd.uniform(0.5, 1))) for _ in range(90)]
    s.frame(el("rect", width=str(W), height=str(H), fill="url(#bgSkyNight)"),
            group(stars),
            path(star_path(90, 110, 10, 4, round_=1.5), fill="#fff6b0"),
            circle(360, 140, 80, fill="url(#bgGlow)"),
            path("M360 96 A44 44 0 1 0 404 146 A36 36 0 1 1 360 96 Z", fill="#fdf3c7"),
            mountains(600, 3, "#2c3b86", 32), mountains(660, 4, "#1d2862", 33),
            hills(740, 30, 2.0, 0.3, "#10163c", 34))
    # 4 sea and island
    s.frame(el("rect", width=str(W), height=str(H), fill="url(#bgSkySea)"),
            circle(110, 170, 100, fill="url(#bgSun)"), circle(110, 170, 42, fill="#fff8c4"),
            cloud(330, 140, 1.1), cloud(400, 300, 0.7, 0.8),
            el("rect", x="0", y="560", width=str(W), height=str(H - 560), fill="url(#bgSea)"),
            el("ellipse", cx="330", cy="565", rx="120", ry="40", fill="#ffe3a3"),
            el("ellipse", cx="330", cy="560", rx="80", ry="24", fill="#5cc45a"),
            path("M318 560 Q322 500 330 470", fill="none", stroke="#8b5a2b", stroke_width=7,
                 stroke_linecap="round"),
            group([path("M330 470 q%s %s %s %s" % (fmt(dx), fmt(-18), fmt(dx * 2), fmt(10)),
                        fill="none", stroke="#2f9e4f", stroke_width=8, stroke_linecap="round")
                   for dx in (-24, -12, 12, 24)]),
            group([path("M%s %s q20 -8 40 0 t40 0" % (fmt(x), fmt(y)), fill="none",
                        stroke="#ffffff", stroke_opacity="0.45", stroke_width=4,
                        stroke_linecap="round")
                   for x, y in [(30, 640), (200, 690), (320, 740), (60, 760), (380, 650)]]))
    # 5 candy sky with floating tiles
    rnd = random.Random(51)
    floats = []
    for _ in range(14):
        k = rnd.uniform(18, 40)
        x, y = rnd.uniform(30, 440 - k), rnd.uniform(40, 740)
        floats.append(rrect(x, y, k, k, k * 0.2, fill="#ffffff", opacity=fmt(rnd.uniform(0.15, 0.35)),
                            transform="rotate(%s %s %s)" % (fmt(rnd.uniform(-25, 25)), fmt(x), fmt(y))))
    s.frame(el("rect", width=str(W), height=str(H), fill="url(#bgSkyCandy)"),
            group(floats), cloud(120, 650, 1.6, 0.6), cloud(380, 720, 1.4, 0.6),
            hills(770, 25, 3, 0.5, "#ffffff", 52))
    return s


def bg_game_map():
    return Symbol("BGGameMap", 100, 100,
                  "Stretched to the board's extent plus 28 points on every side, so any size "
                  "works; 100 x 100 with a 12-point corner.",
                  "panel behind the board, drawn at 0.1 opacity")


def game_logo():
    s = Symbol("GameLogo", 104, 72,
               "Title screen: at factor 2 with its left edge at 136, centred on 240, so "
               "2w = 2 x (240 - 136) and w = 104; it must stand clear of the play button at "
               "480 (top 135 + 2h). As the pause icon at 0.8 it fits a 120 x 90 button: "
               "83 x 58.",
               "the title \"Ondrix\"")
    s.defs += [lin("logoFill", [(0, "#fff4a8"), (0.5, "#ffd23f"), (1, "#ff9f1c")]),
               lin("logoTile", [(0, "#ffffff"), (1, "#dcdcdc")])]
    tiles = []
    # Tiles of the default palette: 1, 2 and 3 on bright tiles, then the star's night tile.
    cols = ["#ff5a5f", "#4d94ff", "#8ac926", "#1c1733"]
    for i, c in enumerate(cols):
        x = 8 + i * 23
        tiles.append(rrect(x, 3, 19, 19, 5, fill=c, stroke=INK, stroke_width=2.5))
        tiles.append(rrect(x + 3, 5.5, 13, 5, 2.5, fill="#ffffff", opacity="0.45"))
    tiles.append(path(star_path(8 + 3 * 23 + 9.5, 13, 7, 3.2, round_=0.8), fill="#ffd23f",
                      stroke=INK, stroke_width=1.5, stroke_linejoin="round"))
    for i, digit in enumerate("123"):
        dd, _, _ = text_path(digit, 12, 8 + i * 23 + 9.5, 13.5)
        tiles.append(path(dd, fill="#ffffff", stroke=INK, stroke_width=2.5, stroke_linejoin="round"))
        tiles.append(path(dd, fill="#ffffff"))
    # Bold rather than Black keeps the counters of O and d open under the outline.
    d, w, h = text_path("Ondrix", 36, 52, 47, path=FONT_DIGITS)
    if w > 92:
        d, w, h = text_path("Ondrix", 36 * 92 / w, 52, 47, path=FONT_DIGITS)
    s.frame(tiles,
            path(d, fill="#000000", fill_opacity="0.3", stroke="#000000", stroke_opacity="0.3",
                 stroke_width=6, stroke_linejoin="round", transform="translate(0 3)"),
            path(d, fill=INK, stroke=INK, stroke_width=6, stroke_linejoin="round"),
            path(d, fill="url(#logoFill)"))
    return s


def shared_pic():
    w, h = 560, 700
    s = Symbol("SharedPicFromGame", w, h,
               "The board is placed inside at 40 points plus a seventh of its size from the "
               "left and 110 points plus a seventh from the top; a 6-row board is about "
               "410 points tall, so 560 x 700 holds it with a margin.",
               "frame of the shared picture of the board, with the score box txtScore")
    s.defs += [lin("spBg", [(0, "#3a86ff"), (1, "#6a4cff")]),
               lin("spLogo", [(0, "#fff4a8"), (1, "#ff9f1c")])]
    d, _, _ = text_path("Ondrix", 50, 150, 58, path=FONT_DIGITS)
    s.frame(rrect(0, 0, w, h, 28, fill="url(#spBg)"),
            rrect(8, 8, w - 16, h - 16, 22, fill="none", stroke="#ffffff", stroke_opacity="0.5",
                  stroke_width=4),
            rrect(28, 100, w - 56, h - 128, 22, fill="#ffffff", fill_opacity="0.18"),
            path(d, fill=INK, stroke=INK, stroke_width=8, stroke_linejoin="round"),
            path(d, fill="url(#spLogo)"),
            rrect(290, 24, 246, 64, 18, fill=INK, fill_opacity="0.55"),
            path(star_path(322, 56, 20, 9, round_=2), fill="#ffd23f", stroke=INK,
                 stroke_width=3, stroke_linejoin="round"),
            el("rect", id="txtScore", x="348", y="28", width="180", height="56", fill="none",
               data_text="0", data_font="_Heavitas", data_size="40", data_color="#ffffff",
               data_align="right"))
    return s


def build(add):
    add(bg_landscape())
    m = add(bg_game_map())
    m.frame(rrect(0, 0, 100, 100, 12, fill="#ffffff"))
    add(game_logo())
    add(shared_pic())
