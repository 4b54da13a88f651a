#!/usr/bin/env python3
"""Scores `tideconv text` beside `pdftotext -layout` against the corpus's truth texts.

usage: text-score-vs-pdftotext.py TIDECONV CORPUS_DIR [--probe PROBE] [--min F1]

For every CORPUS_DIR/pdf file with a truth text (truth/<name>.txt; lists.pdf also against
truth/lists.marked.txt with its markers) runs `TIDECONV text` (the user password where the file
has one) and `pdftotext -layout`, and scores both with CORPUS_DIR/tools/textscore.py. With
--probe, `PROBE layout --what text` is scored as well (the analysis's own view). Prints one line
per file: bag F1 and order ratio of each, and our figure over pdftotext's. Exits 1 when one of
ours scores below --min (F1 or order; default 0: report only). scan-ccitt-g4 is skipped (its text
is only a picture), and so are files tideconv refuses.
"""
import os
import subprocess
import sys
import tempfile

PASSWORDS = {
    "enc-rc4-40": "rc4-40-user", "enc-rc4-128": "rc4-128-user", "enc-aes-128": "aes-128-user",
    "enc-aes-256": "aes-256-user", "enc-aes-256-r5": "aes-256-r5-user", "enc-aes-256-utf8": "pässwörd",
}
SKIPPED = {"scan-ccitt-g4"}


def score(textscore, truth, candidate):
    line = subprocess.run([sys.executable, textscore, truth, candidate], stdout=subprocess.PIPE,
                          text=True, check=True).stdout.split()
    return float(line[3]), float(line[4])


def ratio(ours, theirs):
    return "%5.2f" % (ours / theirs) if theirs > 0 else "    -"


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    tideconv, corpus = argv[1], argv[2]
    probe = argv[argv.index("--probe") + 1] if "--probe" in argv else None
    minimum = float(argv[argv.index("--min") + 1]) if "--min" in argv else 0.0
    textscore = os.path.join(corpus, "tools", "textscore.py")
    cases = []
    for entry in sorted(os.listdir(os.path.join(corpus, "truth"))):
        name, ext = os.path.splitext(entry)
        if ext == ".txt" and "." not in name and name not in SKIPPED:
            cases.append((name, name + ".txt"))
    if os.path.exists(os.path.join(corpus, "truth", "lists.marked.txt")):
        cases.append(("lists", "lists.marked.txt"))
    header = "%-28s %11s %11s %11s %11s" % ("file", "ours f1/ord", "pdftotext", "ratio", "")
    if probe:
        header += " %11s" % "probe"
    print(header)
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for name, truthName in cases:
            pdf = os.path.join(corpus, "pdf", name + ".pdf")
            if not os.path.exists(pdf):
                continue
            truth = os.path.join(corpus, "truth", truthName)
            password = PASSWORDS.get(name)
            ours = os.path.join(folder, name + ".ours.txt")
            run = subprocess.run([tideconv, "text", pdf, ours, "--quiet"] +
                                 (["--password", password] if password else []),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                print("%-28s refused: %s" % (truthName, run.stderr.strip()))
                continue
            theirs = os.path.join(folder, name + ".pdftotext.txt")
            subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8"] +
                           (["-upw", password] if password else []) + [pdf, theirs],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            f1, order = score(textscore, truth, ours)
            pf1, porder = score(textscore, truth, theirs) if os.path.exists(theirs) else (0.0, 0.0)
            line = "%-28s %5.3f %5.3f %5.3f %5.3f %s %s" % (truthName, f1, order, pf1, porder,
                                                         ratio(f1, pf1), ratio(order, porder))
            if probe:
                view = os.path.join(folder, name + ".probe.txt")
                with open(view, "wb") as f:
                    subprocess.run([probe, "layout", pdf, "--what", "text"] +
                                   (["--password", password] if password else []),
                                   stdout=f, stderr=subprocess.DEVNULL)
                line += "   %5.3f %5.3f" % score(textscore, truth, view)
            print(line)
            if min(f1, order) < minimum:
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
