#!/usr/bin/env bash
# Time per page and peak resident memory of building and fitting the RTF runs of every text
# group ("probe rtf-runs": extraction, analysis, runs, fitting) beside extraction and analysis
# alone ("probe layout --what groups"), with what the runs and fitting add as a share of the
# analysis. The aim: the runs and fitting add at most half the analysis time and at most 10 %
# to its peak memory.
#   usage: tools/bench/rtf-runs-vs-layout.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf and layout-writer-tables.pdf of the generated corpus
# (TIDE_CORPUS_DIR, ../shared/corpus by default) and the largest PDF of the real-world corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
probe="$build/tools/probe/probe"
[[ -x $probe ]] || { echo "build $probe first" >&2; exit 1; }
for tool in hyperfine qpdf /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
usage=$("$probe" 2>&1 || true)
[[ $usage == *rtf-runs* ]] || { echo "$probe has no rtf-runs command yet" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$@")
if ((${#files[@]} == 0)); then
  corpus="${TIDE_CORPUS_DIR:-../shared/corpus}/pdf"
  files=("$corpus/text-long.pdf" "$corpus/layout-writer-tables.pdf")
  largest=$(largest_debian_pdf)
  [[ -n $largest ]] && files+=("$largest")
fi

# Peak resident set of one run, in megabytes.
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; tail -1 "$work/rss" | awk '{printf "%.1f", $1 / 1024}'; }

echo "milliseconds per page (mean of runs) and peak resident memory (MB) of one run"
echo "added = (runs - analysis) / analysis, in time and in memory"
printf '%-28s %6s %10s %10s %7s %11s %8s %7s\n' file pages analysis runs added "analysis MB" "runs MB" added
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no $f: left out" >&2; continue; }
  pages=$(qpdf --show-npages "$f" 2>/dev/null || echo 1)
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 3 --export-json "$json" -i \
    "$probe layout $f --what groups" "$probe rtf-runs $f" >/dev/null 2>&1
  analysis_mb=$(peak "$probe" layout "$f" --what groups)
  runs_mb=$(peak "$probe" rtf-runs "$f")
  python3 - "$json" "$(basename "$f")" "$pages" "$analysis_mb" "$runs_mb" <<'PY'
import json, sys
analysis, runs = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
name, pages, analysis_mb, runs_mb = sys.argv[2], max(1, int(sys.argv[3])), float(sys.argv[4]), float(sys.argv[5])
print("%-28s %6d %10.2f %10.2f %6.0f%% %11.1f %8.1f %6.0f%%" % (
    name[:28], pages, analysis * 1000 / pages, runs * 1000 / pages, (runs - analysis) / analysis * 100,
    analysis_mb, runs_mb, (runs_mb - analysis_mb) / analysis_mb * 100 if analysis_mb else 0))
PY
done
