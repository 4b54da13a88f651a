#!/usr/bin/env python3
"""Compares the text lines of the HTML page model with the words pdftotext finds.

usage: html-model-vs-bbox.py PROBE FILE.pdf PAGE [TOLERANCE_PX]

The words come from `pdftotext -bbox-layout`, scaled from points to 96 px per inch. Every fitted
line that `probe html-model` prints (its extent as a browser shows it: measured width placed by
the alignment, justified lines but the last stretched to their box, the line height) is matched
with the words whose centres it holds:
  - its left and right edges must lie within the tolerance (3 px) of the words' union;
  - the words must lie within its top and bottom, give or take the tolerance: a line is as high
    as its line height, which holds the glyphs and the leading between lines.
A line whose text is not the words it covers was set anew (a browser wraps a paragraph again at
its own widths); it is counted apart, since its edges answer for other words.
Paragraph and list-line boxes are compared more loosely: their edges within the tolerance, a
right edge up to 5 px further out (the fitting may grow a box that much so that its text fits,
its lines then reaching into the growth), and the right edge of a single-line text not at all
(its box reaches the right edge of its limits).
Prints each line and box that does not agree and a summary; exits 1 when one does not.
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SCALE = 96.0 / 72.0
GROWTH = 5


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
    lines, boxes = [], []
    for line in out.splitlines():
        m = re.match(r'\s*fitted-line (-?\d+) (-?\d+) (-?\d+) (-?\d+) "(.*)"$', line)
        if m:
            lines.append((*(int(v) for v in m.groups()[:4]), m.group(5)))
            continue
        m = re.match(r"\s*(line|paragraph) (-?\d+) (-?\d+) (-?\d+) (-?\d+)", line)
        if m:
            boxes.append((m.group(1), *(int(v) for v in m.groups()[1:]), line.strip()))
    return lines, boxes


def held_by(words, left, right, top, bottom):
    return [w for w in words if left <= (w[0] + w[1]) / 2 <= right and bottom <= (w[2] + w[3]) / 2 <= top]


def union_of(held):
    return (min(w[0] for w in held), max(w[1] for w in held), max(w[2] for w in held), min(w[3] for w in held))


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    probe, pdf, page = sys.argv[1], sys.argv[2], int(sys.argv[3])
    tolerance = float(sys.argv[4]) if len(sys.argv) > 4 else 3.0
    words = words_of(pdf, page)
    lines, boxes = model_rects(probe, pdf, page)

    bad_lines = rewrapped = 0
    for left, right, top, bottom, text in lines:
        held = held_by(words, left, right, top, bottom)
        if not held:
            print(f'line {left} {right} {top} {bottom} holds no words: "{text[:80]}"')
            bad_lines += 1
            continue
        union = union_of(held)
        off = max(abs(left - union[0]), abs(right - union[1]), union[2] - top, bottom - union[3])
        if off <= tolerance:
            continue
        bad_lines += 1
        anew = text.split() != [w[4] for w in held]
        rewrapped += anew
        print(f"line {left} {right} {top} {bottom} vs words {union[0]:.0f} {union[1]:.0f} {union[2]:.0f} "
              f"{union[3]:.0f}{' (set anew)' if anew else ''}: \"{text[:60]}\" / {held[0][4]} ... {held[-1][4]}")

    bad_boxes = 0
    for kind, left, right, top, bottom, text in boxes:
        held = held_by(words, left, right, top, bottom)
        if not held:
            print(f"{kind} holds no words: {text[:90]}")
            bad_boxes += 1
            continue
        union = union_of(held)
        off = [abs(a - b) for a, b in zip((left, right, top, bottom), union)]
        single = max(w[3] for w in held) - min(w[3] for w in held) < 2
        if right > union[1]:
            off[1] = 0 if single else max(0, off[1] - GROWTH)
        if max(off) > tolerance:
            bad_boxes += 1
            print(f"{kind} {left} {right} {top} {bottom} vs words {union[0]:.0f} {union[1]:.0f} {union[2]:.0f} "
                  f"{union[3]:.0f}: {held[0][4]} ... {held[-1][4]}")
    print(f"{len(lines)} lines, {bad_lines} off by more than {tolerance:g} px ({rewrapped} of them set anew); "
          f"{len(boxes)} boxes, {bad_boxes} off")
    return 1 if bad_lines or bad_boxes else 0


if __name__ == "__main__":
    sys.exit(main())
