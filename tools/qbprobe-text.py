#!/usr/bin/env python3
"""`qbprobe text` over every corpus file with a truth text: the files that need a password or
forbid copying, and the one tideconvlib's reader refuses, answer 0 and leave no file; every
other file answers 1 with one form feed fewer than its pages, the pages equal to what
`probe layout --what text` prints, and the corpus's textscore.py gives a bag F1 and an order of
at least 0.99 on the files named below and 0.97 on the others (the scanned page has no text).

    usage: tools/qbprobe-text.py QBPROBE PROBE CORPUS_DIR
"""
import os
import subprocess
import sys
import tempfile

STRICT = {"text-multipage", "two-column", "layout-columns-picture", "layout-statement", "layout-stacked-tables",
          "lists", "layout-toc"}
REFUSED = {"broken-xref"}
NO_TEXT = {"scan-ccitt-g4"}


def main():
    qbprobe, probe, corpus = sys.argv[1:4]
    truth = os.path.join(corpus, "truth")
    if not os.path.isdir(truth):
        print("text: ok")
        return 0
    bad = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(n[:-4] for n in os.listdir(truth) if n.endswith(".txt") and n.count(".") == 1):
            pdf = os.path.join(corpus, "pdf", name + ".pdf")
            if not os.path.exists(pdf):
                continue
            out = os.path.join(tmp, name + ".txt")
            result = subprocess.run([qbprobe, "text", pdf, out], capture_output=True, text=True).stdout.strip()
            if name.startswith("enc-") or name in REFUSED:
                if result != "result: 0" or os.path.exists(out):
                    bad.append(f"{name}: {result} where 0 and no file")
                continue
            if result != "result: 1":
                bad.append(f"{name}: {result}")
                continue
            text = open(out, encoding="utf-8").read()
            pages = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
            count = int(next(line.split()[1] for line in pages.splitlines() if line.startswith("Pages:")))
            printed = subprocess.run([probe, "layout", "--what", "text", pdf], capture_output=True,
                                     text=True).stdout
            if text.count("\f") != count - 1 or text.replace("\f", "") != printed or "\r" in text:
                bad.append(f"{name}: {text.count(chr(12))} form feeds for {count} pages, "
                           f"{'equal to' if text.replace(chr(12), '') == printed else 'unlike'} probe's text")
            if name in NO_TEXT:
                continue
            score = subprocess.run([sys.executable, os.path.join(corpus, "tools", "textscore.py"),
                                    os.path.join(truth, name + ".txt"), out], capture_output=True, text=True).stdout
            bag, order = (float(v) for v in score.split()[-2:])
            least = 0.99 if name in STRICT else 0.97
            if bag < least or order < least:
                bad.append(f"{name}: bag F1 {bag} order {order}, under {least}")
    for line in bad:
        print(line)
    print("text: ok" if not bad else f"text: {len(bad)} bad")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
