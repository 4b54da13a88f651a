#!/usr/bin/env python3
"""Scores the newspaper-column sections of an RTF file against truth tables.

usage: rtf-table-score.py FILE.rtf TRUTH.pN.csv[:A-B] [TRUTH.pN.csv ...]

Each "\\sect\\sectd\\sbknone\\colsN" section (up to the next section break) is one written
table. For every truth table the section whose words agree best is named with its column
count, and the bag F1, precision and recall of its words against the truth cells' words.
Precision tells how much of the section is truth-table text; recall how much of the table
the section holds. ":A-B" scores against the truth's rows A to B (from 1) only, for a table
that the layout recorded in part.
"""
import collections
import csv
import re
import sys


def words(text):
    return re.findall(r"\w+", text.casefold())


def plain(rtf):
    """The text of an RTF fragment: control words, groups' braces and picture hex removed."""
    rtf = re.sub(r"\{\\\*\\shpinst.*?\{\\shptxt", "", rtf, flags=re.S)  # keep text boxes' text
    rtf = re.sub(r"\\pict[^}]*\}", "", rtf)
    rtf = re.sub(r"\{\\\*[^{}]*\}", "", rtf)
    rtf = re.sub(r"\\u(-?\d+)\?", lambda m: chr(int(m.group(1)) % 65536), rtf)
    rtf = re.sub(r"\\([{}\\])", lambda m: "\x00" + m.group(1), rtf)
    rtf = re.sub(r"\\(line|par|tab|column|cell)\b ?", " ", rtf)
    rtf = re.sub(r"\\[a-zA-Z]+-?\d* ?", "", rtf)
    rtf = rtf.replace("{", "").replace("}", "")
    return rtf.replace("\x00", "")


def sections(rtf):
    found = []
    for m in re.finditer(r"\\sect\\sectd\\sbknone\\cols(\d+)", rtf):
        end = rtf.find("\\sect\\sectd", m.end())
        found.append((int(m.group(1)), plain(rtf[m.end():end if end >= 0 else len(rtf)])))
    return found


def score(truth, candidate):
    t, c = collections.Counter(truth), collections.Counter(candidate)
    common = sum((t & c).values())
    if not common:
        return 0.0, 0.0, 0.0
    p, r = common / sum(c.values()), common / sum(t.values())
    return 2 * p * r / (p + r), p, r


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    rtf = open(sys.argv[1], encoding="latin-1").read()
    written = sections(rtf)
    print(f"{sys.argv[1]}: {len(written)} column section(s): {[n for n, _ in written]}")
    for arg in sys.argv[2:]:
        path, _, span = arg.partition(":")
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        if span:
            first, _, last = span.partition("-")
            rows = rows[int(first) - 1:int(last or first)]
        truth = [w for row in rows for cell in row for w in words(cell)]
        best = max(((score(truth, words(text)), n) for n, text in written), default=((0.0, 0.0, 0.0), 0))
        (f1, p, r), n = best
        print(f"{arg}: best section cols{n} F1 {f1:.3f} precision {p:.3f} recall {r:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
