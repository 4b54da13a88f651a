#!/usr/bin/env python3
"""How far our extracted text agrees with poppler's pdftotext, character by character.

usage: text-agreement.py PROBE|TIDECONV [--min RATIO] [--quiet] [--no-leaders | --with-leaders]
                         [--joined-hyphens] [--jobs N]
                         [--summary]
                         PDF_OR_FOLDER...

For every page of every PDF given (folders are searched for *.pdf), the non-space characters
of `PROBE text FILE` (or, given tideconv, of the file `tideconv text FILE OUT` writes; glprobe
gives gleanhtml's text) and of `pdftotext FILE -` are compared as multisets, page by page, after
NFKC normalisation (so a ligature glyph counts as its letters on both sides), without the
marks of writing direction pdftotext adds around right-to-left lines. A page's agreement
is the characters both have divided by the larger of the two counts; the file and overall
figures add those counts up over pages. Prints one line per file and an overall line; exits 1
when --min is given and the overall figure is below it.

--no-leaders takes dot leaders (runs of four or more dots, middle dots or ellipses, spaced or
not) out of both sides first: the corpus truth leaves them out too, and an extractor that drops
them loses no words. It is on by default for glprobe: gleanhtml leaves dot leaders out of its
text by design, so counting them would score a decision as lost text; --with-leaders counts them.

--joined-hyphens takes a hyphen that ends a word at the end of a line of our text out of it when a further line of
the page follows: pdftotext joins a word broken at a line end and drops its hyphen (a line of
its text never ends in one), so without this every such hyphen the page shows counts as ours alone.
A hyphen that ends a table cell (before a tab in our text) counts as one at a line end: pdftotext
reads each cell's lines as lines of their own, and drops that hyphen too.

--summary adds the share of files at 0.99 or better, the files below 0.9, and the files whose
text holds U+FFFD (the replacement character) where pdftotext's has none. --jobs runs that many
files at once (1 unless given).

TeX's math symbol fonts (CMSY and its kin) name their angle brackets `angbracketleft` and
`angbracketright` at the codes of `h` and `i`: names pdftotext does not know, so it reads the
codes as those letters. On a page where our text has an angle bracket that pdftotext's lacks and
pdftotext's has an `h` or `i` that ours lacks, each such pair counts as agreeing.

Files that need a password get the user password the corpus README lists. Files neither tool
can open are skipped; files only pdftotext can open count as fully missed.
"""
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

from pdf_inputs import pdf_files

PASSWORDS = {
    "enc-rc4-40.pdf": "rc4-40-user",
    "enc-rc4-128.pdf": "rc4-128-user",
    "enc-aes-128.pdf": "aes-128-user",
}
# AES-256 (not supported by the reader) and the deliberately damaged file are left out.
SKIPPED = {
    "enc-aes-256.pdf", "enc-aes-256-r5.pdf", "enc-aes-256-utf8.pdf", "enc-owner-only-aes-256.pdf",
    "broken-xref.pdf",
}


def pages(text):
    parts = text.split("\f")
    if parts and parts[-1].strip() == "":
        parts.pop()
    return parts


LEADERS = re.compile(r"(?:[.\u00b7\u2026\u2025\u22ef][ \t\u00a0]*){4,}")
no_leaders = False


# Marks of writing direction that pdftotext puts around right-to-left lines: no page shows them.
BIDI_CONTROLS = set("\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069")


# A hyphen that ends a line, or a table cell (before a tab), when a further line follows: pdftotext
# reads a cell as lines of its own.
LINE_END_HYPHEN = re.compile(r"(?<=[^\W\d_])-(?:[ ]*(?=\t[^\n]*\n[^\n]*\S)|[ \t]*\n(?=[^\n]*\S))")
joined_hyphens = False


def join_hyphens(page):
    """Our page without the hyphens that end a line or a cell followed by another line of text."""
    return LINE_END_HYPHEN.sub(lambda m: "\n" if "\n" in m.group(0) else "", page)


def chars(page):
    page = unicodedata.normalize("NFKC", page)
    if no_leaders:
        page = LEADERS.sub(" ", page)
    return collections.Counter(c for c in page
                               if not c.isspace() and unicodedata.category(c) != "Cc" and c not in BIDI_CONTROLS)


# Angle brackets (after NFKC) and the letters pdftotext reads at their codes in TeX's symbol fonts.
ANGLE_BRACKET_CODES = (("\u3008", "h"), ("\u3009", "i"), ("\u27e8", "h"), ("\u27e9", "i"))


def pair_angle_brackets(ref, ours):
    """`ours` with each angle bracket that only it has, set against an `h` or `i` that only `ref` has, read as that letter."""
    for bracket, letter in ANGLE_BRACKET_CODES:
        n = min(ours[bracket] - ref[bracket], ref[letter] - ours[letter])
        if n > 0:
            ours[bracket] -= n
            ours[letter] += n
    return ours


def run(cmd):
    try:
        out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600)
    except subprocess.TimeoutExpired:
        return None
    if out.returncode != 0:
        return None
    return out.stdout.decode("utf-8", errors="replace")


def run_to_file(cmd, out):
    """`cmd` writing its text to the file `out`: that text, or None when it fails."""
    if run(cmd) is None:
        return None
    try:
        with open(out, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return None


def compare(probe, path):
    password = PASSWORDS.get(os.path.basename(path))
    ref_cmd = ["pdftotext"] + (["-upw", password] if password else []) + [path, "-"]
    ref = run(ref_cmd)
    if ref is None:
        return None
    if os.path.basename(probe).startswith("tideconv"):
        # The text conversion itself, which writes its text to a file.
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "out.txt")
            ours = run_to_file([probe, "text", path, out] + (["--password", password] if password else []), out)
    else:
        ours = run([probe, "text", path] + (["--password", password] if password else []))
    ours_pages = pages(ours) if ours is not None else []
    ref_pages = pages(ref)
    matched = larger = ref_total = ours_total = 0
    for i, ref_page in enumerate(ref_pages):
        a = chars(ref_page)
        ours_page = ours_pages[i] if i < len(ours_pages) else ""
        b = pair_angle_brackets(a, chars(join_hyphens(ours_page) if joined_hyphens else ours_page))
        both = sum((a & b).values())
        na, nb = sum(a.values()), sum(b.values())
        matched += both
        larger += max(na, nb)
        ref_total += na
        ours_total += nb
    replaced = ours is not None and "\ufffd" in ours and "\ufffd" not in ref
    return matched, larger, ref_total, ours_total, ours is None, replaced


def collect(args):
    seen, result = set(), []
    for f in pdf_files(args):
        real = os.path.realpath(f)
        if real in seen or os.path.basename(f) in SKIPPED:
            continue
        seen.add(real)
        result.append(f)
    return result


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    probe, rest = argv[1], argv[2:]
    minimum, quiet, summary, jobs, inputs = None, False, False, 1, []
    leaders = not os.path.basename(probe).startswith("glprobe")
    i = 0
    while i < len(rest):
        if rest[i] == "--min":
            minimum = float(rest[i + 1])
            i += 2
            continue
        if rest[i] == "--jobs":
            jobs = max(1, int(rest[i + 1]))
            i += 2
            continue
        if rest[i] == "--summary":
            summary = True
        elif rest[i] == "--quiet":
            quiet = True
        elif rest[i] == "--joined-hyphens":
            global joined_hyphens
            joined_hyphens = True
        elif rest[i] == "--no-leaders":
            leaders = False
        elif rest[i] == "--with-leaders":
            leaders = True
        else:
            inputs.append(rest[i])
        i += 1
    global no_leaders
    no_leaders = not leaders
    total_matched = total_larger = 0
    files = good = 0
    low, replaced_in = [], []
    paths = collect(inputs)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda path: compare(probe, path), paths)
        for path, result in zip(paths, results):
            if result is None:
                continue
            matched, larger, ref_total, ours_total, failed, replaced = result
            if replaced:
                replaced_in.append(path)
            if larger == 0:
                continue
            total_matched += matched
            total_larger += larger
            ratio = matched / larger
            files += 1
            good += ratio >= 0.99
            if ratio < 0.9:
                low.append((ratio, path))
            if not quiet or matched < larger:
                note = "  (probe failed)" if failed else ""
                print(f"{ratio:8.4f}  ref {ref_total:7d}  ours {ours_total:7d}  {path}{note}", flush=True)
    overall = total_matched / total_larger if total_larger else 1.0
    if summary:
        share = good / files if files else 1.0
        print(f"{share:8.4f}  of {files} files agree at 0.99 or better")
        for ratio, path in sorted(low):
            print(f"{ratio:8.4f}  below 0.9: {path}")
        for path in replaced_in:
            print(f"  U+FFFD where pdftotext has none: {path}")
    print(f"{overall:8.4f}  overall, {total_matched} of {total_larger} characters agree")
    if minimum is not None and overall < minimum:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
