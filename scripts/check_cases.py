#!/usr/bin/env python3
"""Every export of the given PDFs under time and memory caps, as a table of outcomes.

usage: check_cases.py --tideconv EXE --glprobe EXE [--readme README.md] [--timeout S] [--memory MB]
                      [--jobs N] FILE.pdf|DIR...

Each file goes through `tideconv rtf|html|csv|text` and `glprobe html`; a folder gives its PDFs
(a share of them with TIDE_TEST_SLICE, see test-slice.sh). A line per run: file, export, result,
seconds, peak resident MB, whether the text holds what the README's "expected" column quotes
(tideconv text only; "-" where nothing is quoted), and the verdict. Each file's expected texts
come from the README.md of its own folder, or from --readme for every file. A run fails on a
hang (past --timeout, killed), a crash, a sanitizer report, more than --memory MB resident
(killed there), a refusing result, an RTF whose groups do not balance (tools/rtf-braces.py), or
text that lacks what is expected. Files listed in PASSWORDS are opened with their password;
gleanhtml's HTML conversion takes none, so there a clean refusal is the expected result. Runs
listed in KNOWN fail for a reason owned elsewhere: they are shown as "known" and do not fail the
check. Exits 1 when any run fails.

The memory cap is enforced on the resident size, which sanitizer builds keep meaningful; a plain
build also gets an address-space limit (ulimit -v) of four times the cap as a hard stop.
"""
import argparse
import concurrent.futures
import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

EXPORTS = ["rtf", "html", "csv", "text", "glprobe-html"]
SUFFIX = {"rtf": ".rtf", "html": ".html", "csv": ".csv", "text": ".txt", "glprobe-html": ".html"}

# (file, export or "*") -> why it still fails; the owner's change removes the entry.
KNOWN = {
    ("qpdf-append-xref-loop.pdf", "glprobe-html"): "the pages lie only in sections its looping /Prev chain never "
                                                   "names: reading them needs a repair of the cross-reference data",
}

# File -> the user password its runs give, typed as UTF-8.
PASSWORDS = {"password-latin1-rc4-128.pdf": "p\u00e4ssw\u00f6rd"}

KNOWN_TIMEOUT = 10

def load_braces():
    """tools/rtf-braces.py, whose check() tells what is wrong with an RTF's groups (None: nothing)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "rtf-braces.py")
    spec = importlib.util.spec_from_file_location("rtf_braces", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


BRACES = load_braces()

SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error: ")


def squeeze(text):
    return re.sub(r"\s+", "", text)


def expected_texts(readme):
    """File name -> the texts its "expected" cell quotes (a quote after "no " is not text)."""
    found = {}
    if not readme or not os.path.exists(readme):
        return found
    with open(readme, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 3 or not cells[0].endswith(".pdf"):
                continue
            texts = []
            for quoted in re.finditer(r'(?<!no )"([^"]+)"', cells[-1]):
                texts += [part for part in re.split(r"…|\.\.\.", quoted.group(1)) if part.strip()]
            # "a.pdf, -b.pdf": the second name shares the first one's stem.
            names = [n.strip() for n in cells[0].split(",")]
            for name in names:
                if name.startswith("-"):
                    name = names[0].rsplit("-", 1)[0] + name
                found[name] = texts
    return found


def sanitized(exe):
    run = subprocess.run(["ldd", exe], capture_output=True, text=True)
    return "libasan" in run.stdout


def resident_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def run_capped(command, timeout, memory_mb, address_limit):
    """(outcome, exit status, stdout, stderr, seconds, peak MB); outcome is "", "hang" or "memory"."""
    # The limits are set by the shell that then becomes the command: a pre-exec hook is not safe
    # beside the worker threads.
    limits = "ulimit -c 0" + (f"; ulimit -v {address_limit >> 10}" if address_limit else "") + '; exec "$@"'
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        process = subprocess.Popen(["sh", "-c", limits, "sh", *command], stdout=out, stderr=err,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        outcome = ""
        peak = 0.0
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            peak = max(peak, resident_mb(process.pid))
            if peak > memory_mb:
                outcome = "memory"
            elif time.monotonic() - start > timeout:
                outcome = "hang"
            if outcome:
                os.killpg(process.pid, signal.SIGKILL)
                pid, status, usage = os.wait4(process.pid, 0)
                break
            time.sleep(0.02)
        seconds = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        peak = max(peak, usage.ru_maxrss / 1024)
        out.seek(0)
        err.seek(0)
        return (outcome, process.returncode, out.read().decode("utf-8", "replace"),
                err.read().decode("utf-8", "replace"), seconds, peak)


def check(path, export, args, expected_of, folder, address_limits):
    name = os.path.basename(path)
    target = os.path.join(folder, "out" + SUFFIX[export])
    password = PASSWORDS.get(name)
    if export == "glprobe-html":
        command = [args.glprobe, "html", path, target]
        exe = args.glprobe
    else:
        command = [args.tideconv, export, path, target] + (["--password", password] if password else [])
        exe = args.tideconv
    known = KNOWN.get((name, export)) or KNOWN.get((name, "*"))
    # A known hang need not cost the whole timeout on every run.
    timeout = min(args.timeout, KNOWN_TIMEOUT) if known else args.timeout
    outcome, status, stdout, stderr, seconds, peak = run_capped(command, timeout, args.memory, address_limits[exe])
    if export == "glprobe-html":
        found = re.search(r"result: (-?\d+)", stdout)
        result = found.group(1) if found else "-"
        refused = status != 0 or result != "1"
    else:
        found = re.search(r"(CPI_[A-Z0-9_]+) \((-?\d+)\)", stderr)
        result = f"{found.group(1)}({found.group(2)})" if found else ("CPI_OK(1)" if status == 0 else "-")
        refused = status != 0
    text_ok = "-"
    problems = []
    if outcome:
        problems.append(outcome)
    elif status < 0:
        problems.append(f"crash (signal {-status})")
    if SANITIZER_REPORT.search(stderr):
        problems.append("sanitizer report")
    if password and export == "glprobe-html":
        # Given no password, the conversion must refuse the file.
        if not outcome and not refused:
            problems.append("opened without its password")
    else:
        if not outcome and refused:
            problems.append("refused")
        if not refused and not os.path.exists(target):
            problems.append("no output")
    if export == "rtf" and not outcome and not refused and os.path.exists(target):
        with open(target, "rb") as f:
            broken = BRACES.check(f.read())
        if broken:
            problems.append("RTF groups: " + broken)
    expected = expected_of(path)
    if export == "text" and expected.get(name) and not outcome and not refused:
        with open(target, encoding="utf-8", errors="replace") as f:
            text = squeeze(f.read())
        missing = [t for t in expected[name] if squeeze(t) not in text]
        text_ok = "no" if missing else "yes"
        if missing:
            problems.append("text lacks " + "; ".join(repr(t) for t in missing))
    shutil.rmtree(folder)
    os.makedirs(folder)
    if not problems:
        verdict = "ok (its KNOWN entry can go)" if known else "ok"
    elif known:
        verdict = f"known: {known} ({', '.join(problems)})"
    else:
        verdict = "FAILED: " + ", ".join(problems)
    return name, export, result, seconds, peak, text_ok, verdict


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tideconv", required=True)
    parser.add_argument("--glprobe", required=True)
    parser.add_argument("--readme", help="the cases README (default: README.md beside the first file)")
    parser.add_argument("--timeout", type=float, default=30, help="seconds a run may take (default 30)")
    parser.add_argument("--memory", type=float, default=500, help="resident MB a run may take (default 500)")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--exports", default=",".join(EXPORTS), help="comma-separated, of: " + " ".join(EXPORTS))
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()

    slicer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test-slice.sh")
    files = subprocess.run(["sh", slicer, *args.paths], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    readmes = {}

    def expected(path):
        readme = args.readme or os.path.join(os.path.dirname(path), "README.md")
        if readme not in readmes:
            readmes[readme] = expected_texts(readme)
        return readmes[readme]

    for path in files:
        expected(path)
    exports = [e for e in args.exports.split(",") if e]
    for export in exports:
        if export not in EXPORTS:
            parser.error(f"unknown export {export}")
    address_limits = {exe: None if sanitized(exe) else int(args.memory * 4) << 20
                      for exe in (args.tideconv, args.glprobe)}

    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        work = [(path, export, os.path.join(scratch, str(i)))
                for i, (path, export) in enumerate((p, e) for p in files for e in exports)]
        for _, _, folder in work:
            os.makedirs(folder)
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            rows = list(pool.map(lambda w: check(w[0], w[1], args, expected, w[2], address_limits), work))

    width = max([len("file")] + [len(r[0]) for r in rows])
    print(f"{'file':<{width}}  {'export':<12}  {'result':<28}  {'seconds':>7}  {'MB':>6}  text  verdict")
    for name, export, result, seconds, peak, text_ok, verdict in rows:
        print(f"{name:<{width}}  {export:<12}  {result:<28}  {seconds:7.2f}  {peak:6.0f}  {text_ok:<4}  {verdict}")
    failed = sum(1 for r in rows if r[6].startswith("FAILED"))
    known = sum(1 for r in rows if r[6].startswith("known"))
    print(f"cases: {len(rows)} runs, {failed} failed, {known} known" if failed else
          f"cases: ok ({len(rows)} runs, {known} known)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
