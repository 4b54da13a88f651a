#!/usr/bin/env python3
"""Measures how many text runs of "tideconv rtf" and "tideconv html" are written in a face of the
PDF font's own class (serif, sans serif, monospaced).

usage: tools/face-class-share.py [--build DIR] [--jobs N] [--quiet] PATH...
       tools/face-class-share.py --outputs RTFDIR HTMLDIR [--quiet] PATH...

PATHs are PDFs or folders searched for PDFs. The PDF font's class comes from its name (the
families this script lists), else from MuPDF ("mutool draw -F stext.json") where it calls the
line's font sans serif or monospaced (its serif is only a default): fonts neither tells are not
counted. It is taken for every word of the page; a run of
the RTF (text between font changes) or of the HTML (text under one font class) counts for the
class most of its words have in the PDF, and agrees when the face it names is of that class.
The written face's class is read from its name (Courier, ...Mono: monospaced; Times, ...Serif,
...Roman and the serif families: serif; the rest sans serif). Runs whose words the PDF does not
show, and symbol faces, are not counted. With --outputs the converted files are taken from the
two folders, named as the md5 of the PDF's path (first 10 hex digits) plus .rtf/.html. Prints
per file the runs counted and the share that agree in RTF and HTML, then the totals.
"""
import argparse
import collections
import hashlib
import html.parser
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pdf_inputs import pdf_files

HERE = os.path.dirname(os.path.abspath(__file__))
WORD = re.compile(r"\w{2,}", re.UNICODE)
SERIF_WORDS = ("serif", "times", "roman", "georgia", "palatino", "garamond", "bookman", "century", "cambria",
               "antiqua", "schoolbook", "termes", "pagella", "schola", "bonum", "p052", "c059", "caladea",
               "charter", "utopia", "baskerville", "minion")
SYMBOL_WORDS = ("symbol", "wingdings", "dingbat", "d050000l")


def written_class(face):
    f = face.lower()
    if any(w in f for w in SYMBOL_WORDS):
        return None
    if "mono" in f or "courier" in f or "typewriter" in f or "consol" in f:
        return "monospace"
    if "sans" not in f and any(w in f for w in SERIF_WORDS):
        return "serif"
    return "sans-serif"


NAME_CLASSES = (
    ("monospace", ("mono", "courier", "typewriter", "consol", "cmtt", "cmsltt", "sftt", "ectt", "txtt", "inconsolata",
                   "sourcecode", "cursor", "menlo", "fixed")),
    ("sans-serif", ("sans", "helvetica", "arial", "verdana", "tahoma", "calibri", "cmss", "sfss", "heros",
                    "adventor", "nimbussan", "futura", "frutiger", "univers", "gillsans", "myriad", "optima",
                    "lato", "roboto", "opensans", "segoe", "lucidagrande", "biolinum", "avantgarde")),
    ("serif", ("serif", "roman", "times", "termes", "pagella", "schola", "bonum", "palatino", "palladio", "georgia",
               "garamond", "baskerville", "bookman", "century", "charter", "utopia", "minion", "caslon", "cambria",
               "cmr", "cmti", "cmbx", "cmsl", "cmmi", "cmcsc", "sfrm", "sfti", "sfbx", "ecrm", "nimbusrom",
               "libertinus", "libertine", "oldstandard", "stix", "gentium", "charis", "andika", "didot", "bodoni",
               "antiqua", "p052", "c059", "lmroman", "newcm", "kpfonts", "fourier", "erewhon", "heuristica")),
)


def name_class(name):
    """The class a PDF font's name tells, or None."""
    n = name.split("+", 1)[-1].lower().replace("-", "").replace(" ", "")
    if n.startswith("monotype"):
        return None
    for cls, words in NAME_CLASSES:
        if any(w in n for w in words):
            if cls == "serif" and "sans" in n:
                continue
            return cls
    return None


def pdf_word_classes(pdf):
    """Per page, each word's count by the class of the fonts showing it."""
    try:
        out = subprocess.run(["mutool", "draw", "-F", "stext.json", "-o", "-", pdf], capture_output=True,
                             timeout=600).stdout
        data = json.loads(out.decode("utf-8", "replace"))
    except (subprocess.TimeoutExpired, ValueError):
        return []
    pages = []
    for page in data.get("pages", []):
        words = collections.defaultdict(collections.Counter)
        for block in page.get("blocks", []):
            for line in block.get("lines", []):
                font = line.get("font", {})
                name = font.get("name", "")
                if any(w in name.lower() for w in SYMBOL_WORDS):
                    continue
                # MuPDF calls a font serif when nothing tells otherwise: its name decides first,
                # and MuPDF only where it found sans serif or monospaced.
                family = name_class(name)
                if family is None and font.get("family") in ("sans-serif", "monospace"):
                    family = font.get("family")
                if family is None:
                    continue
                for w in WORD.findall(line.get("text", "")):
                    words[w.lower()][family] += 1
        pages.append(words)
    return pages


def rtf_runs(data):
    faces = dict(re.findall(r"\{\\f(\d+)\\f[a-z]+(?:\\fcharset\d+)? ([^;{}]*);\}", data[:300000]))
    body_at = data.find("\\jexpand")
    data = data[body_at if body_at >= 0 else 0:]
    runs = []
    stack = []
    font, text = None, []
    skipped = False
    i, n = 0, len(data)
    token = re.compile(r"\\([a-zA-Z]+)(-?\d+)? ?|\\'[0-9a-fA-F]{2}|\\[\\{}*~_-]|[{}]|[^\\{}]+")

    page = 0

    def flush():
        if font is not None and text:
            runs.append((faces.get(font, ""), "".join(text), page))
        text.clear()

    first = False
    for m in token.finditer(data):
        t = m.group(0)
        if t == "{":
            stack.append((font, skipped))
            first = True
            continue
        if t == "}":
            if stack:
                f, s = stack.pop()
                if f != font:
                    flush()
                font, skipped = f, s
            continue
        if t == "\\*":
            if first:
                skipped = True
            continue
        if m.group(1):
            word = m.group(1)
            if first and word in ("fldinst", "bkmkstart", "bkmkend", "sp", "pict", "listtext", "info"):
                skipped = True
            first = False
            if word == "sbkpage":
                flush()
                page += 1
            if word == "f" and m.group(2) is not None and m.group(2) != font:
                flush()
                font = m.group(2)
            continue
        first = False
        if not skipped and not t.startswith("\\"):
            text.append(t)
    flush()
    return runs


class HtmlRuns(html.parser.HTMLParser):
    def __init__(self, faces):
        super().__init__(convert_charrefs=True)
        self.faces = faces
        self.stack = []
        self.runs = []
        self.skip = 0
        self.page = -1

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style", "title"):
            self.skip += 1
        if tag in ("br", "img", "input", "meta", "link"):
            return
        if (dict(attrs).get("id") or "").startswith("page_"):
            self.page += 1
        face = self.stack[-1] if self.stack else ""
        for c in (dict(attrs).get("class") or "").split():
            if c in self.faces:
                face = self.faces[c]
        self.stack.append(face)

    def handle_endtag(self, tag):
        if tag in ("script", "style", "title"):
            self.skip = max(0, self.skip - 1)
        if tag in ("br", "img", "input", "meta", "link"):
            return
        if self.stack:
            self.stack.pop()

    def handle_data(self, data):
        if not self.skip and self.stack and data.strip():
            self.runs.append((self.stack[-1], data, max(self.page, 0)))


def html_runs(data):
    faces = {}
    for cls, body in re.findall(r"\.(ft\d+)\{([^}]*)\}", data):
        m = re.search(r"font:[^;]*'([^']*)'", body)
        if m:
            faces[cls] = m.group(1)
    parser = HtmlRuns(faces)
    parser.feed(data)
    return parser.runs


def score(runs, pages):
    counted = agreed = 0
    for face, text, page in runs:
        wc = written_class(face)
        if wc is None or page >= len(pages):
            continue
        votes = collections.Counter()
        for w in WORD.findall(text):
            votes.update(pages[page].get(w.lower(), {}))
        if not votes:
            continue
        counted += 1
        agreed += votes.most_common(1)[0][0] == wc
    return counted, agreed


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--outputs", nargs=2, metavar=("RTFDIR", "HTMLDIR"))
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("paths", nargs="+")
    args = ap.parse_args()
    pdfs = pdf_files(args.paths)
    tideconv = os.path.join(args.build, "engine", "api", "tideconv", "tideconv")

    def run(pdf):
        words = pdf_word_classes(pdf)
        with tempfile.TemporaryDirectory() as folder:
            if args.outputs:
                stem = hashlib.md5((pdf + "\n").encode()).hexdigest()[:10]
                paths = {"rtf": os.path.join(args.outputs[0], stem + ".rtf"),
                         "html": os.path.join(args.outputs[1], stem + ".html")}
            else:
                paths = {}
                for kind in ("rtf", "html"):
                    paths[kind] = os.path.join(folder, "out." + kind)
                    try:
                        subprocess.run([tideconv, kind, pdf, paths[kind]], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, timeout=300)
                    except subprocess.TimeoutExpired:
                        pass
            result = {}
            for kind, parse in (("rtf", rtf_runs), ("html", html_runs)):
                try:
                    with open(paths[kind], "rb") as f:
                        data = f.read().decode("latin-1" if kind == "rtf" else "utf-8", "replace")
                except OSError:
                    result[kind] = (0, 0)
                    continue
                result[kind] = score(parse(data), words)
        return pdf, result

    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(run, pdfs))
    totals = {"rtf": [0, 0], "html": [0, 0]}
    for pdf, res in results:
        cells = []
        for kind in ("rtf", "html"):
            c, a = res[kind]
            totals[kind][0] += c
            totals[kind][1] += a
            cells.append("%s %5d runs %s" % (kind, c, "%.3f" % (a / c) if c else "  -  "))
        if not args.quiet:
            print("%-60s %s" % (os.path.basename(pdf)[:60], "  ".join(cells)))
    for kind in ("rtf", "html"):
        c, a = totals[kind]
        print("total %s: %d runs, %.3f of the PDF font's class" % (kind, c, a / c if c else 0))


if __name__ == "__main__":
    sys.exit(main())
