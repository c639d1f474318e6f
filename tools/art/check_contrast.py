#!/usr/bin/env python3
"""Checks that every number reads on every tile colour, in every skin.

The game draws each palette x number style x tile style, every value 1-9 in
its normal and its selected look, with its own renderer (ondrix
--tile-contrast), and reports the colour of each number's fill and of its
outline with the tile colour under each. This script turns those colours
into WCAG 2 contrast ratios (palettes, number styles and tile styles are
counted from 0, as the skin indices are): the better of the fill's and the outline's must
reach 4.5:1 (WCAG's AA level for normal text) on every tile. It prints the worst
combinations and exits with status 1 when one falls short.

    check_contrast.py --ondrix build/release/ondrix [--scale S] [--sheets DIR]

--sheets DIR also writes the drawn tiles there, one picture per palette.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LEAST = 4.5
VALUES = range(1, 10)  # 10 is the star, which has no number


def luminance(hexc):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(int(hexc[i:i + 2], 16)) for i in (1, 3, 5))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def measure(ondrix, data_dir, scale, sheets):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "contrast.json")
        cmd = [ondrix, "--headless", "--data-dir", data_dir, "--scale", str(scale),
               "--tile-contrast", out]
        if sheets:
            os.makedirs(sheets, exist_ok=True)
            cmd += ["--screenshot", os.path.join(sheets, "tiles-palette.png")]
        run = subprocess.run(cmd, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("check_contrast: %s failed (%d): %s" % (" ".join(cmd), run.returncode,
                                                            run.stderr.strip()))
        with open(out, encoding="utf-8") as f:
            return json.load(f)


def expected_counts(data_dir):
    """Palettes, number styles and tile styles, as the art holds them."""
    with open(os.path.join(data_dir, "art", "catalogue.json"), encoding="utf-8") as f:
        frames = {s["name"]: s["frames"] for s in json.load(f)["symbols"]}
    return frames["Colors"], frames["Numbers"] // 9, frames["TileGray"] // 3


def rate(sample):
    fill = contrast(sample["fill"], sample["tileUnderFill"])
    outline = (contrast(sample["outline"], sample["tileUnderOutline"])
               if sample["outline"] else None)
    return fill, outline, max(fill, outline or 0)


def describe(sample, styles, fill, outline):
    look = "selected" if sample["selected"] else "normal"
    text = "palette %d  %-8s tile style %d  value %d %-8s  fill %s on %s %5.2f:1" % (
        sample["palette"], styles[sample["numberStyle"]], sample["tileStyle"],
        sample["value"], look, sample["fill"], sample["tileUnderFill"], fill)
    if outline is None:
        return text + "  no outline"
    return text + "  outline %s on %s %5.2f:1" % (sample["outline"], sample["tileUnderOutline"],
                                                   outline)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--ondrix", default=os.path.join(ROOT, "build", "release", "ondrix"))
    ap.add_argument("--data-dir", default=os.path.join(ROOT, "data"))
    ap.add_argument("--scale", type=float, default=1)
    ap.add_argument("--sheets", help="also write the drawn tiles into this folder")
    ap.add_argument("--show", type=int, default=10, help="how many of the worst to print")
    args = ap.parse_args()

    result = measure(args.ondrix, args.data_dir, args.scale, args.sheets)
    styles = result["numberStyles"]
    samples = result["samples"]

    # Every combination must have been drawn and measured, once.
    palettes, number_styles, tile_styles = expected_counts(args.data_dir)
    want = {(p, n, t, v, s) for p in range(palettes) for n in range(number_styles)
            for t in range(tile_styles) for v in VALUES for s in (False, True)}
    got = [(x["palette"], x["numberStyle"], x["tileStyle"], x["value"], x["selected"])
           for x in samples]
    missing = want - set(got)
    if missing or len(got) != len(set(got)) or set(got) - want:
        sys.exit("check_contrast: measured %d tiles, expected %d (%d missing, e.g. %s)" % (
            len(got), len(want), len(missing), sorted(missing)[:3]))

    rated = sorted(((rate(x), x) for x in samples), key=lambda r: r[0][2])
    failing = [r for r in rated if r[0][2] < LEAST]
    by_style = {}
    for _, x in failing:
        by_style[styles[x["numberStyle"]]] = by_style.get(styles[x["numberStyle"]], 0) + 1
    print("%d numbers on tiles: %d palettes x %d number styles x %d tile styles x 9 values x "
          "2 looks, at scale %g" % (len(samples), palettes, number_styles, tile_styles,
                                    result["scale"]))
    print("worst %d (the better of fill and outline against the tile under it):" % args.show)
    for (fill, outline, _), x in rated[:args.show]:
        print("  " + describe(x, styles, fill, outline))
    # The worst of each number style, so one style's trouble does not hide another's.
    print("worst of each number style:")
    for n, name in enumerate(styles):
        (fill, outline, best), x = next(r for r in rated if r[1]["numberStyle"] == n)
        print("  %-8s %5.2f:1  %s" % (name, best, describe(x, styles, fill, outline)))
    if failing:
        print("FAIL: %d numbers below %.1f:1 (%s)" % (len(failing), LEAST, ", ".join(
            "%s %d" % kv for kv in sorted(by_style.items()))))
        return 1
    print("ok: every number reaches %.1f:1 or more" % LEAST)
    return 0


if __name__ == "__main__":
    sys.exit(main())
