#!/usr/bin/env python3
"""Takes the same headless screenshots with two builds of the game and holds
them to a few levels a channel of each other.

    python3 tools/compare_shots.py [--max N] [--out DIR] PROGRAM_A PROGRAM_B

The scenes, at 1080 x 1920, seeded, with the calendar set: the title screen,
a level in the middle of an explosion, the skin shop. Each program runs
with a save folder of its own. The pictures are compared with ImageMagick
(their difference, its largest channel at each pixel, counted by level):
the largest difference, how many pixels differ at all and how many by each
number of levels are printed, and the exit status is 1 when a scene
differs by more than --max levels (of 255) in any channel of any pixel, or
a program fails.
"""

import argparse
import json
import os
import re
import subprocess
import sys

SIZE = "1080x1920"

CALENDAR = "clock 2026-03-07T10:00:00Z\n"

# A player past the terms and the tutorial, on row 3 (level 4).
PROFILE = {"player0": {"lastUnlockedLevel": 3, "hasSeenTuto": True,
                       "hasValidatedConsent": True, "totalCoins": 1500}}

SCENES = {
    "title": ([], CALENDAR + "wait 1.5\n"),
    # Row 3 is 4 x 5; cell (i, j) has its centre at (117 + 82 i, 226 + 82 j).
    # The star at 1_2 slides onto the star at 2_2 in 0.3 s; 0.35 s into the
    # explosion the bright square, the spinning star and the bursts all show.
    "explosion": (["--level", "3"], CALENDAR + "wait 1.5\n"
                  'setboard "1,2,3,4_5,6,7,8_0,10,10,0_9,1,2,3_4,5,6,7"\n'
                  "frames 2\n"
                  "drag 199 390 281 390 0.1\n"
                  "wait 0.6\n"),
    "shop": (["--skins"], CALENDAR + "wait 1\n"),
}


def take(program, scene, out_dir, tag):
    args, script = SCENES[scene]
    work = os.path.join(out_dir, tag, scene)
    save = os.path.join(work, "save")
    os.makedirs(save, exist_ok=True)
    with open(os.path.join(save, "Vessa.json"), "w") as f:
        json.dump(PROFILE, f)
    script_path = os.path.join(work, "scene.txt")
    with open(script_path, "w") as f:
        f.write(script)
    shot = os.path.join(out_dir, "%s-%s.png" % (scene, tag))
    cmd = [program, "--headless", "--seed", "5", "--lang", "en-US", "--size", SIZE,
           "--save-dir", save, *args, "--script", script_path, "--screenshot", shot]
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd), done.returncode, done.stdout))
    return shot


def spread(a, b):
    """How many pixels differ by each number of levels, in the channel where they differ most."""
    # The difference of the two, its largest channel, as a histogram: "  7014: (2) #020202 gray(2)".
    done = subprocess.run(["convert", a, b, "-alpha", "off", "-compose", "difference", "-composite",
                           "-separate", "-evaluate-sequence", "max", "-depth", "8",
                           "-format", "%c", "histogram:info:-"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError("convert %s %s: %s" % (a, b, done.stderr.strip()))
    counts = {}
    for line in done.stdout.splitlines():
        found = re.match(r"\s*(\d+):.*gray\((\d+)\)\s*$", line)
        if not found:
            raise RuntimeError("convert gave no histogram for %s, %s: %s" % (a, b, line))
        counts[int(found.group(2))] = int(found.group(1))
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program_a")
    parser.add_argument("program_b")
    parser.add_argument("--max", type=int, default=2, help="levels of 255 a channel may differ")
    parser.add_argument("--out", default="build/shots", help="where the pictures go")
    opts = parser.parse_args()
    os.makedirs(opts.out, exist_ok=True)
    worst = 0
    try:
        for scene in SCENES:
            a = take(opts.program_a, scene, opts.out, "a")
            b = take(opts.program_b, scene, opts.out, "b")
            counts = spread(a, b)
            levels = max(counts)
            pixels = sum(n for level, n in counts.items() if level > 0)
            beyond = sum(n for level, n in counts.items() if level > opts.max)
            by_level = ", ".join("%d: %d" % (level, counts[level])
                                 for level in sorted(counts) if level > 0)
            print("%-10s largest difference %d/255 a channel, %d pixels differ at all, %d by "
                  "more than %d/255 (by level: %s) (%s, %s)"
                  % (scene, levels, pixels, beyond, opts.max, by_level or "none", a, b))
            worst = max(worst, levels)
    except RuntimeError as e:
        print("compare_shots: %s" % e, file=sys.stderr)
        return 1
    if worst > opts.max:
        print("compare_shots: the pictures differ by %d/255, more than %d/255" % (worst, opts.max),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
