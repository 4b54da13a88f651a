#!/usr/bin/env python3
"""Page pictures of `qbprobe image` in every format, depth and resolution against pdftoppm:
`file` names the format, python3-pil opens the picture with the depth's mode and a size within
one pixel of pdftoppm's for that page. Then the checks of one picture each: a rotated page is
landscape, PNGs at 72 dpi differ from pdftoppm's by less than 5 (tools/picture-diff.py), and
a range's last picture is its last page. By default every format and depth is drawn once, at
96 dpi on one page; --full draws them on three pages at 72 and 96 dpi.

    usage: tools/qbprobe-pictures.py [--full] QBPROBE CORPUS_DIR
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
FORMATS = {1: ("bmp", "PC bitmap"), 2: ("jpg", "JPEG image data"), 3: ("tif", "TIFF image data"),
           4: ("png", "PNG image data"), 5: ("gif", "GIF image data"), 6: ("pcx", "PCX"),
           7: ("tga", "Targa image data")}
# The modes python3-pil gives each depth; JPEG has no palette and GIF nothing but one.
MODES = {24: {"RGB"}, 8: {"P"}, 1: {"1"}}
SPECIAL = {(2, 8): {"L"}, (2, 1): {"L"}, (5, 24): {"P"}, (5, 1): {"P", "1"}, (7, 1): {"L", "P"}}
PAGES = [("text-multipage.pdf", 1), ("text-multipage.pdf", 2), ("two-column.pdf", 1)]
DIFFS = ["text-multipage", "two-column", "table-ruled", "chart", "image-png-flate", "rotated"]


def qbprobe(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True).stdout.strip()


def peer(pdf, page, res, out):
    subprocess.run(["pdftoppm", "-r", str(res), "-f", str(page), "-l", str(page), "-png", "-singlefile", pdf, out],
                   check=True)
    return out + ".png"


def main():
    args = sys.argv[1:]
    full = "--full" in args
    if full:
        args.remove("--full")
    tool, corpus = args[0], os.path.join(args[1], "pdf")
    if not os.path.exists(os.path.join(corpus, "two-column.pdf")):
        print("skipped")
        return 0
    bad = []
    with tempfile.TemporaryDirectory() as tmp:
        for pdf, page in PAGES if full else PAGES[:1]:
            path = os.path.join(corpus, pdf)
            for res in (72, 96) if full else (96,):
                want = Image.open(peer(path, page, res, os.path.join(tmp, "peer"))).size
                for fmt, (ext, magic) in FORMATS.items():
                    for depth in (24, 8, 1):
                        out = os.path.join(tmp, f"{fmt}-{depth}-{res}")
                        what = f"{pdf} page {page} format {fmt} depth {depth} at {res}"
                        result = qbprobe(tool, "image", "--format", str(fmt), "--res", str(res), "--depth",
                                         str(depth), "--pages", f"{page}-{page}", path, out)
                        picture = os.path.join(out, f"{page:04d}." + ext)
                        if result != "result: 1" or not os.path.exists(picture):
                            bad.append(f"{what}: {result}")
                            continue
                        kind = subprocess.run(["file", "-b", picture], capture_output=True, text=True).stdout
                        image = Image.open(picture)
                        modes = SPECIAL.get((fmt, depth), MODES[depth])
                        size_ok = all(abs(a - b) <= 1 for a, b in zip(image.size, want))
                        if magic not in kind or image.mode not in modes or not size_ok:
                            bad.append(f"{what}: {kind.strip()}, {image.mode} {image.size} (pdftoppm {want})")
                        image.close()
                        subprocess.run(["rm", "-rf", out])
        out = os.path.join(tmp, "rotated")
        qbprobe(tool, "image", "--format", "4", "--res", "72", "--depth", "24", "--pages", "1-1",
                os.path.join(corpus, "rotated.pdf"), out)
        width, height = Image.open(os.path.join(out, "0001.png")).size
        if width <= height:
            bad.append(f"rotated.pdf page 1 is {width}x{height}")
        for name in DIFFS:
            out = os.path.join(tmp, "diff-" + name)
            path = os.path.join(corpus, name + ".pdf")
            qbprobe(tool, "image", "--format", "4", "--res", "72", "--depth", "24", "--pages", "1-1", path, out)
            diff = subprocess.run([sys.executable, os.path.join(HERE, "picture-diff.py"), os.path.join(out, "0001.png"),
                                   peer(path, 1, 72, os.path.join(tmp, "peer"))], capture_output=True, text=True)
            if diff.returncode != 0 or float(diff.stdout.split()[0]) >= 5:
                bad.append(f"{name}: differs from pdftoppm by {diff.stdout.strip()}")
        out = os.path.join(tmp, "range")
        path = os.path.join(corpus, "text-multipage.pdf")
        result = qbprobe(tool, "image", "--format", "4", "--res", "72", "--depth", "24", "--pages", "3-5", path, out)
        names = sorted(os.listdir(out)) if os.path.isdir(out) else []
        if result != "result: 3" or names != ["0003.png", "0004.png", "0005.png"]:
            bad.append(f"range 3-5: {result}, {names}")
        else:
            diff = subprocess.run([sys.executable, os.path.join(HERE, "picture-diff.py"), os.path.join(out, "0005.png"),
                                   peer(path, 5, 72, os.path.join(tmp, "peer"))], capture_output=True, text=True)
            if float(diff.stdout.split()[0]) >= 5:
                bad.append(f"range 3-5: 0005.png is not page 5 ({diff.stdout.strip()})")
    for line in bad:
        print(line)
    print("pictures: ok" if not bad else f"pictures: {len(bad)} bad")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
