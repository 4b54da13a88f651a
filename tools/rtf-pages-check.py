#!/usr/bin/env python3
"""Whether LibreOffice lays out the RTF of "tideconv rtf" on the PDF's pages.

usage: tools/rtf-pages-check.py [--build DIR] [--jobs N] [--pages] [--keep DIR] [--min F1]
                                [FILE.pdf[:PASSWORD] | DIR ...]

Each PDF is converted to RTF, the RTF is saved as PDF by LibreOffice (a profile of its own per
job), and page N of that PDF is set beside page N of the source: the bag-of-words F1 of their
"pdftotext -f N -l N" texts. One line per file: the PDF's pages, LibreOffice's pages, the pages
whose F1 is below --min (0.98), the lowest F1 and its page, and the mean. --pages also prints
every page below --min. A file that tideconv refuses is named with its exit status. A directory is searched for *.pdf; a file seen already (same bytes) is
taken once. The corpus's encrypted files get their user passwords.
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

PASSWORDS = {
    "enc-rc4-40.pdf": "rc4-40-user",
    "enc-rc4-128.pdf": "rc4-128-user",
    "enc-aes-128.pdf": "aes-128-user",
    "enc-aes-256.pdf": "aes-256-user",
    "enc-aes-256-r5.pdf": "aes-256-r5-user",
    "enc-aes-256-utf8.pdf": "pässwörd",
}


def words(text):
    return collections.Counter(re.findall(r"\w+", text.casefold()))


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


def page_text(pdf, n, password=None):
    args = ["pdftotext", "-f", str(n), "-l", str(n)]
    args += (["-upw", password] if password else []) + [str(pdf), "-"]
    return subprocess.run(args, capture_output=True, text=True, errors="replace").stdout


def check(job):
    pdf, password, args, work = job
    name = pdf.stem
    out = pathlib.Path(work) / hashlib.sha1(str(pdf).encode()).hexdigest()[:10]
    out.mkdir(parents=True, exist_ok=True)
    rtf = out / (name + ".rtf")
    conv = [args.tideconv, "rtf", str(pdf), str(rtf), "--quiet"]
    if password:
        conv += ["--password", password]
    refused = subprocess.run(conv, capture_output=True).returncode
    laid = out / (name + ".pdf")
    if rtf.exists():
        profile = "file://" + str(out / "profile")
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + profile, "--convert-to", "pdf",
                        "--outdir", str(out), str(rtf)], capture_output=True, timeout=1800)
    source_pages = page_count(pdf, password)
    lo_pages = page_count(laid) if laid.exists() else 0
    scores = []
    for n in range(1, max(source_pages, lo_pages) + 1):
        a = words(page_text(pdf, n, password)) if n <= source_pages else collections.Counter()
        b = words(page_text(laid, n)) if n <= lo_pages else collections.Counter()
        scores.append((n, f1(a, b)))
    if not args.keep:
        shutil.rmtree(out, ignore_errors=True)
    return pdf, source_pages, lo_pages, scores, refused if not rtf.exists() else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--pages", action="store_true")
    ap.add_argument("--keep")
    ap.add_argument("--min", type=float, default=0.98)
    ap.add_argument("inputs", nargs="*")
    args = ap.parse_args()
    args.tideconv = str(pathlib.Path(args.build) / "engine/api/tideconv/tideconv")
    if not os.access(args.tideconv, os.X_OK):
        sys.exit(f"build {args.tideconv} first")
    for tool in ("soffice", "pdftotext", "pdfinfo"):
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
    print(f"{'file':34} {'pdf':>5} {'lo':>5} {'<min':>5} {'lowest':>13} {'mean':>6}")
    totals = [0, 0, 0, 0]
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for pdf, src, lo, scores, refused in pool.map(check, jobs):
                if refused:
                    print(f"{pdf.name[:34]:34} {src:5}     -  no RTF: tideconv exit {refused}", flush=True)
                    totals[3] += 1
                    continue
                low = [(n, s) for n, s in scores if s < args.min]
                worst = min(scores, key=lambda t: t[1]) if scores else (0, 0.0)
                mean = sum(s for _, s in scores) / len(scores) if scores else 0.0
                mark = "" if src == lo and not low else "  *"
                print(f"{pdf.name[:34]:34} {src:5} {lo:5} {len(low):5} {worst[1]:7.3f} p{worst[0]:<4} "
                      f"{mean:6.3f}{mark}", flush=True)
                if args.pages:
                    for n, s in low[:12]:
                        print(f"    page {n}: {s:.3f}")
                totals[0] += 1
                totals[1] += src != lo
                totals[2] += len(low)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{totals[0]} files laid out, {totals[1]} with another page count, {totals[2]} pages below {args.min}; "
          f"{totals[3]} refused")


if __name__ == "__main__":
    main()
