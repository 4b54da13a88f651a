#!/usr/bin/env python3
"""Agreement of `probe layout --what lists` with a corpus list truth (truth/<name>.lists.tsv).

usage: list-truth-score.py PROBE CORPUS_DIR [NAME ...] [--min SCORE]

For each NAME (default: every truth/*.lists.tsv whose PDF is in CORPUS_DIR/pdf) runs
`PROBE layout pdf/NAME.pdf --what lists` and pairs its rows with the truth rows in order
(difflib over the item texts' words, so a missing or extra item shifts nothing after it).
Prints per file: truth and found item counts, then the share of truth items matched with the
same level, the same marker and the same words (case-folded, punctuation dropped), and the
share whose list grouping agrees (two consecutive truth items are in one list exactly when the
matched found items are). The score is the mean of the four; exits 1 when a file scores below
--min (default 0.9). A corpus without list truths passes.
"""
import difflib
import glob
import os
import re
import subprocess
import sys


def words(text):
    return " ".join(re.findall(r"\w+", text.casefold()))


def read_rows(lines):
    rows = []
    for line in lines:
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 4 or not parts[0].isdigit():
            continue
        rows.append((int(parts[0]), int(parts[1]), parts[2], words("\t".join(parts[3:]))))
    return rows


def score(truth, found):
    matcher = difflib.SequenceMatcher(None, [r[3] for r in truth], [r[3] for r in found], autojunk=False)
    pairs = {}
    for block in matcher.get_matching_blocks():
        for k in range(block.size):
            pairs[block.a + k] = block.b + k
    # Items whose words differ a little (a word lost at a page break) pair up by position
    # inside a replaced run of equal length.
    for tag, a0, a1, b0, b1 in matcher.get_opcodes():
        if tag == "replace" and a1 - a0 == b1 - b0:
            for k in range(a1 - a0):
                pairs[a0 + k] = b0 + k
    n = len(truth) or 1
    level = sum(1 for i, j in pairs.items() if truth[i][1] == found[j][1]) / n
    marker = sum(1 for i, j in pairs.items() if truth[i][2] == found[j][2]) / n
    text = sum(1 for i, j in pairs.items() if truth[i][3] == found[j][3]) / n
    grouping_ok = 0
    for i in range(len(truth) - 1):
        if i in pairs and i + 1 in pairs:
            same_truth = truth[i][0] == truth[i + 1][0]
            same_found = found[pairs[i]][0] == found[pairs[i + 1]][0]
            grouping_ok += same_truth == same_found
    grouping = grouping_ok / max(1, len(truth) - 1)
    return level, marker, text, grouping


def main(argv):
    args = [a for a in argv[1:]]
    minimum = 0.9
    if "--min" in args:
        at = args.index("--min")
        minimum = float(args[at + 1])
        del args[at:at + 2]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    probe, corpus = args[0], args[1]
    names = args[2:] or sorted(os.path.basename(p)[:-len(".lists.tsv")]
                               for p in glob.glob(os.path.join(corpus, "truth", "*.lists.tsv")))
    failed = False
    for name in names:
        pdf = os.path.join(corpus, "pdf", name + ".pdf")
        tsv = os.path.join(corpus, "truth", name + ".lists.tsv")
        if not os.path.exists(pdf) or not os.path.exists(tsv):
            continue
        with open(tsv, encoding="utf-8") as f:
            truth = read_rows(f)
        run = subprocess.run([probe, "layout", pdf, "--what", "lists"], capture_output=True, text=True)
        found = read_rows(run.stdout.splitlines())
        level, marker, text, grouping = score(truth, found)
        total = (level + marker + text + grouping) / 4
        print(f"{name}\t{len(truth)}\t{len(found)}\tlevel {level:.3f}\tmarker {marker:.3f}\t"
              f"text {text:.3f}\tlists {grouping:.3f}\tscore {total:.3f}")
        if run.returncode != 0 or total < minimum:
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
