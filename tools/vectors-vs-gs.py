#!/usr/bin/python3
"""Draws the vector path records of pages (glprobe vectors) at their page picture's size and
compares them with gs drawing the same pages without text and images by tools/picture-diff.py
(both blurred, mean absolute grey difference). Prints one figure a page and exits 1 when
one is 5 or more. Pages are FILE:PAGE; with none, chart.pdf, table-ruled.pdf page 1 and
ghostscript-ps2pdf.pdf page 1 of the corpus. With --keep DIR the two pictures of each page stay
there.

    usage: tools/vectors-vs-gs.py GLPROBE [--keep DIR] [FILE:PAGE...]
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

SUPERSAMPLE = 4
LIMIT = 5.0


def records(glprobe, path, page):
    out = subprocess.run([glprobe, "vectors", "--page", str(page), path], check=True, capture_output=True,
                         text=True).stdout
    size, scale, paths = None, None, []
    for line in out.splitlines():
        fields = line.split("\t")
        if fields[0] == "picture":
            size, scale = (int(fields[1]), int(fields[2])), float(fields[3])
        elif fields[0] == "path":
            kind, x0, y0, x1, y1, width = (int(v) for v in fields[1:7])
            value = fields[7]
            paths.append((kind, x0, y0, x1, y1, width, value))
    return size, scale, paths


def colour(value):
    # Records keep red in the low byte.
    v = int(value[1:], 16)
    return (v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF)


def draw(size, scale, paths):
    k = scale / 22.5 * SUPERSAMPLE  # twips to supersampled pixels
    picture = Image.new("RGB", (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE), "white")
    pen = ImageDraw.Draw(picture)
    polygon = []
    for kind, x0, y0, x1, y1, width, value in paths:
        if kind <= 0:
            w = max(SUPERSAMPLE, round(width / 12700 * 20 * k))
            pen.line([(x0 * k, y0 * k), (x1 * k, y1 * k)], fill=colour(value), width=w)
        elif kind == 1:
            polygon = []
        else:
            polygon.append((x0 * k, y0 * k))
            if kind == 3 and len(polygon) >= 2:
                pen.polygon(polygon, fill=colour(value))
    return picture.resize(size, Image.LANCZOS)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 1
    glprobe, rest = argv[1], argv[2:]
    keep = None
    if len(rest) >= 2 and rest[0] == "--keep":
        keep, rest = rest[1], rest[2:]
    here = os.path.dirname(os.path.abspath(__file__))
    corpus = os.path.join(os.environ.get("TIDE_CORPUS_DIR", os.path.join(here, "..", "..", "shared", "corpus")), "pdf")
    pages = rest or [os.path.join(corpus, "chart.pdf") + ":1", os.path.join(corpus, "table-ruled.pdf") + ":1",
                     os.path.join(corpus, "ghostscript-ps2pdf.pdf") + ":1"]
    status = 0
    with tempfile.TemporaryDirectory() as scratch:
        folder = keep or scratch
        for spec in pages:
            path, page = spec.rsplit(":", 1)
            size, scale, paths = records(glprobe, path, int(page))
            ours = draw(size, scale, paths)
            name = os.path.splitext(os.path.basename(path))[0] + "-" + page
            gs_png = os.path.join(folder, name + "-gs.png")
            subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dFILTERTEXT", "-dFILTERIMAGE",
                            "-dGraphicsAlphaBits=4", "-sDEVICE=png16m", "-r%.6f" % (64 * scale),
                            "-dFirstPage=" + page, "-dLastPage=" + page, "-sOutputFile=" + gs_png, path],
                           check=True, capture_output=True)
            ours_png = os.path.join(folder, name + "-records.png")
            ours.save(ours_png)
            d = float(subprocess.run(["/usr/bin/python3", os.path.join(here, "picture-diff.py"), gs_png, ours_png],
                                     check=True, capture_output=True, text=True).stdout)
            print(f"{os.path.basename(path)} page {page}: {len(paths)} records, {d:.2f}")
            if not d < LIMIT:
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
