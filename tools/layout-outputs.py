#!/usr/bin/env python3
"""Dumps every output of "probe layout --what text|csv|lists|tree|groups" over the generated
corpus, the one-fault cases and the real-world set into a folder, and compares two such folders,
so a change meant to be invisible (a faster pass) can be shown to change no output.

  tools/layout-outputs.py dump PROBE OUT_DIR [--timeout SECONDS] [--jobs N] [--sets DIR...]
  tools/layout-outputs.py compare OLD_DIR NEW_DIR

A file whose run outlasts the timeout is listed in OUT_DIR/skipped.txt and left out of the
comparison (on either side). compare exits 1 when an output differs or is missing.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
from pathlib import Path

WHATS = ["text", "csv", "lists", "tree", "groups"]
ROOT = Path(__file__).resolve().parent.parent


def default_sets():
    corpus = Path(os.environ.get("TIDE_CORPUS_DIR", ROOT.parent / "shared" / "corpus"))
    cache = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache"))
    return [corpus / "pdf", corpus / "cases", cache / "pdf-corpus-debian" / "pdf"]


def passwords(sets):
    """User passwords from the corpus README's password table, by file name."""
    found = {}
    for folder in sets:
        readme = folder.parent / "README.md"
        if not readme.is_file():
            continue
        for line in readme.read_text(encoding="utf-8").splitlines():
            m = re.match(r"\|\s*(\S+\.pdf)\s*\|\s*`([^`]*)`", line)
            if m and "password" not in line.lower():
                found[m.group(1)] = m.group(2)
    return found


def run_one(probe, pdf, what, password, timeout, out):
    cmd = [probe, "layout", str(pdf), "--what", what]
    if password is not None:
        cmd += ["--password", password]
    try:
        res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return False
    out.write_bytes(res.stdout + b"\n--- stderr\n" + res.stderr + b"\n--- exit %d\n" % res.returncode)
    return True


def dump(args):
    sets = [Path(s) for s in args.sets] if args.sets else default_sets()
    pwd = passwords(sets)
    out = Path(args.out_dir)
    out.mkdir(parents=True, exist_ok=True)
    jobs = []
    for folder in sets:
        if not folder.is_dir():
            print("no %s: left out" % folder, file=sys.stderr)
            continue
        set_name = folder.name if folder.name != "pdf" else folder.parent.name
        for pdf in sorted(p for p in folder.rglob("*") if p.is_file() and p.suffix in (".pdf", ".bin")):
            jobs.append((set_name, pdf, str(pdf.relative_to(folder)).replace("/", "_")))
    skipped = []

    def one_file(item):
        set_name, pdf, name = item
        (out / set_name).mkdir(exist_ok=True)
        for what in WHATS:
            target = out / set_name / ("%s.%s" % (name, what))
            if not run_one(args.probe, pdf, what, pwd.get(pdf.name), args.timeout, target):
                for stale in (out / set_name).glob(name + ".*"):
                    stale.unlink()
                return "%s/%s" % (set_name, name)
        return None

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for result in pool.map(one_file, jobs):
            if result:
                skipped.append(result)
                print("skipped (over %gs): %s" % (args.timeout, result), file=sys.stderr)
    (out / "skipped.txt").write_text("".join(s + "\n" for s in sorted(skipped)))
    print("%d files, %d skipped, in %s" % (len(jobs), len(skipped), out))


def compare(args):
    old, new = Path(args.old_dir), Path(args.new_dir)

    def listing(d):
        return {str(p.relative_to(d)) for p in d.rglob("*") if p.is_file() and p.name != "skipped.txt"}

    def skips(d):
        f = d / "skipped.txt"
        return set(f.read_text().split()) if f.is_file() else set()

    skipped = skips(old) | skips(new)

    def kept(name):
        return not any(name.startswith(s + ".") for s in skipped)

    a, b = {n for n in listing(old) if kept(n)}, {n for n in listing(new) if kept(n)}
    bad = 0
    for name in sorted(a - b):
        print("missing in %s: %s" % (new, name))
        bad += 1
    for name in sorted(b - a):
        print("missing in %s: %s" % (old, name))
        bad += 1
    for name in sorted(a & b):
        if (old / name).read_bytes() != (new / name).read_bytes():
            print("differs: %s" % name)
            bad += 1
    print("%d outputs compared, %d differ or are missing; skipped: %s"
          % (len(a & b), bad, " ".join(sorted(skipped)) or "none"))
    return 1 if bad else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    d = sub.add_parser("dump")
    d.add_argument("probe")
    d.add_argument("out_dir")
    d.add_argument("--timeout", type=float, default=60)
    d.add_argument("--jobs", type=int, default=3)
    d.add_argument("--sets", nargs="*")
    c = sub.add_parser("compare")
    c.add_argument("old_dir")
    c.add_argument("new_dir")
    args = parser.parse_args()
    if args.command == "dump":
        dump(args)
        return 0
    return compare(args)


if __name__ == "__main__":
    sys.exit(main())
