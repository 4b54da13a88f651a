#!/usr/bin/env python3
"""Whether LibreOffice lays out the RTF of "tideconv rtf" on the PDF's pages, and what a reader
sees in it beyond the words.

usage: tools/rtf-pages-check.py [--build DIR | --tideconv EXE] [--jobs N] [--pages] [--keep DIR]
                                [--min F1] [--static] [FILE.pdf[:PASSWORD] | DIR ...]

Each PDF is converted to RTF. The RTF itself is read for what breaks a reader (static checks):
groups left open at its end (or closed before it), table cells with a backward edge (a "\\cellx"
not right of the row's previous one, or a negative "\\clwWidth"), and runs of text written too
small to read: below 70 % of the smallest text size of their PDF page (less a quarter point for
the rounding to half points), or below 5 points where
that page's smallest text is larger (the sizes of the PDF's pages from "mutool draw -F stext").
Unless --static, the RTF is then saved as PDF by LibreOffice (a profile of its own per job), and
page N of that PDF is set beside page N of the source: the bag-of-words F1 of their
"pdftotext" texts, and the F1 of the whole documents' texts, each read in reading order, in
content order and by "mutool", the best kept (see READINGS). Words are read alike on
both sides across a hyphen (a word hyphenated at a line's end is one word wherever LibreOffice
breaks the line) and without accents (TeX's accents stand apart), and LibreOffice's angle
brackets are paired with the letters pdftotext reads for TeX's (see paired_words). A copy named .doc is opened
by LibreOffice too (saved as text): it must read as a document, not as RTF source. The letters
LibreOffice shows, per Unicode block, are set against those of "tideconv text" (the smallest share
of a block that holds at least 20 letters in the text export): per block the more of that text's
and of its PDF's (the text export leaves out frames and bullets), with the word-art text added.

One line per file: the PDF's pages, LibreOffice's pages, whether the RTF opens as .rtf and as
.doc, groups left open, the pages whose F1 is below --min (0.98), the lowest page F1 and its page,
the whole-document F1, runs too small, cells with a backward edge, and the lowest block share with
its block. --pages also prints every page below --min. A file that tideconv refuses is named with
its exit status. A directory is searched for *.pdf; a file seen already (same bytes) is taken once.
The corpus's encrypted files get their user passwords. The totals end the table.
"""
import argparse
import collections
import concurrent.futures
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

from pdftotext_reading import CLOSING_ANGLES, HYPHEN, OPENING_ANGLES, bracket_reads

PASSWORDS = {
    "enc-rc4-40.pdf": "rc4-40-user",
    "enc-rc4-128.pdf": "rc4-128-user",
    "enc-aes-128.pdf": "aes-128-user",
    "enc-aes-256.pdf": "aes-256-user",
    "enc-aes-256-r5.pdf": "aes-256-r5-user",
    "enc-aes-256-utf8.pdf": "pässwörd",
}

# Groups whose text no reader shows.
HIDDEN = {b"fonttbl", b"colortbl", b"stylesheet", b"listtable", b"listoverridetable", b"info", b"pict",
          b"sp", b"fldinst", b"shprslt", b"nonshppict", b"bkmkstart", b"bkmkend", b"object", b"datafield",
          b"themedata", b"xmlnstbl", b"generator", b"footnote"}
# Destinations after "\*" whose text is shown all the same.
SHOWN = {b"shpinst", b"shppict"}
TOKEN = re.compile(rb"\\([a-zA-Z]+)(-?\d+)? ?|\\'[0-9a-fA-F]{2}|\\[^a-zA-Z]|[{}]|[^\\{}]+")


# TeX sets an accented letter as the letter and an accent glyph of its own, which pdftotext reads as
# a spacing accent that parts the word ("mu\u00a8nchen" for the "m\u00fcnchen" the page shows). Both
# sides read Latin, Greek and Cyrillic letters without their accents.
ACCENTS = re.compile("[\u00a8\u00af\u00b4\u00b8\u02c6\u02c7\u02d8-\u02dd]")
ANGLES = re.compile("[\u27e8\u27e9\u2329\u232a\u3008\u3009]")


def words(text):
    text = unicodedata.normalize("NFD", ACCENTS.sub("", HYPHEN.sub("", text.casefold())))
    kept, base = [], ""
    for c in text:
        if unicodedata.category(c) != "Mn":
            base = c
        elif base < "\u0530":  # the accents of Latin, Greek and Cyrillic letters; other scripts' marks stay
            continue
        kept.append(c)
    text = "".join(kept)
    return collections.Counter(re.findall(r"\w+", text))


def paired_words(source, laid):
    """The words of a source text and of LibreOffice's text of it. TeX's math symbol fonts hold
    their angle brackets at the codes of "h" and "i" under names pdftotext does not know, so it
    reads the source's brackets as those letters ("<args>" gives "hargsi", or "h args i") while
    LibreOffice's text has the brackets themselves. Where the source's text holds no angle bracket,
    a source word that the laid out text lacks is paired with a bracket of that text: a lone "h"
    or "i", or a word that the laid out text holds without its leading "h" or trailing "i"."""
    a, b = words(source), words(laid)
    if ANGLES.search(source):
        return a, b
    opening = len(OPENING_ANGLES.findall(laid))
    closing = len(CLOSING_ANGLES.findall(laid))
    if not opening and not closing:
        return a, b
    bracket_reads(a, b, opening, closing)
    return +a, b


def f1(a, b):
    if not a and not b:
        return 1.0
    common = sum((a & b).values())
    if common == 0:
        return 0.0
    p = common / sum(b.values())
    r = common / sum(a.values())
    return 2 * p * r / (p + r)


def page_count(pdf, password=None):
    args = ["pdfinfo"] + (["-upw", password] if password else []) + [str(pdf)]
    out = subprocess.run(args, capture_output=True, text=True).stdout
    m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(m.group(1)) if m else 0


# pdftotext reads a page in two ways. In reading order it judges a line's word breaks from the
# line's own gaps: a row of single glyphs set evenly apart reads as one word, so the same row reads as
# one word where LibreOffice sets it with narrow spaces and as single glyphs where TeX set it with wide
# gaps, or the other way round. In content order ("-raw") it breaks a word at every gap, but joins
# what the next item of the content draws just beside it (two cells of a row). Both sides are read
# alike in each way, and a page is scored in the way that reads them most alike: a fault of the RTF
# (text lost, moved, glued or split) shows in every way. pdftotext breaks text set at a slant into
# pieces of a few letters ("fo", "rty"), in both ways; "mutool draw -F text" reads it whole, so it
# is the third way.
READINGS = ([], ["-raw"], ["mutool"])


def page_texts(pdf, pages, reading, password=None):
    """The texts of the document's pages, one reading."""
    if reading == ["mutool"]:
        args = ["mutool", "draw", "-F", "text", "-o", "-"] + (["-p", password] if password else []) + [str(pdf)]
    else:
        args = ["pdftotext"] + reading + (["-upw", password] if password else []) + [str(pdf), "-"]
    texts = subprocess.run(args, capture_output=True, text=True, errors="replace").stdout.split("\f")
    return (texts + [""] * pages)[:pages]


def pdf_page_sizes(pdf, password=None):
    """Page number -> the smallest size of the page's characters other than blanks, in points."""
    args = ["mutool", "draw", "-q", "-F", "stext", "-o", "-"] + (["-p", password] if password else []) + [str(pdf)]
    sizes = {}
    page, size = 0, None
    try:
        process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except OSError:
        return sizes
    font = re.compile(rb'<font name="[^"]*" size="([0-9.]+)"')
    char = re.compile(rb'<char .* c="(.)')
    for line in process.stdout:
        if line.startswith(b"<page "):
            page += 1
        elif line.startswith(b"<font "):
            m = font.match(line)
            size = float(m.group(1)) if m else None
        elif size and line.startswith(b"<char "):
            m = char.search(line)
            if m and not m.group(1).isspace() and size >= 0.5:
                if size < sizes.get(page, 1e9):
                    sizes[page] = size
    process.wait()
    return sizes


def read_rtf(data):
    """(groups left open or -1 when one closes early, backward cells, [(page, half points)] of the
    text runs): a run is the text of one group at one size."""
    depth = 0
    early = False
    stack = []
    state = {"fs": 24, "hidden": False}
    page = 1
    first_word = True     # the next token is the first of its group
    star = False
    backward = 0
    previous_edge = None
    width = None
    runs = {}
    group_serial = 0
    serial = 0
    for m in TOKEN.finditer(data):
        tok = m.group(0)
        if tok == b"{":
            stack.append((dict(state), serial))
            depth += 1
            group_serial += 1
            serial = group_serial
            first_word, star = True, False
            continue
        if tok == b"}":
            depth -= 1
            if depth < 0:
                early = True
                depth = 0
            if stack:
                state, serial = stack.pop()
            first_word = False
            continue
        word = m.group(1)
        if word is not None and word != b"u":
            if first_word or star:
                if word in HIDDEN or (star and word not in SHOWN):
                    state["hidden"] = True
            first_word, star = False, False
            number = m.group(2)
            if word == b"fs" and number:
                state["fs"] = int(number)
            elif word == b"plain":
                state["fs"] = 24
            elif word == b"sbkpage":
                page += 1
            elif word == b"trowd":
                previous_edge, width = None, None
            elif word == b"clwWidth" and number:
                width = int(number)
            elif word == b"cellx" and number:
                edge = int(number)
                if (width is not None and width < 0) or (previous_edge is not None and edge <= previous_edge
                                                          and (width is None or width > 0)):
                    backward += 1
                previous_edge, width = edge, None
            elif word in (b"bin",):
                state["hidden"] = True
            continue
        if tok == b"\\*":
            star = True
            continue
        first_word = False
        if state["hidden"]:
            continue
        if tok.startswith(b"\\") and not (word == b"u" or tok.startswith(b"\\'") or tok[1:2] in b"{}\\"):
            continue
        if not tok.startswith(b"\\") and not tok.strip():
            continue
        key = (serial, state["fs"])
        if key not in runs:
            runs[key] = page
    return (-1 if early else depth), backward, [(p, fs) for (_, fs), p in runs.items()]


def small_runs(runs, sizes):
    count = 0
    for page, fs in runs:
        smallest = sizes.get(page)
        if smallest is None:
            continue
        # A quarter point for the rounding of both sizes to half points.
        floor = 0.7 * smallest - 0.25
        if smallest > 5:
            floor = max(floor, 5.0)
        if fs / 2 < floor - 0.01:
            count += 1
    return count


BLOCKS = [(0x0000, "Basic Latin"), (0x0080, "Latin-1"), (0x0100, "Latin Extended"), (0x0250, "IPA"),
          (0x0370, "Greek"), (0x0400, "Cyrillic"), (0x0530, "Armenian"), (0x0590, "Hebrew"), (0x0600, "Arabic"),
          (0x0700, "Syriac"), (0x0750, "Arabic Supplement"), (0x0780, "Thaana"), (0x07C0, "NKo"),
          (0x0800, "Samaritan"), (0x08A0, "Arabic Extended-A"), (0x0900, "Devanagari"), (0x0980, "Bengali"),
          (0x0A00, "Gurmukhi"), (0x0A80, "Gujarati"), (0x0B00, "Oriya"), (0x0B80, "Tamil"), (0x0C00, "Telugu"),
          (0x0C80, "Kannada"), (0x0D00, "Malayalam"), (0x0D80, "Sinhala"), (0x0E00, "Thai"), (0x0E80, "Lao"),
          (0x0F00, "Tibetan"), (0x1000, "Myanmar"), (0x10A0, "Georgian"), (0x1100, "Hangul Jamo"),
          (0x1200, "Ethiopic"), (0x13A0, "Cherokee"), (0x1400, "Canadian Syllabics"), (0x1680, "Ogham"),
          (0x1780, "Khmer"), (0x1800, "Mongolian"), (0x1D00, "Phonetic Extensions"),
          (0x1E00, "Latin Extended Additional"), (0x1F00, "Greek Extended"), (0x2000, "Symbols"),
          (0x2D80, "Ethiopic Extended"), (0x2E80, "CJK"), (0xA000, "Yi"), (0xA720, "Latin Extended-D"),
          (0xA800, "Other"), (0xAB00, "Ethiopic Extended-A"), (0xAC00, "Hangul"), (0xD800, "Other"),
          (0xF900, "CJK Compatibility"), (0xFB00, "Presentation Forms"), (0xFB50, "Arabic Presentation Forms"),
          (0xFE00, "Other"), (0xFE70, "Arabic Presentation Forms"), (0xFF00, "Fullwidth"), (0x10000, "Other"),
          (0x1E900, "Adlam"), (0x1E960, "Other")]
STARTS = [b for b, _ in BLOCKS]


def block(c):
    import bisect
    return BLOCKS[bisect.bisect_right(STARTS, ord(c)) - 1][1]


def letters(text):
    # Compatibility forms (ligatures, Arabic presentation forms) count as the letters they
    # stand for: the RTF writes a ligature as its letters.
    count = collections.Counter()
    for c in unicodedata.normalize("NFKC", text):
        if unicodedata.category(c)[0] == "L":
            count[block(c)] += 1
    return count


GTEXT = re.compile(rb"\{\\sp\{\\sn gtextUNICODE\}\{\\sv ((?:[^{}\\]|\\.)*)\}\}")


def drawn_texts(data):
    """The text of the RTF's word-art shapes per page, counted from 1: LibreOffice draws it, yet
    neither its text export nor the text of its PDF (where the letters are outlines) holds it."""
    pages = collections.defaultdict(list)
    page, counted = 1, 0
    for m in GTEXT.finditer(data):
        page += data.count(b"\\sbkpage", counted, m.start())
        counted = m.start()
        out = pages[page]
        skip = 0
        for t in TOKEN.finditer(m.group(1)):
            tok = t.group(0)
            if t.group(1) == b"u" and t.group(2):
                out.append(chr(int(t.group(2)) % 65536))
                skip = 1
            elif tok.startswith(b"\\'"):
                if not skip:
                    out.append(bytes([int(tok[2:], 16)]).decode("cp1252", "replace"))
                skip = 0
            elif tok[:1] == b"\\" and len(tok) == 2 and tok[1:] in b"{}\\":
                out.append(tok[1:].decode())
            elif not tok.startswith(b"\\"):
                text = tok.decode("latin-1")
                out.append(text[skip:])
                skip = 0
        out.append(" ")
    return {n: "".join(parts) for n, parts in pages.items()}


def drawn_text(data):
    return "".join(drawn_texts(data).values())


def shown_letters(export_text, laid_text, drawn):
    """The letters per block that LibreOffice shows. Its text export leaves out the text of
    frames and the labels of bulleted lists, which its PDF holds; its PDF holds some shaped
    scripts as other characters than the export does. Each block takes the larger count, and
    the word-art text is added to both."""
    export, laid = letters(export_text), letters(laid_text)
    found = collections.Counter({name: max(export[name], laid[name]) for name in set(export) | set(laid)})
    found.update(letters(drawn))
    return found


def lowest_block_share(expected, found):
    worst = (1.0, "")
    for name, n in expected.items():
        if n < 20:
            continue
        share = min(found.get(name, 0), n) / n
        if share < worst[0]:
            worst = (share, name)
    return worst


def soffice_convert(profile, target, source, result):
    """LibreOffice's conversion of SOURCE to TARGET, written to RESULT beside it. On a loaded
    machine LibreOffice now and then ends without writing anything for a file it converts on the
    next try: a conversion that left nothing runs once more."""
    for _ in range(2):
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + profile, "--convert-to", target,
                        "--outdir", str(result.parent), str(source)], capture_output=True, timeout=3600)
        if result.exists():
            return


def check(job):
    pdf, password, args, work = job
    name = pdf.stem
    out = pathlib.Path(work) / hashlib.sha1(str(pdf).encode()).hexdigest()[:10]
    out.mkdir(parents=True, exist_ok=True)
    rtf = out / (name + ".rtf")
    conv = [args.tideconv, "rtf", str(pdf), str(rtf), "--quiet"]
    if password:
        conv += ["--password", password]
    try:
        refused = subprocess.run(conv, capture_output=True, timeout=args.timeout).returncode
    except subprocess.TimeoutExpired:
        refused = "timeout"
    result = {"pdf": pdf, "refused": refused if not rtf.exists() else 0}
    result["source_pages"] = page_count(pdf, password)
    if not rtf.exists():
        shutil.rmtree(out, ignore_errors=True)
        return result
    data = rtf.read_bytes()
    open_groups, backward, runs = read_rtf(data)
    result.update(open_groups=open_groups, backward=backward,
                  small=small_runs(runs, pdf_page_sizes(pdf, password)))
    if not args.static:
        profile = "file://" + str(out / "profile")
        laid = out / (name + ".pdf")
        soffice_convert(profile, "pdf", rtf, laid)
        doc = out / "doc" / (name + ".doc")
        doc.parent.mkdir(exist_ok=True)
        shutil.copy(rtf, doc)
        doc_text_path = doc.with_suffix(".txt")
        soffice_convert(profile, "txt:Text", doc, doc_text_path)
        doc_text = doc_text_path.read_text(errors="replace") if doc_text_path.exists() else ""
        result["opens_rtf"] = laid.exists()
        result["opens_doc"] = doc_text_path.exists() and "{\\rtf1" not in doc_text
        lo_pages = page_count(laid) if laid.exists() else 0
        pages = max(result["source_pages"], lo_pages)
        scores = [0.0] * pages
        result["doc_f1"] = 0.0
        laid_text = ""
        # Text at a slant is written as word art, whose letters are outlines in LibreOffice's PDF:
        # a reader sees them on their page all the same.
        art = drawn_texts(data)
        drawn = [art.get(n + 1, "") for n in range(pages)]
        for reading in READINGS:
            source = page_texts(pdf, pages, reading, password)
            laid_out = page_texts(laid, pages, reading) if laid.exists() else [""] * pages
            if laid.exists():
                laid_text = laid_text or "\f".join(laid_out)
            laid_out = [text + " " + art if art else text for text, art in zip(laid_out, drawn)]
            for n in range(pages):
                scores[n] = max(scores[n], f1(*paired_words(source[n], laid_out[n])))
            if laid.exists():
                result["doc_f1"] = max(result["doc_f1"], f1(*paired_words("\f".join(source), "\f".join(laid_out))))
        result["lo_pages"] = lo_pages
        result["scores"] = list(enumerate(scores, 1))
        text = out / (name + ".txt")
        conv = [args.tideconv, "text", str(pdf), str(text), "--quiet"] + (["--password", password] if password else [])
        subprocess.run(conv, capture_output=True, timeout=args.timeout)
        expected = letters(text.read_text(errors="replace")) if text.exists() else collections.Counter()
        result["block"] = lowest_block_share(expected, shown_letters(doc_text, laid_text, drawn_text(data)))
    if not args.keep:
        shutil.rmtree(out, ignore_errors=True)
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--tideconv", help="the tideconv to run (default: the build's)")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--pages", action="store_true")
    ap.add_argument("--keep")
    ap.add_argument("--min", type=float, default=0.98)
    ap.add_argument("--timeout", type=float, default=600, help="seconds a conversion may take")
    ap.add_argument("--static", action="store_true", help="only the checks of the RTF itself, no LibreOffice")
    ap.add_argument("inputs", nargs="*")
    args = ap.parse_args()
    args.tideconv = args.tideconv or str(pathlib.Path(args.build) / "engine/api/tideconv/tideconv")
    if not os.access(args.tideconv, os.X_OK):
        sys.exit(f"build {args.tideconv} first")
    for tool in (("mutool", "pdftotext", "pdfinfo") if args.static else ("soffice", "mutool", "pdftotext", "pdfinfo")):
        if not shutil.which(tool):
            sys.exit(f"needs {tool}")

    files, seen = [], set()
    for entry in args.inputs or [os.environ.get("TIDE_CORPUS_DIR", "../shared/corpus") + "/pdf"]:
        path, _, password = entry.partition(":") if not os.path.exists(entry) else (entry, "", "")
        p = pathlib.Path(path)
        for f in sorted(p.rglob("*.pdf")) if p.is_dir() else [p]:
            digest = hashlib.sha256(f.read_bytes()).hexdigest()
            if digest in seen:
                continue
            seen.add(digest)
            files.append((f, password or PASSWORDS.get(f.name)))

    work = args.keep or tempfile.mkdtemp()
    jobs = [(f, pw, args, work) for f, pw in files]
    print(f"{'file':34} {'pdf':>5} {'lo':>5} {'opens':>7} {'open':>4} {'<min':>5} {'lowest':>12} {'docF1':>6} "
          f"{'small':>5} {'cells':>5}  block")
    t = collections.Counter()
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for r in pool.map(check, jobs):
                pdf, src = r["pdf"], r["source_pages"]
                t["files"] += 1
                t["pdf_pages"] += src
                if r["refused"]:
                    print(f"{pdf.name[:34]:34} {src:5}     -  no RTF: tideconv exit {r['refused']}", flush=True)
                    t["refused"] += 1
                    continue
                t["open_groups"] += r["open_groups"] != 0
                t["small"] += r["small"]
                t["small_files"] += r["small"] > 0
                t["backward"] += r["backward"]
                t["backward_files"] += r["backward"] > 0
                if args.static:
                    mark = "" if not (r["open_groups"] or r["small"] or r["backward"]) else "  *"
                    print(f"{pdf.name[:34]:34} {src:5}     -       - {r['open_groups']:4}     -            -      - "
                          f"{r['small']:5} {r['backward']:5}{mark}", flush=True)
                    continue
                lo, scores = r["lo_pages"], r["scores"]
                low = [(n, s) for n, s in scores if s < args.min]
                worst = min(scores, key=lambda x: x[1]) if scores else (0, 0.0)
                opens = ("r" if r["opens_rtf"] else "-") + ("d" if r["opens_doc"] else "-")
                share, name = r["block"]
                t["laid"] += 1
                t["not_opened"] += not (r["opens_rtf"] and r["opens_doc"])
                t["other_count"] += src != lo
                t["off_by_more"] += abs(src - lo) > 1
                t["pages"] += max(src, lo)
                t["low_pages"] += len(low)
                t["doc_f1_low"] += r["doc_f1"] < args.min
                t["block_low"] += share < 0.99
                bad = (src != lo or low or r["doc_f1"] < args.min or r["open_groups"] or r["small"] or r["backward"]
                       or opens != "rd" or share < 0.99)
                print(f"{pdf.name[:34]:34} {src:5} {lo:5} {opens:>7} {r['open_groups']:4} {len(low):5} "
                      f"{worst[1]:6.3f} p{worst[0]:<4} {r['doc_f1']:6.3f} {r['small']:5} {r['backward']:5}  "
                      f"{share:.3f} {name}{'  *' if bad else ''}", flush=True)
                if args.pages:
                    for n, s in low[:12]:
                        print(f"    page {n}: {s:.3f}")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{t['files']} files ({t['pdf_pages']} PDF pages), {t['refused']} refused; "
          f"{t['open_groups']} with groups left open; {t['small']} runs too small in {t['small_files']} files; "
          f"{t['backward']} backward cells in {t['backward_files']} files")
    if not args.static:
        laid = max(t["laid"], 1)
        pages = max(t["pages"], 1)
        print(f"{t['laid']} laid out: {t['not_opened']} not opened as .rtf and .doc; {t['other_count']} with another "
              f"page count ({100 * (1 - t['other_count'] / laid):.1f}% equal), {t['off_by_more']} off by more than "
              f"one; {t['low_pages']} of {t['pages']} pages below {args.min} ({100 * (1 - t['low_pages'] / pages):.1f}% "
              f"at or above); {t['doc_f1_low']} files with a document F1 below {args.min} "
              f"({100 * (1 - t['doc_f1_low'] / laid):.1f}% at or above); {t['block_low']} files with a Unicode "
              f"block under 99% of the text export's letters")


if __name__ == "__main__":
    main()
