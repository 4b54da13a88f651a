#!/usr/bin/env python3
"""Counts the letters of each Unicode block in "tideconv rtf" and "tideconv html" beside
"tideconv text", so that a script the writers drop shows as a block below the text export's count.

usage: tools/script-letters.py [--build DIR] [--jobs N] [--all] PATH...
       tools/script-letters.py --outputs TEXTDIR RTFDIR HTMLDIR [--all]

PATHs are PDFs or folders searched for PDFs; each is converted three ways by the build's tideconv.
With --outputs the converted files are taken from the three folders instead, matched by name
without extension. Letters are the characters of the Unicode categories L*; the Latin ligatures
U+FB00-U+FB06 count as their letters (a writer may write either). RTF text is read from its
characters, \\uN (surrogate pairs joined) and \\'xx escapes (code page 1252), leaving out the
font, colour, list and style tables, the document info, pictures, field instructions, bookmarks
and shape properties; HTML text is the document's text outside tags, scripts, styles and the
title, entities decoded. Prints, per file, every block whose RTF or HTML count is below 99 % of
the text export's (all blocks with --all), then the totals of every block and the share of
blocks at 99 % or more.
"""
import argparse
import bisect
import html as htmlmod
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
from concurrent.futures import ThreadPoolExecutor
from pdf_inputs import pdf_files

HERE = os.path.dirname(os.path.abspath(__file__))
BLOCKS_FILE = "/usr/share/unicode/Blocks.txt"


def load_blocks():
    starts, ends, names = [], [], []
    try:
        with open(BLOCKS_FILE, encoding="utf-8") as f:
            for line in f:
                m = re.match(r"([0-9A-F]+)\.\.([0-9A-F]+); (.+)", line.strip())
                if m:
                    starts.append(int(m.group(1), 16))
                    ends.append(int(m.group(2), 16))
                    names.append(m.group(3))
    except OSError:
        pass
    return starts, ends, names


STARTS, ENDS, NAMES = load_blocks()


def block_of(c):
    o = ord(c)
    i = bisect.bisect_right(STARTS, o) - 1
    if i >= 0 and o <= ENDS[i]:
        return NAMES[i]
    # Without the block list: the script word of the character's name.
    name = unicodedata.name(c, "")
    return name.split(" ")[0] if name else "unknown"


def count_letters(text):
    counts = {}
    for c in text:
        if 0xFB00 <= ord(c) <= 0xFB06:
            for l in unicodedata.normalize("NFKC", c):
                counts[block_of(l)] = counts.get(block_of(l), 0) + 1
            continue
        if unicodedata.category(c).startswith("L"):
            b = block_of(c)
            counts[b] = counts.get(b, 0) + 1
    return counts


SKIPPED = {"fonttbl", "colortbl", "stylesheet", "listtable", "listoverridetable", "info", "pict", "object",
           "fldinst", "bkmkstart", "bkmkend", "sp", "sn", "sv", "listtext", "pntext", "themedata",
           "datastore", "xmlnstbl", "rsidtbl", "generator", "latentstyles", "objdata", "nonshppict"}


# A symbol font's letters are Greek, as a reader shows them.
SYMBOL_LETTERS = dict(zip(range(0x41, 0x5B), "\u0391\u0392\u03a7\u0394\u0395\u03a6\u0393\u0397\u0399\u03d1"
                          "\u039a\u039b\u039c\u039d\u039f\u03a0\u0398\u03a1\u03a3\u03a4\u03a5\u03c2\u03a9"
                          "\u039e\u03a8\u0396"))
SYMBOL_LETTERS.update(zip(range(0x61, 0x7B), "\u03b1\u03b2\u03c7\u03b4\u03b5\u03c6\u03b3\u03b7\u03b9\u03d5"
                          "\u03ba\u03bb\u03bc\u03bd\u03bf\u03c0\u03b8\u03c1\u03c3\u03c4\u03c5\u03d6\u03c9"
                          "\u03be\u03c8\u03b6"))
SYMBOL_LETTERS.update({0xA1: "\u03d2", 0xC0: "\u2135", 0xC1: "\u2111", 0xC2: "\u211c", 0xC3: "\u2118"})
CHARSET_CODEPAGES = {0: "cp1252", 1: "cp1252", 2: "symbol", 128: "cp932", 129: "cp949", 134: "gbk", 136: "cp950",
                     161: "cp1253", 162: "cp1254", 163: "cp1258", 177: "cp1255", 178: "cp1256", 186: "cp1257",
                     204: "cp1251", 222: "cp874", 238: "cp1250"}


def rtf_text(data):
    out = []
    codepages = {int(f): CHARSET_CODEPAGES.get(int(c), "cp1252")
                 for f, c in re.findall(r"\\f(\d+)[^;{}]*?\\fcharset(\d+)", data[:200000])}
    stack = []  # (skipped, uc, codepage)
    skipped, uc = False, 1
    codepage = "cp1252"
    pending_bytes = b""
    pending_high = None
    i, n = 0, len(data)
    first_in_group = False
    skip_fallback = 0
    while i < n:
        ch = data[i]
        if ch == "{":
            stack.append((skipped, uc, codepage))
            first_in_group = True
            i += 1
            continue
        if ch == "}":
            if stack:
                skipped, uc, codepage = stack.pop()
            first_in_group = False
            i += 1
            continue
        if ch == "\\":
            if i + 1 < n and data[i + 1] in "\\{}":
                if skip_fallback:
                    skip_fallback -= 1
                elif not skipped:
                    out.append(data[i + 1])
                i += 2
                first_in_group = False
                continue
            if i + 1 < n and data[i + 1] == "'":
                if skip_fallback:
                    skip_fallback -= 1
                elif not skipped:
                    try:
                        byte = bytes([int(data[i + 2:i + 4], 16)])
                        if codepage == "symbol":
                            out.append(SYMBOL_LETTERS.get(byte[0], " "))
                            i += 4
                            first_in_group = False
                            continue
                        # A double-byte code page's lead byte waits for its trail byte.
                        pending_bytes += byte
                        try:
                            out.append(pending_bytes.decode(codepage))
                            pending_bytes = b""
                        except UnicodeDecodeError:
                            if len(pending_bytes) > 1 or codepage not in ("cp932", "cp949", "gbk", "cp950"):
                                out.append(pending_bytes.decode(codepage, "replace"))
                                pending_bytes = b""
                    except ValueError:
                        pass
                i += 4
                first_in_group = False
                continue
            if i + 1 < n and data[i + 1] == "*":
                if first_in_group:
                    skipped = True
                i += 2
                continue
            m = re.compile(r"\\([a-zA-Z]+)(-?\d+)? ?").match(data, i)
            if not m:
                i += 2
                continue
            word, num = m.group(1), m.group(2)
            i = m.end()
            if first_in_group and word in SKIPPED:
                skipped = True
            first_in_group = False
            if word == "f" and num is not None:
                codepage = codepages.get(int(num), "cp1252")
            elif word == "uc" and num is not None:
                uc = int(num)
            elif word == "u" and num is not None:
                v = int(num)
                if v < 0:
                    v += 65536
                if not skipped:
                    if 0xD800 <= v < 0xDC00:
                        pending_high = v
                    elif 0xDC00 <= v < 0xE000 and pending_high is not None:
                        out.append(chr(0x10000 + ((pending_high - 0xD800) << 10) + (v - 0xDC00)))
                        pending_high = None
                    else:
                        out.append(chr(v))
                skip_fallback = uc
            elif word in ("par", "line", "tab", "cell", "row"):
                if not skipped:
                    out.append(" ")
            continue
        if ch in "\r\n":
            i += 1
            continue
        if skip_fallback:
            skip_fallback -= 1
        elif not skipped:
            out.append(SYMBOL_LETTERS.get(ord(ch), ch) if codepage == "symbol" else ch)
        first_in_group = False
        i += 1
    return "".join(out)


def html_text(data):
    data = re.sub(r"(?is)<(script|style|title)\b.*?</\1\s*>", " ", data)
    data = re.sub(r"(?s)<!--.*?-->", " ", data)
    data = re.sub(r"(?s)<[^>]*>", " ", data)
    return htmlmod.unescape(data)


def read(path, kind):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError:
        return None
    if kind == "rtf":
        return rtf_text(raw.decode("latin-1"))
    text = raw.decode("utf-8", "replace")
    return html_text(text) if kind == "html" else text


def convert(tideconv, pdf, folder):
    stem = os.path.join(folder, "out")
    paths = {}
    for kind, ext in (("text", "txt"), ("rtf", "rtf"), ("html", "html")):
        target = "%s.%s" % (stem, ext)
        try:
            subprocess.run([tideconv, kind, pdf, target], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=300)
        except subprocess.TimeoutExpired:
            pass
        paths[kind] = target
    return paths


def measure(paths):
    text = read(paths["text"], "text")
    if text is None:
        return None
    result = {"text": count_letters(text)}
    for kind in ("rtf", "html"):
        got = read(paths[kind], kind)
        result[kind] = count_letters(got) if got is not None else None
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--outputs", nargs=3, metavar=("TEXTDIR", "RTFDIR", "HTMLDIR"))
    ap.add_argument("paths", nargs="*")
    args = ap.parse_args()

    jobs = []  # (name, paths or pdf)
    if args.outputs:
        tdir, rdir, hdir = args.outputs
        def by_stem(d):
            return {os.path.splitext(f)[0]: os.path.join(d, f) for f in os.listdir(d) if not os.path.isdir(os.path.join(d, f))}
        t, r, h = by_stem(tdir), by_stem(rdir), by_stem(hdir)
        for stem in sorted(t):
            if t[stem].endswith(".txt") and stem in r and stem in h:
                jobs.append((stem, {"text": t[stem], "rtf": r[stem], "html": h[stem]}))
    else:
        tideconv = os.path.join(args.build, "engine", "api", "tideconv", "tideconv")
        jobs = [(p, p) for p in pdf_files(args.paths)]

    def run(job):
        name, what = job
        if isinstance(what, dict):
            return name, measure(what)
        with tempfile.TemporaryDirectory() as folder:
            return name, measure(convert(tideconv, what, folder))

    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(run, jobs))

    totals = {"text": {}, "rtf": {}, "html": {}}
    missing = {"rtf": 0, "html": 0}
    short_files = 0
    for name, res in results:
        if res is None:
            continue
        lines = []
        for block, count in sorted(res["text"].items()):
            cells = []
            short = False
            for kind in ("rtf", "html"):
                got = res[kind].get(block, 0) if res[kind] is not None else 0
                cells.append("%s %d (%.3f)" % (kind, got, got / count))
                short = short or got < 0.99 * count
            if short or args.all:
                lines.append("  %-40s text %6d  %s" % (block, count, "  ".join(cells)))
        for kind in ("text", "rtf", "html"):
            if res[kind] is None:
                missing[kind] += 1
                continue
            for block, count in res[kind].items():
                totals[kind][block] = totals[kind].get(block, 0) + count
        if any("(0." in l for l in lines):
            short_files += 1
        if lines:
            print(os.path.basename(name) if not args.outputs else name)
            print("\n".join(lines))
    print("\nTotals (letters per block, over %d files; RTF missing %d, HTML missing %d)" %
          (len(results), missing["rtf"], missing["html"]))
    good = {"rtf": 0, "html": 0}
    blocks = sorted(totals["text"], key=lambda b: -totals["text"][b])
    for block in blocks:
        count = totals["text"][block]
        r, h = totals["rtf"].get(block, 0), totals["html"].get(block, 0)
        good["rtf"] += r >= 0.99 * count
        good["html"] += h >= 0.99 * count
        print("  %-40s text %8d  rtf %8d (%.3f)  html %8d (%.3f)" % (block, count, r, r / count, h, h / count))
    print("blocks at 0.99 or more: rtf %d/%d, html %d/%d; files with a block under 0.99: %d" %
          (good["rtf"], len(blocks), good["html"], len(blocks), short_files))


if __name__ == "__main__":
    sys.exit(main())
