#!/usr/bin/env python3
"""Writes every corpus file that has a table truth to CSV with `tideconv csv`, checks that the
file holds the tables `probe layout --what csv` prints (CR LF line ends and five line ends after
each table aside), splits it at its header lines and scores table N against the truth of table N
(<name>.pN.csv) with the corpus's tablescore.py.

  tools/csv-tables-score.py TIDECONV PROBE [CORPUS_DIR] [--min CELL_EXACT]

Exits 1 when a file differs from the probe's view or a page scores below --min.
"""
import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HEADER = re.compile(r"^\*\*\*\*\* Table (\d+) \(Page (\d+)\) \*\*\*\*\*$", re.M)


def split_tables(text):
    """(table number, csv text) per table of a file written with LF line ends."""
    heads = list(HEADER.finditer(text))
    tables = []
    for i, head in enumerate(heads):
        end = heads[i + 1].start() if i + 1 < len(heads) else len(text)
        tables.append((int(head.group(1)), text[head.end():end].strip("\n") + "\n"))
    return tables


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tideconv")
    parser.add_argument("probe")
    parser.add_argument("corpus", nargs="?", default=str(ROOT.parent / "shared" / "corpus"))
    parser.add_argument("--min", type=float, default=None)
    args = parser.parse_args()
    corpus = Path(args.corpus)
    score = corpus / "tools" / "tablescore.py"
    truths = sorted((corpus / "truth").glob("*.p*.csv"))
    by_file = {}
    for truth in truths:
        name, number = re.match(r"(.+)\.p(\d+)\.csv$", truth.name).groups()
        by_file.setdefault(name, []).append((int(number), truth))
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for name, pages in sorted(by_file.items()):
            pdf = corpus / "pdf" / (name + ".pdf")
            out = Path(work) / (name + ".csv")
            run = subprocess.run([args.tideconv, "csv", str(pdf), str(out), "--quiet"], capture_output=True)
            if run.returncode != 0:
                print(f"{name}: tideconv exit {run.returncode}: {run.stderr.decode(errors='replace').strip()}")
                failed = True
                continue
            raw = out.read_bytes()
            text = raw.replace(b"\r\n", b"\n").decode("utf-8")
            probe = subprocess.run([args.probe, "layout", str(pdf), "--what", "csv"], capture_output=True)
            if b"\n" in raw.replace(b"\r\n", b"") or text.replace("\n\n\n\n\n", "") != probe.stdout.decode("utf-8"):
                print(f"{name}: the file differs from the probe's tables")
                failed = True
            tables = split_tables(text)
            for wanted, truth in sorted(pages):
                best = None
                for number, body in tables:
                    if number != wanted:
                        continue
                    candidate = Path(work) / f"{name}.t{number}.csv"
                    candidate.write_text(body, encoding="utf-8")
                    result = subprocess.run([sys.executable, str(score), str(truth), str(candidate)],
                                            capture_output=True, text=True).stdout.split()
                    if len(result) >= 4:
                        best = float(result[2])
                shown = "no table" if best is None else f"{best:.2f}"
                print(f"{name} table {wanted}: cell_exact {shown}")
                if args.min is not None and (best is None or best < args.min):
                    failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
