#!/usr/bin/env python3
"""Compares the text rectangles of the HTML page model with the words pdftotext finds.

usage: html-model-vs-bbox.py PROBE FILE.pdf PAGE [TOLERANCE_PX]

Every line and paragraph rectangle that `probe html-model` prints must lie within the
tolerance (3 px) of the union of the boxes of the words whose centres it holds, the words
taken from `pdftotext -bbox-layout` and scaled from points to 96 px per inch. The right edge
of a single-line left-aligned text is not compared: the fitting lets such a line reach the
right edge of its limits. Prints each rectangle that does not agree, and exits 1 when there
is one.
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SCALE = 96.0 / 72.0


def words_of(pdf, page):
    html = subprocess.run(["pdftotext", "-bbox-layout", "-f", str(page), "-l", str(page), pdf, "-"],
                          check=True, capture_output=True, text=True).stdout
    html = re.sub(r"<!DOCTYPE[^>]*>", "", html)
    root = ET.fromstring(html)
    words = []
    for element in root.iter():
        tag = element.tag.split("}")[-1]
        if tag == "page":
            height = float(element.get("height"))
        elif tag == "word":
            x0, y0, x1, y1 = (float(element.get(k)) for k in ("xMin", "yMin", "xMax", "yMax"))
            # Model pixels: y grows upwards from the page's bottom edge.
            words.append((x0 * SCALE, x1 * SCALE, (height - y0) * SCALE, (height - y1) * SCALE, element.text or ""))
    return words


def model_rects(probe, pdf, page):
    out = subprocess.run([probe, "html-model", "--page", str(page), pdf], check=True, capture_output=True,
                         text=True).stdout
    rects = []
    for line in out.splitlines():
        m = re.match(r"\s*(line|paragraph) (-?\d+) (-?\d+) (-?\d+) (-?\d+)", line)
        if m:
            rects.append((m.group(1), *(int(v) for v in m.groups()[1:]), line.strip()))
    return rects


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    probe, pdf, page = sys.argv[1], sys.argv[2], int(sys.argv[3])
    tolerance = float(sys.argv[4]) if len(sys.argv) > 4 else 3.0
    words = words_of(pdf, page)
    bad = 0
    rects = model_rects(probe, pdf, page)
    for kind, left, right, top, bottom, text in rects:
        held = [w for w in words if left <= (w[0] + w[1]) / 2 <= right and bottom <= (w[2] + w[3]) / 2 <= top]
        if not held:
            print(f"no words: {text[:90]}")
            bad += 1
            continue
        union = (min(w[0] for w in held), max(w[1] for w in held), max(w[2] for w in held), min(w[3] for w in held))
        off = [abs(a - b) for a, b in zip((left, right, top, bottom), union)]
        single = max(w[3] for w in held) - min(w[3] for w in held) < 2
        if single and right > union[1]:
            off[1] = 0
        if max(off) > tolerance:
            bad += 1
            print(f"{kind} {left} {right} {top} {bottom} vs words {union[0]:.0f} {union[1]:.0f} {union[2]:.0f} "
                  f"{union[3]:.0f}: {held[0][4]} ... {held[-1][4]}")
    print(f"{len(rects)} rectangles, {bad} off by more than {tolerance:g} px")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
