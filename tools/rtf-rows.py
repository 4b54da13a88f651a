#!/usr/bin/env python3
"""Reads the tables and lists of LibreOffice's HTML export of an RTF document.

usage: rtf-rows.py FILE.html OUT.csv
  writes the rows of every table, stacked in order, as CSV (for tools/sheet-score.py, like a
  sheet's rows). A line break inside a cell stays in the cell.

As a module (tools/rtf-measure.py):
  read_tables(text)  one grid per table: a cell spanning columns or rows keeps its text in its
                     top-left slot and "" elsewhere, as the corpus truths write it, and columns
                     that are empty and (nearly) zero-width in every row are dropped, so an RTF
                     spacer cell is not a column;
  read_lists(text)   one row (list index, level, marker, text) per list item, as the corpus's
                     *.lists.tsv truths are written; the marker is the item's number drawn in its
                     list's numbering ("3", "c", "iv") or "*" for a bullet.
"""
import csv
import html.parser
import sys

# LibreOffice draws a zero-width RTF cell a few pixels wide.
SPACER_WIDTH = 6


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


def _int(value, default):
    try:
        return int(value)
    except (TypeError, ValueError):
        return default


class Tables(html.parser.HTMLParser):
    """Collects every table as rows of (text, colspan, rowspan, width) cells; nested tables
    are collected on their own and their text also stays in the enclosing cell."""

    def __init__(self):
        super().__init__()
        self.tables, self.stack = [], []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "table":
            self.stack.append([])
        elif not self.stack:
            return
        elif tag == "tr":
            self.stack[-1].append([])
        elif tag in ("td", "th") and self.stack[-1]:
            self.stack[-1][-1].append([[], max(1, _int(a.get("colspan"), 1)),
                                       max(1, _int(a.get("rowspan"), 1)), _int(a.get("width"), None)])
        elif tag == "br":
            self._text("\n")

    def handle_endtag(self, tag):
        if tag == "table" and self.stack:
            self.tables.append(self.stack.pop())

    def handle_data(self, data):
        self._text(data)

    def _text(self, data):
        for table in self.stack:
            if table and table[-1]:
                table[-1][-1][0].append(data)


def grid(rows):
    """Places spanned cells on a grid and drops the spacer columns."""
    slots, widths, taken = [], {}, set()
    for r, row in enumerate(rows):
        line = {}
        c = 0
        for parts, colspan, rowspan, width in row:
            while (r, c) in taken:
                c += 1
            text = " ".join("".join(parts).split())
            for dr in range(rowspan):
                for dc in range(colspan):
                    taken.add((r + dr, c + dc))
                    if dr == 0:
                        line[c + dc] = text if dc == 0 else ""
            if colspan == 1 and width is not None:
                widths[c] = max(widths.get(c, 0), width)
            c += colspan
        slots.append(line)
    columns = max([c + 1 for (_, c) in taken] + [0])
    out = [[line.get(c, "") for c in range(columns)] for line in slots]
    keep = [c for c in range(columns)
            if any(row[c] for row in out) or c not in widths or widths[c] > SPACER_WIDTH]
    return [[row[c] for c in keep] for row in out]


def read_tables(text):
    parser = Tables()
    parser.feed(text)
    return [grid(t) for t in parser.tables]


def _letters(n, upper):
    s = ""
    while n > 0:
        n, k = divmod(n - 1, 26)
        s = chr(ord("A" if upper else "a") + k) + s
    return s


def _roman(n):
    out = ""
    for value, digits in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"),
                          (50, "l"), (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")):
        while n >= value:
            out += digits
            n -= value
    return out


def marker_text(kind, n):
    if kind == "ul":
        return "*"
    if kind in ("a", "A"):
        return _letters(n, kind == "A").casefold()
    if kind in ("i", "I"):
        return _roman(n)
    return str(n)


class Lists(html.parser.HTMLParser):
    """Walks UL, OL and LI nesting. LibreOffice closes a list at every paragraph outside it,
    blank ones too, and opens it again with its outer levels as empty wrappers, so a top-level
    list goes on with the one before it of its kind when no text lay between them, or when it
    is numbered and starts right after its last number. In a list that goes on, a level counts
    on from its last item unless its start lies further on (LibreOffice repeats a level's first
    number as the start of every piece); an item resets the counts of the levels under it."""

    def __init__(self):
        super().__init__()
        self.items, self.stack, self.item = [], [], None
        self.list_index, self.text_between, self.last_top = 0, True, None
        self.counts = {}    # depth -> (kind, last number) of the current list

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag in ("ol", "ul"):
            kind = "ul" if tag == "ul" else (a.get("type") or "1")
            start = _int(a.get("start"), 1)
            depth = len(self.stack)
            if not self.stack:
                last = self.counts.get(0)
                goes_on = self.list_index > 0 and kind == self.last_top and (
                    not self.text_between or (kind != "ul" and last is not None and start == last[1] + 1))
                if not goes_on:
                    self.list_index += 1
                    self.counts = {}
                self.last_top = kind
            count = start - 1
            last = self.counts.get(depth)
            if last is not None and last[0] == kind and count <= last[1]:
                count = last[1]
            self.stack.append([kind, count])
            self.item = None
        elif tag == "li" and self.stack:
            level = self.stack[-1]
            level[1] = _int(a.get("value"), level[1] + 1)
            depth = len(self.stack) - 1
            self.counts = {d: c for d, c in self.counts.items() if d < depth}
            self.counts[depth] = (level[0], level[1])
            self.item = [self.list_index, depth, marker_text(level[0], level[1]), []]
            self.items.append(self.item)

    def handle_endtag(self, tag):
        if tag in ("ol", "ul") and self.stack:
            self.stack.pop()
            self.item = None
            if not self.stack:
                self.text_between = False

    def handle_data(self, data):
        if self.item is not None:
            self.item[3].append(data)
        elif not self.stack and data.strip():
            self.text_between = True


def read_lists(text):
    parser = Lists()
    parser.feed(text)
    return [(i, level, marker, " ".join("".join(parts).split())) for i, level, marker, parts in parser.items]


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
