#!/usr/bin/env python3
"""cjk.pdf converted as a user whose home and cache are empty (nothing of the set-up scripts):
`qbprobe text`, `qbprobe word`, `tideconv text` and the text and Word runs of the desktop
program's core must each score a bag F1 of 1 against the corpus truth, with the data the build
lays out beside the libraries, and no output may hold a noncharacter (U+FFFF and its kin).

    usage: fresh-user-cjk.py QBPROBE TIDECONV CORPUS_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def noncharacter(code):
    return 0xFDD0 <= code <= 0xFDEF or (code & 0xFFFE) == 0xFFFE


def noncharacters(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".rtf"):
        # \uN is a signed 16-bit unit; a pair of them is one character beyond the first plane.
        units = [int(n) & 0xFFFF for n in re.findall(rb"\\u(-?\d+)", data)]
        codes, i = [], 0
        while i < len(units):
            u = units[i]
            if 0xD800 <= u <= 0xDBFF and i + 1 < len(units) and 0xDC00 <= units[i + 1] <= 0xDFFF:
                codes.append(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00))
                i += 2
            else:
                codes.append(u)
                i += 1
    else:
        codes = [ord(c) for c in data.decode("utf-8")]
    return sorted({c for c in codes if noncharacter(c)})


def main():
    qbprobe, tideconv, corpus = sys.argv[1:4]
    pdf = os.path.join(corpus, "pdf", "cjk.pdf")
    truth = os.path.join(corpus, "truth", "cjk.txt")
    score = os.path.join(corpus, "tools", "textscore.py")
    if not all(os.path.exists(p) for p in (pdf, truth, score)):
        print("skipped: no corpus")
        return 0
    bad = []
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        env.pop("TIDECONV_DATA", None)
        run_in = os.path.join(home, "in")
        os.mkdir(run_in)
        shutil.copy(pdf, run_in)
        copy = os.path.join(run_in, "cjk.pdf")
        out = lambda name: os.path.join(home, name)
        commands = [
            ([qbprobe, "text", pdf, out("qbprobe.txt")], "result: 1"),
            ([qbprobe, "word", pdf, out("qbprobe.rtf")], "hresult: 0x00000000"),
            ([tideconv, "text", pdf, out("tideconv.txt")], None),
            ([qbprobe, "run", "--kind", "text", copy], "converted 1, failed 0"),
            ([qbprobe, "run", "--kind", "word", copy], "converted 1, failed 0"),
        ]
        for command, expected in commands:
            done = subprocess.run(command, env=env, capture_output=True, text=True)
            if done.returncode != 0 or (expected and expected not in done.stdout):
                bad.append(f"{' '.join(command[1:3])}: exit {done.returncode}: {done.stdout}{done.stderr}")
        outputs = [out("qbprobe.txt"), out("tideconv.txt"), os.path.join(run_in, "cjk.txt"), out("qbprobe.rtf"),
                   os.path.join(run_in, "cjk.rtf")]
        outputs = [p for p in outputs if os.path.exists(p)]
        for path in outputs:
            found = noncharacters(path)
            if found:
                bad.append(f"{os.path.basename(path)}: noncharacters " + " ".join(f"U+{c:04X}" for c in found))
        # LibreOffice lays a Word file out to be read; the run's file is the same document.
        scored = [p for p in outputs if p.endswith(".txt")]
        rtf = [p for p in outputs if p.endswith(".rtf")]
        if len(rtf) == 2:
            with open(rtf[0], "rb") as a, open(rtf[1], "rb") as b:
                if a.read() != b.read():
                    bad.append("the Word run's file differs from qbprobe word's")
            if shutil.which("soffice"):
                scored.append(rtf[0])
            else:
                print("no soffice: the Word file is not scored")
        done = subprocess.run([sys.executable, score, truth] + scored, env=env, capture_output=True, text=True)
        for line in done.stdout.splitlines():
            print(line)
            fields = line.split()
            if len(fields) == 5 and fields[3] != "1.0000":
                bad.append(f"{os.path.basename(fields[0])}: bag F1 {fields[3]}")
        if done.returncode != 0 or len(done.stdout.splitlines()) != len(scored):
            bad.append("textscore: " + done.stderr)
    for line in bad:
        print("FAIL " + line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
