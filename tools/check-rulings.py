#!/usr/bin/python3
"""Checks the ruling tables that `glprobe rulings` prints for a page against the straight lines
the page's decoded content strokes: every distinct horizontal line position must be held by
the long or short horizontal table, every vertical one by the vertical tables, each within
1 point, and no ruling may lie where the content draws no line. Positions are page points
from the top-left corner, y downward. Prints the counts and OK or the misses; exit status 1
on a miss.

    usage: tools/check-rulings.py GLPROBE FILE [PAGE]
"""
import re
import subprocess
import sys

TOLERANCE = 1.0
TOKEN = re.compile(rb"%[^\r\n]*|\((?:\\.|[^\\)])*\)|<[0-9A-Fa-f\s]*>|/[^\s/\[\]()<>{}%]*|"
                   rb"[-+]?(?:\d+\.?\d*|\.\d+)|[^\s/\[\]()<>{}%]+|[\[\]{}]")


def run(glprobe, *args):
    return subprocess.run([glprobe, *args], check=True, capture_output=True).stdout


def object_text(glprobe, path, number):
    return run(glprobe, "object", str(number), path).decode("latin-1")


def refs(text):
    return [int(n) for n in re.findall(r"(\d+)\s+\d+\s+R", text)]


def value(text, key):
    """The text of `key`'s value in a dictionary's text: a reference, an array or a token."""
    m = re.search(r"/" + key + r"\s*(\d+\s+\d+\s+R|\[[^\]]*\]|[^\s/>]+)", text)
    return m.group(1) if m else None


def page_object(glprobe, path, wanted):
    """The page's dictionary text and its MediaBox (inherited when the page has none)."""
    root = int(re.search(r"root:\s*(\d+)", run(glprobe, "info", path).decode()).group(1))
    pages = refs(value(object_text(glprobe, path, root), "Pages"))[0]
    count = 0

    def walk(number, box, depth):
        nonlocal count
        text = object_text(glprobe, path, number)
        own = value(text, "MediaBox")
        if own:
            box = [float(v) for v in (own if own.startswith("[") else object_text(glprobe, path, refs(own)[0]))
                   .strip("[] \n").split()]
        kids = value(text, "Kids")
        if kids is None:
            count += 1
            return (text, box) if count == wanted else None
        if depth > 64:
            return None
        if not kids.startswith("["):
            kids = object_text(glprobe, path, refs(kids)[0])
        for kid in refs(kids):
            found = walk(kid, box, depth + 1)
            if found:
                return found
        return None

    return walk(pages, [0, 0, 612, 792], 0)


def content_lines(glprobe, path, page_text):
    """Horizontal (y) and vertical (x) positions of the straight lines the content strokes, in
    PDF user space after the current transformation."""
    contents = value(page_text, "Contents")
    numbers = refs(contents) if contents else []
    if contents and not contents.startswith("["):
        target = object_text(glprobe, path, numbers[0])
        if target.lstrip().startswith("["):
            numbers = refs(target)
    data = b" ".join(run(glprobe, "stream", str(n), path) for n in numbers)
    ctm, stack, operands, path_segments = [1, 0, 0, 1, 0, 0], [], [], []
    start = current = None
    horizontal, vertical = [], []

    def apply(x, y):
        a, b, c, d, e, f = ctm
        return a * x + c * y + e, b * x + d * y + f

    for token in TOKEN.findall(data):
        if token.startswith(b"%"):
            continue
        try:
            operands.append(float(token))
            continue
        except ValueError:
            pass
        op = token.decode("latin-1")
        nums = [v for v in operands if isinstance(v, float)]
        if op == "q":
            stack.append(list(ctm))
        elif op == "Q":
            if stack:
                ctm = stack.pop()
        elif op == "cm" and len(nums) >= 6:
            a, b, c, d, e, f = nums[-6:]
            A, B, C, D, E, F = ctm
            ctm = [a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F]
        elif op == "m" and len(nums) >= 2:
            start = current = apply(*nums[-2:])
        elif op == "l" and len(nums) >= 2 and current:
            point = apply(*nums[-2:])
            path_segments.append((current, point))
            current = point
        elif op == "h" and current and start:
            path_segments.append((current, start))
            current = start
        elif op == "re" and len(nums) >= 4:
            x, y, w, h = nums[-4:]
            corners = [apply(x, y), apply(x + w, y), apply(x + w, y + h), apply(x, y + h)]
            path_segments.extend(zip(corners, corners[1:] + corners[:1]))
        elif op in ("S", "s"):
            for (x0, y0), (x1, y1) in path_segments:
                if abs(y0 - y1) < 0.01 and abs(x0 - x1) > 0.01:
                    horizontal.append(y0)
                elif abs(x0 - x1) < 0.01 and abs(y0 - y1) > 0.01:
                    vertical.append(x0)
            path_segments, start, current = [], None, None
        elif op in ("f", "F", "f*", "B", "B*", "b", "b*", "n"):
            path_segments, start, current = [], None, None
        operands = [] if op not in ("[", "]") else operands
    return horizontal, vertical


def distinct(values):
    kept = []
    for v in sorted(values):
        if not kept or v - kept[-1] > 0.5:
            kept.append(v)
    return kept


def ruling_tables(glprobe, path, page):
    tables, name = {}, None
    for line in run(glprobe, "rulings", "--page", str(page), path).decode().splitlines():
        if not line.startswith("\t"):
            name = line.rsplit("\t", 1)[0]
            tables[name] = []
        elif name:
            tables[name].append(float(line.split("\t")[1]))
    return tables


def compare(label, expected, found):
    missing = [e for e in expected if not any(abs(e - f) <= TOLERANCE for f in found)]
    stray = [f for f in found if not any(abs(e - f) <= TOLERANCE for e in expected)]
    print(f"{label}: {len(expected)} line positions, {len(found)} rulings", end="")
    if missing or stray:
        print(f"; missing {['%.2f' % m for m in missing]}, stray {['%.2f' % s for s in stray]}")
        return False
    worst = max((min(abs(e - f) for f in found) for e in expected), default=0.0)
    print(f", OK (largest difference {worst:.2f} pt)")
    return True


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    glprobe, path = sys.argv[1], sys.argv[2]
    page = int(sys.argv[3]) if len(sys.argv) == 4 else 1
    found = page_object(glprobe, path, page)
    if not found:
        print(f"no page {page}", file=sys.stderr)
        return 2
    page_text, box = found
    top = box[3]
    horizontal, vertical = content_lines(glprobe, path, page_text)
    tables = ruling_tables(glprobe, path, page)
    ok = compare("horizontal", distinct(top - y for y in horizontal),
                 tables.get("horizontal", []) + tables.get("short horizontal", []))
    ok &= compare("vertical", distinct(x - box[0] for x in vertical),
                  tables.get("vertical", []) + tables.get("short vertical", []))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
