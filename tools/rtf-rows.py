#!/usr/bin/env python3
"""Writes the rows of every table of an HTML file, stacked in order, as CSV.

usage: rtf-rows.py FILE.html OUT.csv

Used on LibreOffice's HTML export of a kind-7 RTF document, whose table rows then go to
tools/sheet-score.py like a sheet's rows. A line break inside a cell stays in the cell.
"""
import csv
import html.parser
import sys


class Rows(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.row, self.cell = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.row = []
        elif tag in ("td", "th"):
            self.cell = []
        elif tag == "br" and self.cell is not None:
            self.cell.append("\n")

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None and self.row is not None:
            self.row.append("".join(self.cell).strip())
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    parser = Rows()
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        parser.feed(f.read())
    with open(sys.argv[2], "w", newline="", encoding="utf-8") as f:
        csv.writer(f).writerows(parser.rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
