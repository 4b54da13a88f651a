#!/usr/bin/env python3
"""Scores a converted sheet against a truth table.

usage: sheet-score.py SHEET TRUTH.csv
  SHEET is a CSV export of the sheet, or the .ods itself (its content.xml is read).

Texts are case-folded with white space collapsed; a text that reads as a number once currency
signs, blanks and thousands commas are dropped ("(..)" means minus, "%" divides by 100) is
compared by value. Prints
  recall:    the share of the truth's non-empty cells found anywhere in the sheet;
  placement: truth rows matched in order to sheet rows under one column offset, the share of
             cells found at their column in their matched row.
"""
import csv
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

CURRENCY = "$\u00a2\u00a3\u00a4\u00a5\u20ac"


def norm(text):
    text = " ".join(text.split()).casefold()
    if not text:
        return ""
    t = text
    for c in CURRENCY:
        t = t.replace(c, "")
    t = t.replace(" ", "").replace(",", "")
    negative = t.startswith("(") and t.endswith(")")
    if negative:
        t = t[1:-1]
    percent = t.endswith("%")
    if percent:
        t = t[:-1]
    if re.fullmatch(r"[-+]?(\d+\.?\d*|\.\d+)", t):
        v = float(t)
        if negative:
            v = -v
        if percent:
            v /= 100
        return "#%.6g" % v
    return text


def read_csv(path):
    with open(path, newline="", encoding="utf-8", errors="replace") as f:
        return [[norm(c) for c in row] for row in csv.reader(f)]


def read_ods(path):
    ns = {
        "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
        "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
        "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    }
    root = ET.fromstring(zipfile.ZipFile(path).read("content.xml"))
    rows = []
    for row in root.iter("{%s}table-row" % ns["table"]):
        cells = []
        for cell in row:
            repeat = int(cell.get("{%s}number-columns-repeated" % ns["table"], "1"))
            value = cell.get("{%s}value" % ns["office"])
            if value is None:
                value = "".join("".join(p.itertext()) for p in cell.findall("text:p", ns))
            cells.extend([norm(value)] * min(repeat, 1000))
        rows.append(cells)
    return rows


def score(sheet, truth):
    truth = [r for r in truth if any(r)]
    cells = sum(1 for r in truth for c in r if c)
    if not cells:
        return 1.0, 1.0
    found = {c for r in sheet for c in r if c}
    recall = sum(1 for r in truth for c in r if c and c in found) / cells
    width = max([len(r) for r in sheet] + [1])
    best = 0
    for offset in range(-width, width + 1):
        # Rows matched in order: the best monotone pairing of truth rows with sheet rows.
        prev = [0] * (len(sheet) + 1)
        for t in truth:
            cur = [0] * (len(sheet) + 1)
            for j, s in enumerate(sheet, 1):
                hits = sum(1 for k, c in enumerate(t) if c and 0 <= k + offset < len(s) and s[k + offset] == c)
                cur[j] = max(cur[j - 1], prev[j], prev[j - 1] + hits)
            prev = cur
        best = max(best, prev[-1])
    return recall, best / cells


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    sheet = read_ods(sys.argv[1]) if sys.argv[1].endswith(".ods") else read_csv(sys.argv[1])
    recall, placement = score(sheet, read_csv(sys.argv[2]))
    print("recall: %.3f" % recall)
    print("placement: %.3f" % placement)
    return 0


if __name__ == "__main__":
    sys.exit(main())
