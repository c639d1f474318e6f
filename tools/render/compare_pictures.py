#!/usr/bin/env python3
"""compare_pictures.py A.png B.png — the largest difference between two
pictures of the same size, in steps of 1/255 on any one channel, and how
many pixels differ by more than 2. The difference is counted by
tools/compare_shots.py's spread (ImageMagick's convert)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from compare_shots import spread  # noqa: E402


def size(path):
    return subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True,
                          check=True).stdout.split()


def main():
    a, b = sys.argv[1], sys.argv[2]
    if size(a) != size(b):
        print(f'sizes differ: {size(a)} and {size(b)}')
        return 1
    counts = spread(a, b)
    print(max(counts), sum(n for level, n in counts.items() if level > 2))
    return 0


if __name__ == '__main__':
    sys.exit(main())
