#!/usr/bin/env python3
"""Prints, for every palette of make_art.py, the CIE Lab distance between
neighbouring values as seen with normal vision and with simulated protan,
deutan and tritan vision (Machado et al. 2009, full severity)."""

import os
import re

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
    v = [to_linear(int(hexc[i:i + 2], 16)) for i in (1, 3, 5)]
    return [to_srgb(sum(m[r][k] * v[k] for k in range(3))) for r in range(3)]


def lab(rgb):
    r, g, b = [to_linear(c) for c in rgb]
    x = 0.4124 * r + 0.3576 * g + 0.1805 * b
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = 0.0193 * r + 0.1192 * g + 0.9505 * b

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116
    fx, fy, fz = f(x / 0.9505), f(y), f(z / 1.089)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def distance(a, b):
    return sum((p - q) ** 2 for p, q in zip(lab(a), lab(b))) ** 0.5


def main():
    src = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_art.py")).read()
    block = src[src.index("PALETTES = ["):src.index("SWATCH_W")]
    palettes = [re.findall(r'"(#[0-9a-fA-F]{6})"', p) for p in block.split("\n    [")[1:]]
    for i, pal in enumerate(palettes):
        for name, m in SIM.items():
            seen = [simulate(c, m) for c in pal]
            gaps = [distance(seen[k], seen[k + 1]) for k in range(len(seen) - 1)]
            print("palette %d %-7s min %5.1f  %s" % (i, name, min(gaps),
                                                    " ".join("%5.1f" % g for g in gaps)))


if __name__ == "__main__":
    main()
