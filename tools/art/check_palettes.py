#!/usr/bin/env python3
"""Checks that the tile colours of every palette stay apart, also as seen with
the three common colour-vision deficiencies.

The palettes are read from the shipped art (data/art/Colors.svg, one frame per
palette, ten swatches for the values 1 to 10), as the game reads them. Each
colour is seen with normal vision and with simulated protan, deutan and tritan
vision (Machado et al. 2009, full severity), then compared in CIELAB:

- the star (value 10) must stand apart from every number (1 to 9) by a
  CIEDE2000 difference of at least 20 in every palette and every vision, so
  that a star tile is never told from a number tile by its symbol alone;
- the star is light (relative luminance at least 0.6): the explosion's bright
  square and a star's trail are washed with its colour;
- in palette 1, the palette made for colour-vision deficiencies, every two
  neighbouring values stay at least 37 apart (CIE 1976 distance) in every
  vision.

It prints the closest pairs and exits with status 1 when one falls short.

    check_palettes.py [--data-dir DIR]
"""

import argparse
import math
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
STAR_LEAST = 20.0
STAR_LUMINANCE_LEAST = 0.6
SAFE_PALETTE = 1
SAFE_NEIGHBOURS_LEAST = 37.0

SIM = {
    "normal": [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
    "protan": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
               [-0.003882, -0.048116, 1.051998]],
    "deutan": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
               [-0.011820, 0.042940, 0.968881]],
    "tritan": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602],
               [0.004733, 0.691367, 0.303900]],
}


def to_linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(c):
    c = max(0.0, min(1.0, c))
    return 255 * (12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055)


def simulate(hexc, m):
    """The sRGB colour (0-255 reals) that hexc looks like through matrix m."""
    v = [to_linear(int(hexc[i:i + 2], 16)) for i in (1, 3, 5)]
    return [to_srgb(sum(m[r][k] * v[k] for k in range(3))) for r in range(3)]


def luminance(hexc):
    """The relative luminance (WCAG 2) of a colour given as #rrggbb."""
    r, g, b = [to_linear(int(hexc[i:i + 2], 16)) for i in (1, 3, 5)]
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def lab(rgb):
    """CIELAB (D65) of an sRGB colour given as three 0-255 reals."""
    r, g, b = [to_linear(c) for c in rgb]
    x = 0.4124 * r + 0.3576 * g + 0.1805 * b
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = 0.0193 * r + 0.1192 * g + 0.9505 * b

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116
    fx, fy, fz = f(x / 0.9505), f(y), f(z / 1.089)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def cie76(a, b):
    return math.dist(a, b)


def ciede2000(lab1, lab2):
    """The CIEDE2000 colour difference of two CIELAB colours (kL = kC = kH = 1)."""
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    c_mean = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2
    g = 0.5 * (1 - math.sqrt(c_mean ** 7 / (c_mean ** 7 + 25 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360 if c1p else 0.0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360 if c2p else 0.0

    dl = l2 - l1
    dc = c2p - c1p
    if c1p * c2p == 0:
        dh = 0.0
    elif abs(h2p - h1p) <= 180:
        dh = h2p - h1p
    elif h2p - h1p > 180:
        dh = h2p - h1p - 360
    else:
        dh = h2p - h1p + 360
    dhh = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2))

    l_mean = (l1 + l2) / 2
    cp_mean = (c1p + c2p) / 2
    if c1p * c2p == 0:
        h_mean = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        h_mean = (h1p + h2p) / 2
    elif h1p + h2p < 360:
        h_mean = (h1p + h2p + 360) / 2
    else:
        h_mean = (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(h_mean - 30)) + 0.24 * math.cos(math.radians(2 * h_mean))
         + 0.32 * math.cos(math.radians(3 * h_mean + 6))
         - 0.20 * math.cos(math.radians(4 * h_mean - 63)))
    d_theta = 30 * math.exp(-(((h_mean - 275) / 25) ** 2))
    rc = 2 * math.sqrt(cp_mean ** 7 / (cp_mean ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (l_mean - 50) ** 2 / math.sqrt(20 + (l_mean - 50) ** 2)
    sc = 1 + 0.045 * cp_mean
    sh = 1 + 0.015 * cp_mean * t
    rt = -math.sin(math.radians(2 * d_theta)) * rc
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dhh / sh) ** 2
                     + rt * (dc / sc) * (dhh / sh))


def read_palettes(data_dir):
    """The palettes of Colors.svg in frame order, each the fills of its swatches left to right."""
    path = os.path.join(data_dir, "art", "Colors.svg")
    with open(path, encoding="utf-8") as f:
        svg = f.read()
    palettes = []
    for frame in re.findall(r'<g id="frame\d+">(.*?)\n</g>', svg, re.S):
        swatches = re.findall(r'<rect x="([\d.]+)" y="0" width="[\d.]+" height="[\d.]+" '
                              r'fill="(#[0-9a-fA-F]{6})"/>', frame)
        palettes.append([c.lower() for _, c in sorted(swatches, key=lambda s: float(s[0]))])
    if not palettes or any(len(p) != 10 for p in palettes):
        sys.exit("check_palettes: %s: expected frames of ten swatches, found %s" % (
            path, [len(p) for p in palettes]))
    return palettes


def star_gaps(palette):
    """For each vision: (smallest CIEDE2000 from the star to a number, that number)."""
    out = {}
    for name, m in SIM.items():
        seen = [lab(simulate(c, m)) for c in palette]
        out[name] = min((ciede2000(seen[9], seen[v - 1]), v) for v in range(1, 10))
    return out


def neighbour_gaps(palette):
    """For each vision: the CIE 1976 distances between neighbouring values."""
    out = {}
    for name, m in SIM.items():
        seen = [lab(simulate(c, m)) for c in palette]
        out[name] = [cie76(seen[k], seen[k + 1]) for k in range(len(seen) - 1)]
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--data-dir", default=os.path.join(ROOT, "data"))
    args = ap.parse_args()

    palettes = read_palettes(args.data_dir)
    failures = []
    print("star against the nearest number (CIEDE2000, at least %g):" % STAR_LEAST)
    for i, pal in enumerate(palettes):
        gaps = star_gaps(pal)
        print("  palette %d  star %s  " % (i, pal[9]) + "  ".join(
            "%s %5.1f (%d)" % (name, gap, v) for name, (gap, v) in gaps.items()))
        failures += ["palette %d %s: star %s is %.1f from %d (%s)" % (
            i, name, pal[9], gap, v, pal[v - 1]) for name, (gap, v) in gaps.items()
            if gap < STAR_LEAST]
    print("the star's relative luminance (at least %g):" % STAR_LUMINANCE_LEAST)
    for i, pal in enumerate(palettes):
        light = luminance(pal[9])
        print("  palette %d  star %s  %.2f" % (i, pal[9], light))
        if light < STAR_LUMINANCE_LEAST:
            failures.append("palette %d: star %s is dark (luminance %.2f)" % (i, pal[9], light))
    print("neighbouring values (CIE 1976; palette %d at least %g):" % (
        SAFE_PALETTE, SAFE_NEIGHBOURS_LEAST))
    for i, pal in enumerate(palettes):
        for name, gaps in neighbour_gaps(pal).items():
            print("  palette %d %-7s min %5.1f  %s" % (i, name, min(gaps),
                                                      " ".join("%5.1f" % g for g in gaps)))
            if i == SAFE_PALETTE and min(gaps) < SAFE_NEIGHBOURS_LEAST:
                k = gaps.index(min(gaps))
                failures.append("palette %d %s: values %d and %d are %.1f apart" % (
                    i, name, k + 1, k + 2, gaps[k]))
    if failures:
        print("FAIL: " + "; ".join(failures))
        return 1
    print("ok: every star is light and stands apart from every number in every vision")
    return 0


if __name__ == "__main__":
    sys.exit(main())
