#!/usr/bin/env python3
"""Tables and reading order of `probe layout` on many variants of the layout files.

usage: layout-seed-sweep.py PROBE [--seeds A-B | --seeds N,M,...] [-j N] [--keep DIR]
                            [--tools DIR] [--files a,b,...] [--min-share X]
       layout-seed-sweep.py PROBE --source corpus|realpages [--seeds ...] [-j N] [--keep DIR]
                            [--tools DIR] [--files a,b,...]

For every seed, gen_layout.py --seed N (in --tools, default the shared corpus's tools/ beside the
repository or its worktree folder) writes the layout files and their truth; LibreOffice (a profile of its own per
worker) converts the Writer source among the chosen files. Each table file is then read with
`probe layout PDF --what csv` and `--what text`: every truth table takes the found table that
agrees best (tablescore.py), the text is scored with textscore.py.

One line per file and seed: the smallest cell_exact of its tables (each table's figure after
it) and the order ratio. Then a summary: runs, the share with cell_exact >= 0.95, the runs
below 0.95 and below 0.5, the smallest order. --keep DIR keeps the generated seeds (DIR/sN/)
and reuses them on the next run, so that a re-run after a change only reads. The exit status
is 1 when the share is below --min-share (default 0.97), a run is below 0.5 or an order is
below 0.95.

--source corpus makes every layout file of each seed with make-layout.sh (ReportLab, LibreOffice
and groff, SOURCE_DATE_EPOCH fixed); --source realpages makes every kind of gen_realpages.py
(--files names kinds there). Every file is scored on its tables (the smallest cell_exact), its
word F1 and its order (against .txt or .alt.txt, the better; the text read with list markers and
without, the better: a truth leaves list markers out, but a contents page keeps its section
numbers, which the layout may take for the markers of a numbered list). One line per file and seed, then
per file or kind: runs, the runs at each goal and the lowest figure, and every run that misses.
Goals, corpus: tables at cell_exact 0.95 in 99 % of runs and none under 0.8, text at word F1
0.98 and order 0.95 in 98 % of runs; realpages: word F1 0.98 in every run, order 0.95 in 95 %,
tables at cell_exact 0.95 in 90 %. The exit status is 1 when a goal is missed, a generator fails
or a file comes out missing or empty.
"""
import argparse
import concurrent.futures
import csv
import glob
import html
import importlib.util
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The corpus scorer's reading of `probe layout --what csv`, shared rather than copied.
_spec = importlib.util.spec_from_file_location("layout_truth_score", os.path.join(HERE, "layout-truth-score.py"))
_truth_score = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_truth_score)
found_tables = _truth_score.found_tables
_scorers = {}


def scorer(tools, name):
    # the corpus's own scorers, loaded once, so that thousands of runs need no process each
    if name not in _scorers:
        spec = importlib.util.spec_from_file_location(name, os.path.join(tools, name + ".py"))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        _scorers[name] = module
    return _scorers[name]


FILES = ["layout-statement", "layout-stacked-tables", "layout-merged-cells", "layout-bars-table",
         "layout-writer-tables"]
WRITER = {"layout-writer-tables"}


def default_tools():
    # the shared corpus beside the repository, or beside the folder of worktrees
    for up in (["..", ".."], ["..", "..", ".."]):
        cand = os.path.normpath(os.path.join(HERE, *up, "shared", "corpus", "tools"))
        if os.path.exists(os.path.join(cand, "gen_layout.py")):
            return cand
    return os.path.normpath(os.path.join(HERE, "..", "..", "shared", "corpus", "tools"))


def seeds_of(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-", 1)
            out += range(int(a), int(b) + 1)
        elif part:
            out.append(int(part))
    return out


def python_with_reportlab():
    for cand in ["python3", "/usr/bin/python3"]:
        path = shutil.which(cand)
        if path and subprocess.run([path, "-c", "import reportlab, PIL"],
                                   capture_output=True).returncode == 0:
            return path
    sys.exit("layout-seed-sweep: no python3 can import reportlab and PIL")


def generate(py, tools, seed, folder, files):
    pdf, truth, src = (os.path.join(folder, d) for d in ("pdf", "truth", "src"))
    if all(os.path.exists(os.path.join(pdf, f + ".pdf")) and os.path.getsize(os.path.join(pdf, f + ".pdf"))
           for f in files):
        return None
    run = subprocess.run([py, os.path.join(tools, "gen_layout.py"), "--seed", str(seed), pdf, truth, src],
                         capture_output=True, text=True)
    if run.returncode:
        return f"seed {seed}: gen_layout.py failed: {run.stderr.strip()[-300:]}"
    sources = [os.path.join(src, f + ".fodt") for f in files if f in WRITER]
    if sources:
        profile = os.path.join(folder, "lo-profile")
        subprocess.run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                        "--convert-to", "pdf", "--outdir", pdf] + sources, capture_output=True)
        shutil.rmtree(profile, ignore_errors=True)
    missing = [f for f in files if not os.path.exists(os.path.join(pdf, f + ".pdf"))]
    if missing:
        return f"seed {seed}: not made: {', '.join(missing)}"
    empty = [f for f in files if os.path.getsize(os.path.join(pdf, f + ".pdf")) == 0]
    return f"seed {seed}: empty: {', '.join(empty)}" if empty else None


def scored(tools, script, truth, text, suffix, work):
    path = os.path.join(work, "found" + suffix)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    run = subprocess.run([sys.executable, os.path.join(tools, script), truth, path],
                         capture_output=True, text=True)
    return run.stdout.split()


def page_texts(probe, pdf):
    """The layout's text of the PDF without list markers and with them."""
    return [subprocess.run([probe, "layout", pdf, "--what", "text", *extra], capture_output=True, text=True).stdout
            for extra in ([], ["--markers"])]


def score_file(probe, tools, folder, name):
    pdf = os.path.join(folder, "pdf", name + ".pdf")
    truths = sorted(glob.glob(os.path.join(folder, "truth", name + ".p*.csv")),
                    key=lambda p: int(re.search(r"\.p(\d+)\.csv$", p).group(1)))
    with tempfile.TemporaryDirectory() as work:
        found = found_tables(probe, pdf)
        cells = []
        for truth in truths:
            best = 0.0
            for t in found:
                parts = scored(tools, "tablescore.py", truth, t, ".csv", work)
                try:
                    best = max(best, float(parts[-2]))
                except (IndexError, ValueError):
                    pass
            cells.append(best)
        order = 0.0
        for text in page_texts(probe, pdf):
            parts = scored(tools, "textscore.py", os.path.join(folder, "truth", name + ".txt"), text, ".txt", work)
            try:
                order = max(order, float(parts[-1]))
            except (IndexError, ValueError):
                pass
    return cells, len(found), order


def one_seed(args, py, seed, root):
    folder = os.path.join(root, f"s{seed}")
    error = generate(py, args.tools, seed, folder, args.files)
    if error:
        return seed, error, []
    return seed, None, [(name, *score_file(args.probe, args.tools, folder, name)) for name in args.files]


# ------------------------------------------------------------------ whole corpus or document pages
GOALS = {
    # kind of run: (share of runs with tables at cell_exact 0.95, smallest cell_exact allowed,
    #               share at word F1 0.98, share at order 0.95)
    "corpus": (0.99, 0.8, 0.98, 0.98),
    "realpages": (0.90, 0.0, 1.0, 0.95),
}


def empty_files(folder):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*"))
                  if os.path.isfile(p) and os.path.getsize(p) == 0)


def generate_all(args, seed, folder):
    pdf, truth, work = (os.path.join(folder, d) for d in ("pdf", "truth", "w"))
    if os.path.exists(os.path.join(folder, "done")):
        return None
    if args.source == "corpus":
        env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
        cmd = ["bash", os.path.join(args.tools, "make-layout.sh"), pdf, truth, work, "--seed", str(seed)]
    else:
        env = None
        cmd = ["/usr/bin/python3", os.path.join(args.tools, "gen_realpages.py"), "--seeds", str(seed)]
        if args.files:
            cmd += ["--kinds", ",".join(args.files)]
        cmd.append(folder)
    run = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if run.returncode:
        return f"seed {seed}: {os.path.basename(cmd[1])} failed: {(run.stderr or run.stdout).strip()[-300:]}"
    made = glob.glob(os.path.join(pdf, "*.pdf"))
    if not made:
        return f"seed {seed}: the generator made no PDF"
    empty = empty_files(pdf) + empty_files(truth)
    if empty:
        return f"seed {seed}: empty files: {', '.join(empty)}"
    open(os.path.join(folder, "done"), "w").close()
    return None


def score_any(args, folder, name):
    pdf = os.path.join(folder, "pdf", name + ".pdf")
    truth = os.path.join(folder, "truth", name)
    tables = sorted(glob.glob(truth + ".p*.csv"), key=lambda p: int(re.search(r"\.p(\d+)\.csv$", p).group(1)))
    cells = []
    if tables:
        tab = scorer(args.tools, "tablescore")
        found = [[[tab.norm(html.unescape(c)) for c in r] for r in csv.reader(io.StringIO(t))]
                 for t in found_tables(args.probe, pdf)]
        for path in tables:
            with open(path, encoding="utf-8") as f:
                want = [[tab.norm(c) for c in r] for r in csv.reader(f)]
            spots = [(i, j, c) for i, r in enumerate(want) for j, c in enumerate(r)]
            best = 0.0
            for got in found:
                hit = sum(1 for i, j, c in spots if i < len(got) and j < len(got[i]) and got[i][j] == c)
                best = max(best, hit / len(spots) if spots else 0.0)
            cells.append(best)
    ts = scorer(args.tools, "textscore")
    f1 = order = 0.0
    for text in page_texts(args.probe, pdf):
        for reading in (truth + ".txt", truth + ".alt.txt"):
            if os.path.exists(reading):
                with open(reading, encoding="utf-8") as f:
                    _, _, one_f1, one_order = ts.score(f.read(), text)
                f1, order = max(f1, one_f1), max(order, one_order)
    return cells, f1, order


def kind_of(name):
    return re.sub(r"-s\d+$", "", name)


def sweep_all(args, seeds, root):
    def one(seed):
        folder = os.path.join(root, f"s{seed}")
        error = generate_all(args, seed, folder)
        if error:
            return seed, error, []
        names = sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(folder, "pdf", "*.pdf")))
        names = [n for n in names if os.path.exists(os.path.join(folder, "truth", n + ".txt"))]
        if args.source == "corpus" and args.files:
            names = [n for n in names if n in args.files]
        return seed, None, [(n, *score_any(args, folder, n)) for n in names]

    runs, errors = [], []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for seed, error, results in pool.map(one, seeds):
            if error:
                errors.append(error)
                print(error, flush=True)
                continue
            for name, cells, f1, order in results:
                low = min(cells) if cells else None
                runs.append((seed, kind_of(name), low, f1, order))
                each = " ".join(f"{c:.3f}" for c in cells)
                table = f"cell_exact {low:.3f} [{each}]" if cells else "cell_exact -"
                print(f"seed {seed}\t{kind_of(name)}\t{table}\tword_f1 {f1:.3f}\torder {order:.3f}", flush=True)
    share_cells, floor_cells, share_f1, share_order = GOALS[args.source]
    print(f"summary\t{args.source}\tseeds {len(seeds)}\truns {len(runs)}"
          + (f"\tnot generated {len(errors)}" if errors else ""))
    print("  file or kind\truns\tcell>=0.95\tlowest\tf1>=0.98\tlowest\torder>=0.95\tlowest\tgoals")
    missed = bool(errors)
    for kind in sorted({r[1] for r in runs}):
        mine = [r for r in runs if r[1] == kind]
        n = len(mine)
        tabled = [r for r in mine if r[2] is not None]
        good_cells = sum(1 for r in tabled if r[2] >= 0.95)
        good_f1 = sum(1 for r in mine if r[3] >= 0.98)
        good_order = sum(1 for r in mine if r[4] >= 0.95)
        ok = good_f1 >= share_f1 * n - 1e-9 and good_order >= share_order * n - 1e-9
        if tabled:
            ok = ok and good_cells >= share_cells * len(tabled) - 1e-9 and min(r[2] for r in tabled) >= floor_cells
        missed = missed or not ok
        cell_part = (f"{good_cells}/{len(tabled)}\t{min(r[2] for r in tabled):.3f}" if tabled else "-\t-")
        print(f"  {kind}\t{n}\t{cell_part}\t{good_f1}/{n}\t{min(r[3] for r in mine):.3f}\t"
              f"{good_order}/{n}\t{min(r[4] for r in mine):.3f}\t{'met' if ok else 'MISSED'}")
    for seed, kind, low, f1, order in sorted(runs, key=lambda r: (r[1], r[0])):
        why = ([f"cell_exact {low:.3f}"] if low is not None and low < 0.95 else []) + \
              ([f"word_f1 {f1:.3f}"] if f1 < 0.98 else []) + ([f"order {order:.3f}"] if order < 0.95 else [])
        if why:
            print(f"  miss: seed {seed} {kind} {' '.join(why)}")
    return 1 if missed else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("probe")
    ap.add_argument("--source", choices=["layout", "corpus", "realpages"], default="layout")
    ap.add_argument("--seeds", default="1-100")
    ap.add_argument("-j", type=int, default=2)
    ap.add_argument("--keep")
    ap.add_argument("--tools", default=default_tools())
    ap.add_argument("--files")
    ap.add_argument("--min-share", type=float, default=0.97)
    args = ap.parse_args()
    if args.files is None:
        args.files = ",".join(FILES) if args.source == "layout" else ""
    args.files = [f for f in args.files.split(",") if f]
    if not os.path.exists(os.path.join(args.tools, "gen_layout.py")):
        sys.exit(f"layout-seed-sweep: no gen_layout.py in {args.tools} (name the folder with --tools)")
    py = python_with_reportlab()
    seeds = seeds_of(args.seeds)
    temp = None if args.keep else tempfile.TemporaryDirectory()
    root = args.keep or temp.name
    if args.source != "layout":
        try:
            return sweep_all(args, seeds, root)
        finally:
            if temp:
                temp.cleanup()
    runs, errors = [], []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for seed, error, results in pool.map(lambda s: one_seed(args, py, s, root), seeds):
            if error:
                errors.append(error)
                print(error, flush=True)
                continue
            for name, cells, nfound, order in results:
                low = min(cells, default=1.0)
                runs.append((seed, name, low, order))
                each = " ".join(f"{c:.3f}" for c in cells)
                print(f"seed {seed}\t{name}\tcell_exact {low:.3f}\t[{each}] found {nfound}\t"
                      f"order {order:.3f}", flush=True)
    if temp:
        temp.cleanup()
    if not runs:
        print("no runs")
        return 1
    good = sum(1 for r in runs if r[2] >= 0.95)
    share = good / len(runs)
    below = [r for r in runs if r[2] < 0.95]
    worst_order = min(r[3] for r in runs)
    print(f"summary\truns {len(runs)}\tcell_exact>=0.95 {good} ({100 * share:.1f} %)\t"
          f"below 0.5 {sum(1 for r in runs if r[2] < 0.5)}\tsmallest order {worst_order:.3f}"
          + (f"\tnot generated {len(errors)}" if errors else ""))
    for name in args.files:
        mine = [r for r in runs if r[1] == name]
        if mine:
            print(f"  {name}\t{sum(1 for r in mine if r[2] >= 0.95)}/{len(mine)}\t"
                  f"smallest {min(r[2] for r in mine):.3f}\torder {min(r[3] for r in mine):.3f}")
    for seed, name, cells, order in sorted(below, key=lambda r: r[2]):
        print(f"  below 0.95: seed {seed} {name} {cells:.3f}")
    bad = share < args.min_share or any(r[2] < 0.5 for r in runs) or worst_order < 0.95 or errors
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
