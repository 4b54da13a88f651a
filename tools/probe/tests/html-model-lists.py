#!/usr/bin/env python3
"""The HTML page model's simple lists (probe html-model with semantic lists) hold the items the
list view shows (probe layout --what lists --mode html), each at its level with its marker:
both read the lists through the one list preparation.

    usage: html-model-lists.py PROBE CORPUS_DIR
"""
import pathlib
import re
import subprocess
import sys


def model_items(probe, pdf):
    """(level, marker) of every marked line of the simple lists, in order."""
    out = subprocess.run([probe, "html-model", str(pdf), "--options", "20"], capture_output=True, text=True,
                         check=True).stdout
    items, stack = [], []
    for line in out.splitlines():
        indent = len(line) - len(line.lstrip(" "))
        while stack and stack[-1][0] >= indent:
            stack.pop()
        block = re.match(r"\s*list level (-?\d+)", line)
        if block:
            stack.append((indent, int(block.group(1))))
            continue
        marked = re.match(r'\s*line .* marker "([^"]*)"', line)
        if marked and stack:
            items.append((stack[-1][1], marked.group(1)))
    return items


def listed_items(probe, pdf):
    out = subprocess.run([probe, "layout", str(pdf), "--what", "lists", "--mode", "html"], capture_output=True,
                         text=True, check=True).stdout
    return [(int(row.split("\t")[1]), row.split("\t")[2]) for row in out.splitlines() if row]


def main():
    probe, corpus = sys.argv[1], pathlib.Path(sys.argv[2])
    pdf = corpus / "pdf" / "layout-lists-deep.pdf"
    if not pdf.exists():
        return 0
    model, listed = model_items(probe, pdf), listed_items(probe, pdf)
    if not listed or model != listed:
        print("model:", model)
        print("lists:", listed)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
