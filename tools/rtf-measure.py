#!/usr/bin/env python3
"""Measures "tideconv rtf" on the corpus beside LibreOffice's own import of the same PDFs.

usage: tools/rtf-measure.py [--build DIR] [--corpus DIR] [NAME...]

Every corpus file with a truth (truth/NAME.txt, NAME.pN.csv, NAME.lists.tsv), or the NAMEs given,
is converted by "tideconv rtf" and, in the same run, by LibreOffice's import (writer_pdf_import,
saved as RTF; an encrypted PDF is decrypted by qpdf first). Both RTFs are then
  - laid out by LibreOffice and read back by pdftotext -raw, and scored against the text truth
    (textscore.py: bag F1 and order ratio); "pdftotext -layout" of the PDF is shown beside them;
  - exported by LibreOffice as HTML, whose tables (tools/rtf-rows.py: row spans expanded as the
    truths write them, spacer columns dropped) score every table truth by tablescore.py's
    cell_exact (the best of the document's tables), and whose UL/OL/LI nesting scores the list
    truths as tools/list-truth-score.py scores the probe's rows.
pdftotext reads a laid-out right-to-left line in visual order (the corpus PDF of
layout-arabic-columns itself scores order 0.34 that way), so for a truth in a right-to-left script
the text is also scored from LibreOffice's own text export of each RTF ("text-*-logical"; text in
frames, as LibreOffice's import writes it, is not exported).
Prints one line per file and measure: ours, LibreOffice's, ours minus theirs, and for text the
pdftotext -layout figure. A tool that is not installed is skipped (its column shows "-").
Run by hand; LibreOffice makes a run take minutes.
"""
import argparse
import csv
import glob
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True

# User passwords of the corpus's encrypted files (corpus README).
PASSWORDS = {
    "enc-rc4-40": "rc4-40-user", "enc-rc4-128": "rc4-128-user", "enc-aes-128": "aes-128-user",
    "enc-aes-256": "aes-256-user", "enc-aes-256-r5": "aes-256-r5-user",
    "enc-aes-256-utf8": "p\u00e4ssw\u00f6rd",
}


def load(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def soffice(args, outdir, files, profile):
    if not files:
        return
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + profile] + args
                   + ["--outdir", outdir] + files,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=3600)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return None


def pdf_text(pdf, layout=False, password=None):
    if not shutil.which("pdftotext") or not os.path.exists(pdf):
        return None
    args = ["pdftotext", "-layout" if layout else "-raw", "-enc", "UTF-8"]
    if password:
        args += ["-upw", password]
    run = subprocess.run(args + [pdf, "-"], capture_output=True, text=True, check=False)
    return run.stdout if run.returncode == 0 else None


def right_to_left(text):
    return text is not None and re.search("[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff]", text) is not None


def truth_marker(marker):
    core = "".join(re.findall(r"[0-9A-Za-z]", marker)).casefold()
    return core or "*"


def main():
    ap = argparse.ArgumentParser(description="RTF beside LibreOffice's import, scored on the corpus")
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--corpus", default=os.environ.get("TIDE_CORPUS_DIR", os.path.join(HERE, "..", "..", "shared", "corpus")))
    ap.add_argument("names", nargs="*")
    opts = ap.parse_args()
    corpus = opts.corpus
    tideconv = os.path.join(opts.build, "engine", "api", "tideconv", "tideconv")
    if not os.access(tideconv, os.X_OK):
        sys.exit("build %s first" % tideconv)
    textscore = load(os.path.join(corpus, "tools", "textscore.py"), "textscore")
    rows = load(os.path.join(HERE, "rtf-rows.py"), "rtf_rows")
    lists = load(os.path.join(HERE, "list-truth-score.py"), "list_truth_score")
    tablescore = os.path.join(corpus, "tools", "tablescore.py")
    have_lo = shutil.which("soffice") is not None
    if not have_lo:
        print("soffice not installed: LibreOffice's figures and every RTF score skipped", file=sys.stderr)

    names = opts.names
    if not names:
        found = set()
        for path in glob.glob(os.path.join(corpus, "truth", "*")):
            base = os.path.basename(path)
            m = re.match(r"(.+?)\.(txt|p\d+\.csv|lists\.tsv)$", base)
            if m:
                found.add(m.group(1))
        names = sorted(n for n in found if os.path.exists(os.path.join(corpus, "pdf", n + ".pdf")))

    work = tempfile.mkdtemp(prefix="rtf-measure-")
    try:
        dirs = {k: os.path.join(work, k) for k in ("in", "ours", "lo", "ours-out", "lo-out")}
        for d in dirs.values():
            os.makedirs(d)
        profile = os.path.join(work, "profile")
        for name in names:
            pdf = os.path.join(corpus, "pdf", name + ".pdf")
            password = PASSWORDS.get(name)
            args = [tideconv, "rtf", pdf, os.path.join(dirs["ours"], name + ".rtf")]
            if password:
                args += ["--password", password]
            run = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
            if run.returncode != 0:
                print("%s: tideconv exit %d %s" % (name, run.returncode, run.stderr.decode(errors="replace").strip()),
                      file=sys.stderr)
            plain = os.path.join(dirs["in"], name + ".pdf")
            if password and shutil.which("qpdf"):
                subprocess.run(["qpdf", "--password=" + password, "--decrypt", pdf, plain],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            if not os.path.exists(plain):
                shutil.copy(pdf, plain)
        if have_lo:
            inputs = sorted(glob.glob(os.path.join(dirs["in"], "*.pdf")))
            soffice(["--infilter=writer_pdf_import", "--convert-to", "rtf"], dirs["lo"], inputs, profile)
            for side in ("ours", "lo"):
                rtfs = sorted(glob.glob(os.path.join(dirs[side], "*.rtf")))
                soffice(["--convert-to", "html"], dirs[side + "-out"], rtfs, profile)
                soffice(["--convert-to", "pdf"], dirs[side + "-out"], rtfs, profile)
                rtl = [r for r in rtfs if right_to_left(read(os.path.join(
                    corpus, "truth", os.path.basename(r)[:-len(".rtf")] + ".txt")))]
                soffice(["--convert-to", "txt:Text (encoded):UTF8"], dirs[side + "-out"], rtl, profile)

        def fig(v):
            return "-" if v is None else "%.4f" % v

        def line(name, measure, ours, theirs, extra=None):
            diff = "-" if ours is None or theirs is None else "%+.4f" % (ours - theirs)
            tail = "" if extra is None else "  layout %s" % fig(extra)
            print("%-26s %-18s ours %-7s lo %-7s diff %-8s%s" % (name, measure, fig(ours), fig(theirs), diff, tail))
            sys.stdout.flush()

        for name in names:
            pdf = os.path.join(corpus, "pdf", name + ".pdf")
            truth_txt = read(os.path.join(corpus, "truth", name + ".txt"))
            side_text = {s: pdf_text(os.path.join(dirs[s + "-out"], name + ".pdf")) for s in ("ours", "lo")}
            side_html = {s: read(os.path.join(dirs[s + "-out"], name + ".html")) for s in ("ours", "lo")}
            if truth_txt is not None:
                scores = {s: (textscore.score(truth_txt, t)[2:] if t is not None else None)
                          for s, t in side_text.items()}
                layout = pdf_text(pdf, layout=True, password=PASSWORDS.get(name))
                lscore = textscore.score(truth_txt, layout)[2:] if layout is not None else (None, None)
                for k, measure in enumerate(("text-f1", "text-order")):
                    line(name, measure, scores["ours"] and scores["ours"][k], scores["lo"] and scores["lo"][k],
                         lscore[k])
                if right_to_left(truth_txt):
                    logical = {s: read(os.path.join(dirs[s + "-out"], name + ".txt")) for s in ("ours", "lo")}
                    scores = {s: (textscore.score(truth_txt, t)[2:] if t is not None else None)
                              for s, t in logical.items()}
                    for k, measure in enumerate(("text-f1-logical", "text-order-logical")):
                        line(name, measure, scores["ours"] and scores["ours"][k], scores["lo"] and scores["lo"][k])
            for truth_csv in sorted(glob.glob(os.path.join(corpus, "truth", name + ".p*.csv"))):
                page = os.path.basename(truth_csv)[len(name) + 1:-len(".csv")]
                best = {}
                for side, text in side_html.items():
                    if text is None:
                        best[side] = None
                        continue
                    best[side] = 0.0
                    for k, table in enumerate(rows.read_tables(text)):
                        cand = os.path.join(work, "%s-%s-%d.csv" % (side, name, k))
                        with open(cand, "w", newline="", encoding="utf-8") as f:
                            csv.writer(f).writerows(table)
                        out = subprocess.run([sys.executable, tablescore, truth_csv, cand],
                                             capture_output=True, text=True, check=False).stdout.split()
                        if len(out) >= 3:
                            best[side] = max(best[side], float(out[2]))
                line(name, "table-" + page, best["ours"], best["lo"])
            tsv = os.path.join(corpus, "truth", name + ".lists.tsv")
            if os.path.exists(tsv):
                with open(tsv, encoding="utf-8") as f:
                    truth = [(i, level, truth_marker(m), text) for i, level, m, text in lists.read_rows(f)]
                result = {}
                for side, text in side_html.items():
                    if text is None:
                        result[side] = None
                        continue
                    found = [(i, level, m, lists.words(t)) for i, level, m, t in rows.read_lists(text)]
                    result[side] = sum(lists.score(truth, found)) / 4
                line(name, "lists", result["ours"], result["lo"])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
