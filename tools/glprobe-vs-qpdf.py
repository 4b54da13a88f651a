#!/usr/bin/env python3
"""gleanhtml's reader against qpdf over PDF folders: every file that opens without a password
that is not encrypted gives pdfinfo's page count, every object qpdf lists can be read, and every stream whose
filters are among Flate, LZW, ASCII85, ASCIIHex and RunLength decodes to qpdf's bytes.

usage: glprobe-vs-qpdf.py GLPROBE DIR... (exit 1 on any difference; a share of the files with
TIDE_TEST_SLICE, see scripts/test-slice.sh)"""
import json
import os
import re
import subprocess
import sys
import tempfile

OURS = {"FlateDecode", "Fl", "LZWDecode", "LZW", "ASCII85Decode", "A85", "ASCIIHexDecode", "AHx",
        "RunLengthDecode", "RL"}


def encrypted(path):
    return subprocess.run(["qpdf", "--is-encrypted", path], capture_output=True).returncode == 0


def check(glprobe, path, problems):
    name = os.path.basename(path)
    if encrypted(path):
        return 0  # the encryption tests cover these
    info = subprocess.run([glprobe, "info", path], capture_output=True, text=True)
    pdfinfo = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    want = re.search(r"^Pages:\s+(\d+)", pdfinfo, re.M)
    got = re.search(r"^pages: (\d+)", info.stdout, re.M)
    if not want or not got or want.group(1) != got.group(1):
        problems.append(f"{name}: pages {got and got.group(1)} (pdfinfo {want and want.group(1)}) {info.stderr.strip()}")
        return 0
    compared = 0
    with tempfile.TemporaryDirectory() as tmp:
        ours, theirs = os.path.join(tmp, "ours"), os.path.join(tmp, "qpdf")
        os.mkdir(ours)
        os.mkdir(theirs)
        walk = subprocess.run([glprobe, "walk", path, "--dump", ours], capture_output=True, text=True)
        if walk.returncode != 0:
            problems.append(f"{name}: walk failed: {walk.stderr.strip()}")
            return 0
        q = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--decode-level=specialized",
                            "--json-stream-data=file", "--json-stream-prefix=" + os.path.join(theirs, "s"), path],
                           capture_output=True, text=True)
        objects = json.loads(q.stdout)["qpdf"][1]
        index = {}
        with open(os.path.join(ours, "index.txt")) as f:
            for line in f:
                fields = line.split()
                index[int(fields[0])] = fields[3:]
        for key, value in objects.items():
            m = re.match(r"obj:(\d+) (\d+) R", key)
            if not m:
                continue
            number = int(m.group(1))
            if number not in index:
                problems.append(f"{name}: object {number} not readable")
                continue
            stream = value.get("stream")
            if not stream or "/Filter" in stream.get("dict", {}):
                continue  # not a stream, or one qpdf leaves encoded
            if not all(f in OURS for f in index[number]):
                continue
            mine = os.path.join(ours, f"s-{number}")
            if not os.path.exists(mine):
                problems.append(f"{name}: stream {number} ({' '.join(index[number])}) not decoded")
                continue
            with open(mine, "rb") as a, open(stream["datafile"], "rb") as b:
                if a.read() != b.read():
                    problems.append(f"{name}: stream {number} ({' '.join(index[number])}) differs from qpdf")
                    continue
            compared += 1
    return compared


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    glprobe = sys.argv[1]
    # The files of this test's share (TIDE_TEST_SLICE), all of them without one.
    slicer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "test-slice.sh")
    files = subprocess.run(["sh", slicer, *sys.argv[2:]], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    problems = []
    compared = 0
    for path in sorted(files):
        compared += check(glprobe, path, problems)
    for p in problems:
        print(p)
    print(f"{len(files)} files, {compared} streams equal to qpdf's, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
