#!/usr/bin/env python3
"""Soft-masked pictures in tideconv's HTML and RTF pictures against pdftoppm's page: a coloured
fill under a label of one colour (black samples, its shape in the soft mask) and a box (blue
where its mask is opaque, black where it is clear). Where a mask is clear the fill shows, never
black. Says "skipped" without pdftoppm or PIL.

usage: soft-mask-pictures.py TIDECONV WORKDIR"""
import glob
import os
import re
import shutil
import subprocess
import sys
import zlib

FILL = (255, 204, 0)


def stream(entries, data):
    data = zlib.compress(bytes(data))
    return b"<<" + entries + b"/Filter/FlateDecode/Length %d>>stream\n" % len(data) + data + b"\nendstream"


def build_pdf(path):
    size = 64
    label_rgb = bytes(size * size * 3)
    label_mask, box_rgb, box_mask = bytearray(), bytearray(), bytearray()
    for y in range(size):
        for x in range(size):
            bar = 24 <= y < 40 and 8 <= x < 56
            label_mask.append(255 if bar else 0)
            disc = (x - 32) ** 2 + (y - 32) ** 2 < 20 ** 2
            box_rgb += bytes([0, 0, 255]) if disc else bytes([0, 0, 0])
            box_mask.append(255 if disc else 0)
    image = b"/Type/XObject/Subtype/Image/Width %d/Height %d/BitsPerComponent 8" % (size, size)
    content = (b"1 0.8 0 rg 20 20 160 160 re f\n"
               b"q 120 0 0 60 40 110 cm /Label Do Q\n"
               b"q 60 0 0 60 70 30 cm /Box Do Q\n")
    objects = [
        b"<</Type/Catalog/Pages 2 0 R>>",
        b"<</Type/Pages/Kids[3 0 R]/Count 1>>",
        b"<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Resources<</XObject<</Label 5 0 R/Box 7 0 R>>>>"
        b"/Contents 4 0 R>>",
        stream(b"", content),
        stream(image + b"/ColorSpace/DeviceRGB/SMask 6 0 R", label_rgb),
        stream(image + b"/ColorSpace/DeviceGray", label_mask),
        stream(image + b"/ColorSpace/DeviceRGB/SMask 8 0 R", box_rgb),
        stream(image + b"/ColorSpace/DeviceGray", box_mask),
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer<</Size %d/Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def compare(picture, reference, what, failures):
    """The picture of the fill's box against pdftoppm's same box, pixel by pixel."""
    picture = picture.convert("RGB").resize(reference.size)
    near = lambda a, b, d: all(abs(x - y) <= d for x, y in zip(a, b))
    width, height = reference.size
    black, different, clear = 0, 0, 0
    for y in range(2, height - 2):
        for x in range(2, width - 2):
            got, want = picture.getpixel((x, y)), reference.getpixel((x, y))
            if near(want, FILL, 40):
                clear += 1
                black += max(got) < 80
            different += not near(got, want, 80)
    # A pixel or two where a mask's edge meets the fill may differ in the scaling.
    if clear == 0 or black > 0.002 * clear:
        failures.append("%s: %d of %d pixels black where the masks are clear" % (what, black, clear))
    if different > 0.03 * width * height:
        failures.append("%s: %d of %d pixels differ from pdftoppm's" % (what, different, width * height))


def main():
    tideconv, work = sys.argv[1], sys.argv[2]
    try:
        from PIL import Image
    except ImportError:
        print("skipped")
        return 0
    if not shutil.which("pdftoppm"):
        print("skipped")
        return 0
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    pdf = os.path.join(work, "soft-masks.pdf")
    build_pdf(pdf)
    # The fill's box, 20 to 180 points, at 96 dots per inch.
    subprocess.run(["pdftoppm", "-r", "96", "-x", "27", "-y", "27", "-W", "213", "-H", "213", "-png", "-singlefile",
                    pdf, os.path.join(work, "reference")], check=True)
    reference = Image.open(os.path.join(work, "reference.png")).convert("RGB")
    failures = []

    subprocess.run([tideconv, "html", pdf, os.path.join(work, "out.html")], check=True, capture_output=True)
    pictures = glob.glob(os.path.join(work, "out_images", "*"))
    if len(pictures) != 1:
        failures.append("html: %d pictures, not one" % len(pictures))
    else:
        compare(Image.open(pictures[0]), reference, "html", failures)

    subprocess.run([tideconv, "rtf", pdf, os.path.join(work, "out.rtf")], check=True, capture_output=True)
    with open(os.path.join(work, "out.rtf"), "rb") as f:
        rtf = f.read().decode("latin-1")
    found = re.findall(r"\\jpegblip(?:\\[a-z]+-?\d*)*\s*([0-9a-fA-F\s]+)\}", rtf)
    if len(found) != 1:
        failures.append("rtf: %d JPEG pictures, not one" % len(found))
    else:
        path = os.path.join(work, "rtf-picture.jpg")
        with open(path, "wb") as f:
            f.write(bytes.fromhex(re.sub(r"\s", "", found[0])))
        compare(Image.open(path), reference, "rtf", failures)

    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
