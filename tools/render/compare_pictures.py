#!/usr/bin/env python3
"""compare_pictures.py A.png B.png — the largest difference between two
pictures of the same size, in steps of 1/255 on any one channel (alpha
included), and how many pixels differ by more than 2. Reads the pixels
through ImageMagick's convert, so it needs no Python imaging library."""
import subprocess
import sys


def pixels(path):
    size = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True,
                          text=True, check=True).stdout.split()
    raw = subprocess.run(['convert', path, '-depth', '8', 'rgba:-'], capture_output=True,
                         check=True).stdout
    return (int(size[0]), int(size[1])), raw


def main():
    (size_a, a), (size_b, b) = pixels(sys.argv[1]), pixels(sys.argv[2])
    if size_a != size_b:
        print(f'sizes differ: {size_a} and {size_b}')
        return 1
    if a == b:
        print(0, 0)
        return 0
    diff = bytes(map(lambda x, y: abs(x - y), a, b))
    # Pixels past 2/255 on some channel: one bit a pixel, the four channels or-ed.
    past = bytes(1 if v > 2 else 0 for v in range(256))
    mask = 0
    for channel in range(4):
        mask |= int.from_bytes(diff[channel::4].translate(past), 'little')
    print(max(diff), bin(mask).count('1'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
