#!/usr/bin/python3
"""Builds the game's two font families into data/fonts/.

"_Heavitas": League Spartan Black (OFL) with a five-pointed star drawn at
U+00BC, the character the game's texts use for a value-10 tile.
"_Station": Cantarell Regular (OFL), the readable face of the rules text.

Run with /usr/bin/python3 (Debian's python3-fontforge). Timestamps are pinned,
so a second run rebuilds the same files.
"""

import math
import os
import shutil

os.environ["SOURCE_DATE_EPOCH"] = "1700000000"
import fontforge  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "fonts")
SPARTAN = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf"
CANTARELL = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"


def rename(f, family, style="Regular"):
    ps = family.lstrip("_") + "-" + style
    f.familyname = family
    f.fontname = ps
    f.fullname = family
    # Name-table entries 1, 4, 6 and 16 (and their kin) carry the old name.
    names = []
    for entry in f.sfnt_names:
        lang, key, value = entry
        if key in ("Family", "Fullname", "PostScriptName", "Preferred Family", "UniqueID",
                   "Compatible Full", "WWS Family"):
            continue
        names.append(entry)
    f.sfnt_names = tuple(names)
    for key, value in (("Family", family), ("SubFamily", style), ("Fullname", family),
                       ("PostScriptName", ps), ("Preferred Family", family),
                       ("Preferred Styles", style), ("UniqueID", ps + " ondrix")):
        f.appendSFNTName("English (US)", key, value)


def draw_star(f):
    """A five-pointed star on the digits' height, as wide as a digit."""
    g = f.createChar(0xBC, "onequarter")
    g.clear()
    ref = f[ord("0")]
    _, _, _, top = ref.boundingBox()
    width = int(ref.width * 1.25)
    cx, cy = width / 2.0, top / 2.0
    r_out = top * 0.56
    r_in = r_out * 0.46
    pen = g.glyphPen()
    pts = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(90 - i * 36)  # y up, first point at the top, clockwise
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    pen.moveTo(tuple(int(round(v)) for v in pts[0]))
    for p in pts[1:]:
        pen.lineTo(tuple(int(round(v)) for v in p))
    pen.closePath()
    pen = None
    g.width = width  # set after drawing: replacing the outline resets the advance
    g.correctDirection()


def build(src, dest, family, star=False):
    f = fontforge.open(src)
    if star:
        draw_star(f)
    rename(f, family)
    f.generate(dest)
    f.close()


def main():
    os.makedirs(OUT, exist_ok=True)
    build(SPARTAN, os.path.join(OUT, "Heavitas.otf"), "_Heavitas", star=True)
    build(CANTARELL, os.path.join(OUT, "Station.otf"), "_Station")
    shutil.copyfile("/usr/share/doc/fonts-league-spartan/copyright",
                    os.path.join(OUT, "Heavitas-LICENSE.txt"))
    shutil.copyfile("/usr/share/doc/fonts-cantarell/copyright",
                    os.path.join(OUT, "Station-LICENSE.txt"))


if __name__ == "__main__":
    main()
