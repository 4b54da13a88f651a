#!/usr/bin/env python3
"""Tables and reading order of `probe layout` on many variants of the layout files.

usage: layout-seed-sweep.py PROBE [--seeds A-B | --seeds N,M,...] [-j N] [--keep DIR]
                            [--tools DIR] [--files a,b,...] [--min-share X]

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
"""
import argparse
import concurrent.futures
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
# The corpus scorer's reading of `probe layout --what csv`, shared rather than copied.
_spec = importlib.util.spec_from_file_location("layout_truth_score", os.path.join(HERE, "layout-truth-score.py"))
_truth_score = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_truth_score)
found_tables = _truth_score.found_tables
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
    if all(os.path.exists(os.path.join(pdf, f + ".pdf")) for f in files):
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
    return f"seed {seed}: not made: {', '.join(missing)}" if missing else None


def scored(tools, script, truth, text, suffix, work):
    path = os.path.join(work, "found" + suffix)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    run = subprocess.run([sys.executable, os.path.join(tools, script), truth, path],
                         capture_output=True, text=True)
    return run.stdout.split()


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
        text = subprocess.run([probe, "layout", pdf, "--what", "text"], capture_output=True, text=True).stdout
        parts = scored(tools, "textscore.py", os.path.join(folder, "truth", name + ".txt"), text, ".txt", work)
        try:
            order = float(parts[-1])
        except (IndexError, ValueError):
            order = 0.0
    return cells, len(found), order


def one_seed(args, py, seed, root):
    folder = os.path.join(root, f"s{seed}")
    error = generate(py, args.tools, seed, folder, args.files)
    if error:
        return seed, error, []
    return seed, None, [(name, *score_file(args.probe, args.tools, folder, name)) for name in args.files]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("probe")
    ap.add_argument("--seeds", default="1-100")
    ap.add_argument("-j", type=int, default=2)
    ap.add_argument("--keep")
    ap.add_argument("--tools", default=default_tools())
    ap.add_argument("--files", default=",".join(FILES))
    ap.add_argument("--min-share", type=float, default=0.97)
    args = ap.parse_args()
    args.files = [f for f in args.files.split(",") if f]
    if not os.path.exists(os.path.join(args.tools, "gen_layout.py")):
        sys.exit(f"layout-seed-sweep: no gen_layout.py in {args.tools} (name the folder with --tools)")
    py = python_with_reportlab()
    seeds = seeds_of(args.seeds)
    temp = None if args.keep else tempfile.TemporaryDirectory()
    root = args.keep or temp.name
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
