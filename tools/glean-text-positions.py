#!/usr/bin/env python3
"""Checks the positions of gleanhtml's text items against pdftotext's word boxes.

usage: glean-text-positions.py GLPROBE PDF [PAGE]

Every word box of `pdftotext -bbox` on the page (default 1) must have its centre inside the box
of a text item of `GLPROBE text --boxes --page PAGE PDF` widened by 1 point on every side, and
that item's text must hold the word. Prints the words that fail and a summary line; exits 1
when any word fails.
"""
import html
import re
import subprocess
import sys


def items(glprobe, pdf, page):
    out = subprocess.run([glprobe, "text", "--boxes", "--page", str(page), pdf], capture_output=True, check=True,
                         text=True).stdout
    result = []
    for line in out.splitlines():
        parts = line.split("\t", 7)
        if len(parts) < 8 or parts[5] == "1":
            continue
        left, top, right, bottom = (float(v) for v in parts[:4])
        result.append((left - 1, top - 1, right + 1, bottom + 1, parts[7].casefold()))
    return result


def words(pdf, page):
    out = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"], capture_output=True,
                         check=True, text=True).stdout
    pattern = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')
    return [(float(a), float(b), float(c), float(d), html.unescape(w)) for a, b, c, d, w in pattern.findall(out)]


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    glprobe, pdf = argv[1], argv[2]
    page = int(argv[3]) if len(argv) > 3 else 1
    boxes = items(glprobe, pdf, page)
    failed = 0
    found = words(pdf, page)
    for x0, y0, x1, y1, word in found:
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        if not any(l <= cx <= r and t <= cy <= b and word.casefold() in text for l, t, r, b, text in boxes):
            failed += 1
            print("not placed: %r at %.1f %.1f" % (word, cx, cy))
    print("%s page %d: %d of %d words placed" % (pdf, page, len(found) - failed, len(found)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
