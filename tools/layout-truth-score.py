#!/usr/bin/env python3
"""Tables, reading order and lists of `probe layout` against the truths of a generated corpus.

usage: layout-truth-score.py PROBE CORPUS_DIR [CORPUS_DIR ...] [--scorers DIR] [--all]
                             [--min-cells X] [--min-order X] [--min-lists X]

Each CORPUS_DIR holds pdf/ and truth/ as the shared corpus does; a folder made by
`make-layout.sh D/pdf D/truth W --seed N` is one too, so a new seed is scored by naming it.
The scorers are textscore.py and tablescore.py of the shared corpus (--scorers, default the
tools/ folder beside the first CORPUS_DIR that has one).

- tables: every truth table (truth/NAME.pN.csv) against the tables of
  `probe layout PDF --what csv`; each truth table takes the found table that agrees best, and
  the line says how many tables were found. Printed: cell_exact and content_f1 of tablescore.
- order: `probe layout PDF --what text` against truth/NAME.txt (textscore's order_ratio and
  bag_f1). Only the layout files and the files with tables or lists, unless --all.
- lists: list-truth-score.py beside this script, on every truth/NAME.lists.tsv.
The last lines give the smallest figure of each kind; the exit status is 1 when one of them is
below its --min (defaults 0: report only).
"""
import csv
import glob
import io
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def option(args, name, default):
    if name in args:
        at = args.index(name)
        value = args[at + 1]
        del args[at:at + 2]
        return value
    return default


def found_tables(probe, pdf):
    run = subprocess.run([probe, "layout", pdf, "--what", "csv"], capture_output=True, text=True)
    tables, current = [], None
    for line in run.stdout.splitlines(keepends=True):
        if re.match(r"\*\*\*\*\* Table \d+ \(Page \d+\) \*\*\*\*\*", line):
            current = []
            tables.append(current)
        elif current is not None and line.strip():
            current.append(line)
    return ["".join(t) for t in tables]


def table_score(scorers, truth, text, work):
    path = os.path.join(work, "found.csv")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    run = subprocess.run([sys.executable, os.path.join(scorers, "tablescore.py"), truth, path],
                         capture_output=True, text=True)
    parts = run.stdout.split()
    try:
        return float(parts[-2]), float(parts[-1])
    except (IndexError, ValueError):
        return 0.0, 0.0


def order_score(scorers, probe, pdf, truth, work):
    run = subprocess.run([probe, "layout", pdf, "--what", "text"], capture_output=True, text=True)
    path = os.path.join(work, "found.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(run.stdout)
    score = subprocess.run([sys.executable, os.path.join(scorers, "textscore.py"), truth, path],
                           capture_output=True, text=True)
    parts = score.stdout.split()
    try:
        return float(parts[-1]), float(parts[-2])
    except (IndexError, ValueError):
        return 0.0, 0.0


def main(argv):
    args = list(argv[1:])
    scorers = option(args, "--scorers", None)
    every = "--all" in args
    if every:
        args.remove("--all")
    minimum = {k: float(option(args, "--min-" + k, "0")) for k in ("cells", "order", "lists")}
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    probe, corpora = args[0], args[1:]
    if scorers is None:
        scorers = next((os.path.join(c, "tools") for c in corpora
                        if os.path.exists(os.path.join(c, "tools", "tablescore.py"))), None)
    if scorers is None:
        print("no tablescore.py found: name its folder with --scorers", file=sys.stderr)
        return 2
    worst = {"cells": 1.0, "order": 1.0, "lists": 1.0}
    with tempfile.TemporaryDirectory() as work:
        for corpus in corpora:
            label = os.path.basename(os.path.normpath(corpus))
            truths = os.path.join(corpus, "truth")
            names = sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(truths, "*.txt"))
                           if not p.endswith(".marked.txt"))
            for name in names:
                pdf = os.path.join(corpus, "pdf", name + ".pdf")
                if not os.path.exists(pdf):
                    continue
                tables = sorted(glob.glob(os.path.join(truths, name + ".p*.csv")),
                                key=lambda p: int(re.search(r"\.p(\d+)\.csv$", p).group(1)))
                lists = os.path.exists(os.path.join(truths, name + ".lists.tsv"))
                if tables:
                    found = found_tables(probe, pdf)
                    for truth in tables:
                        best = max((table_score(scorers, truth, t, work) for t in found), default=(0.0, 0.0))
                        worst["cells"] = min(worst["cells"], best[0])
                        print(f"{label}\ttable\t{os.path.basename(truth)}\tfound {len(found)}\t"
                              f"cell_exact {best[0]:.3f}\tcontent_f1 {best[1]:.3f}")
                if every or tables or lists or name.startswith("layout-"):
                    order, bag = order_score(scorers, probe, pdf, os.path.join(truths, name + ".txt"), work)
                    worst["order"] = min(worst["order"], order)
                    print(f"{label}\torder\t{name}\torder {order:.3f}\tbag_f1 {bag:.3f}")
            if glob.glob(os.path.join(truths, "*.lists.tsv")):
                run = subprocess.run([sys.executable, os.path.join(HERE, "list-truth-score.py"), probe, corpus,
                                      "--min", "0"], capture_output=True, text=True)
                for line in run.stdout.splitlines():
                    score = float(line.rsplit(" ", 1)[-1])
                    worst["lists"] = min(worst["lists"], score)
                    print(f"{label}\tlists\t{line}")
    print(f"worst\tcell_exact {worst['cells']:.3f}\torder {worst['order']:.3f}\tlists {worst['lists']:.3f}")
    return 1 if any(worst[k] < minimum[k] for k in worst) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
