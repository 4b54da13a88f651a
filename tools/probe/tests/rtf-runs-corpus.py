#!/usr/bin/env python3
"""probe rtf-runs on corpus pages: decorations as font changes, links as HYPERLINK fields, a
contents line without its dot run, line-end hyphens joined with the word list (option 0x20) and
kept without it, and --doc documents that are whole RTF. probe pageprep: the running header is
a header band of its own only with option 0x10000, and a chart's drawing goes with its segment.
Skipped without the corpus.

usage: rtf-runs-corpus.py PROBE CORPUS_DIR"""
import os
import subprocess
import sys


def runs(probe, pdf, *extra):
    return subprocess.run([probe, "rtf-runs", pdf, *extra], capture_output=True, check=True).stdout.decode("latin-1")


def main():
    probe, corpus = sys.argv[1], os.path.join(sys.argv[2], "pdf")
    if not os.path.isdir(corpus):
        return 0
    path = lambda name: os.path.join(corpus, name)
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    text = runs(probe, path("layout-decorations.pdf"))
    for piece in ("{\\ul copper}", "{\\strike weather}", "{\\expndtw0 margin}{\\fs13 \\up8 1}",
                  "{\\expndtw0 H}{\\fs13 \\dn4 2}O"):
        expect(piece in text, "layout-decorations: " + piece)
    text = runs(probe, path("text-multipage.pdf"))
    expect('HYPERLINK "https://example.org/notice"' in text, "text-multipage: URI field")
    expect('HYPERLINK  \\\\l "page' in text, "text-multipage: page field")
    text = runs(probe, path("layout-toc.pdf"))
    expect("......" not in text, "layout-toc: a dot run stays")
    plain = runs(probe, path("layout-writer-tables.pdf"))
    joined = runs(probe, path("layout-writer-tables.pdf"), "--options", "20")
    for word in ("international", "establishment", "classification"):
        expect(word in joined, "layout-writer-tables with 0x20: " + word)
        expect(joined.count(word) > plain.count(word), "layout-writer-tables without 0x20: " + word + " whole")
    for name in ("two-column.pdf", "text-multipage.pdf", "layout-toc.pdf", "layout-decorations.pdf"):
        doc = runs(probe, path(name), "--doc")
        depth = 0
        escaped = False
        for c in doc:
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c in "{}":
                depth += 1 if c == "{" else -1
                expect(depth >= 0, name + ": a group closes before it opens")
        expect(doc.startswith("{\\rtf1\\ansi\\ansicpg1252") and depth == 0, name + ": not a whole document")
    def pageprep(pdf, *extra):
        return subprocess.run([probe, "pageprep", pdf, *extra], capture_output=True,
                              check=True).stdout.decode("utf-8", "replace")

    with_header = pageprep(path("text-multipage.pdf"), "--options", "10000")
    pages = with_header.count("\npage ") + with_header.startswith("page ")
    headers = with_header.count('header segment kind 1 ')
    expect(pages == 7 and headers == 7 and with_header.count('"Harbour Ledger - running header"') == 7,
           "text-multipage with 0x10000: a header band on every page")
    expect("header segment" not in pageprep(path("text-multipage.pdf")), "text-multipage: a header band unasked")
    chart = pageprep(path("chart.pdf"), "--page", "1")
    expect(any(line.lstrip().startswith("segment kind 3") and " graphics " in line for line in chart.splitlines()),
           "chart: the drawing stays off its segment")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
