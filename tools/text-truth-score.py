#!/usr/bin/env python3
"""Word agreement of `probe text` with the known source text of the generated corpus.

usage: text-truth-score.py PROBE CORPUS_DIR [--min F1]

Runs `PROBE text` on each file below (with its user password where it has one) and scores it
against CORPUS_DIR/truth/<name>.txt with CORPUS_DIR/tools/textscore.py (bag-of-words F1).
Prints textscore's line per file; exits 1 when a file scores below --min (default 0.99).
Files absent from the corpus are skipped.
"""
import os
import subprocess
import sys
import tempfile

FILES = {
    "text-multipage": None, "two-column": None, "fonts": None, "cjk": None, "rotated": None,
    "xref-classic": None, "xref-stream-objstm": None, "linearized": None, "incremental-update": None,
    "enc-rc4-40": "rc4-40-user", "enc-rc4-128": "rc4-128-user", "enc-aes-128": "aes-128-user",
    "enc-owner-only-rc4-128": None,
}


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    probe, corpus = argv[1], argv[2]
    minimum = float(argv[argv.index("--min") + 1]) if "--min" in argv else 0.99
    score = os.path.join(corpus, "tools", "textscore.py")
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for name, password in FILES.items():
            pdf = os.path.join(corpus, "pdf", name + ".pdf")
            truth = os.path.join(corpus, "truth", name + ".txt")
            if not (os.path.exists(pdf) and os.path.exists(truth)):
                continue
            out = os.path.join(folder, name + ".txt")
            cmd = [probe, "text", pdf] + (["--password", password] if password else [])
            with open(out, "wb") as f:
                subprocess.run(cmd, stdout=f, check=False)
            line = subprocess.run([sys.executable, score, truth, out], stdout=subprocess.PIPE,
                                  text=True, check=True).stdout.strip()
            print(line)
            f1 = float(line.split()[3])
            if f1 < minimum:
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
