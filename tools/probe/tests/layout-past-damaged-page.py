#!/usr/bin/env python3
"""probe layout goes on past a page whose content stream is damaged LZW data: the later pages
are analysed and printed, the damaged content is reported with its page and the command ends
with status 1.

usage: layout-past-damaged-page.py PROBE"""
import os
import subprocess
import sys
import tempfile


def pdf(objects):
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def stream(entries, data):
    return b"<< %s /Length %d >>\nstream\n" % (entries, len(data)) + data + b"\nendstream"


def main():
    probe = sys.argv[1]
    text = b"BT /F1 12 Tf 72 700 Td (%s) Tj ET"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 6 0 R /Contents 7 0 R >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 6 0 R /Contents 8 0 R >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 6 0 R /Contents 9 0 R >>",
        b"<< /Font << /F1 10 0 R >> >>",
        stream(b"", text % b"First"),
        # Not LZW data: a code far beyond the table at once.
        stream(b"/Filter /LZWDecode", b"\xff\xff\xff\xff\xff\xff\xff\xff"),
        stream(b"", text % b"Third"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "damaged-middle-page.pdf")
        with open(path, "wb") as f:
            f.write(pdf(objects))
        run = subprocess.run([probe, "layout", path, "--what", "text"], capture_output=True, text=True)
    failures = []
    if "First" not in run.stdout or "Third" not in run.stdout:
        failures.append("pages 1 and 3 not both analysed: %r" % run.stdout)
    if "page 2:" not in run.stderr:
        failures.append("page 2 not reported: %r" % run.stderr)
    if run.returncode != 1:
        failures.append("status %d, not 1" % run.returncode)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
