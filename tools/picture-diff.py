#!/usr/bin/python3
"""Prints how far two pictures of one page differ: the second is resized to the first's size,
both are blurred (a 1.5-pixel Gaussian, so antialiasing and half-pixel shifts weigh little) and
the mean absolute difference of their grey levels (0 to 255) is printed.

    usage: tools/picture-diff.py FIRST.png SECOND.png
"""
import sys

from PIL import Image, ImageChops, ImageFilter, ImageStat


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 1
    first = Image.open(sys.argv[1]).convert("L")
    second = Image.open(sys.argv[2]).convert("L")
    if second.size != first.size:
        second = second.resize(first.size, Image.LANCZOS)
    blur = ImageFilter.GaussianBlur(1.5)
    difference = ImageChops.difference(first.filter(blur), second.filter(blur))
    print(f"{ImageStat.Stat(difference).mean[0]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
