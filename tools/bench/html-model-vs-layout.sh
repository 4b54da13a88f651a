#!/usr/bin/env bash
# Milliseconds per page of building the HTML writer's page model ("probe html-model": loading,
# analysis, phrases, measuring, fitting, tables and styles) beside loading and analysis alone
# ("probe layout --mode html --what text"), the model's share on top of them, and the peak
# resident memory of both (/usr/bin/time -v). Times are processor time (user and system, the
# means of hyperfine's runs), which a busy machine disturbs less than elapsed time; the
# elapsed medians follow.
#   usage: tools/bench/html-model-vs-layout.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf, table-ruled.pdf and the largest PDF of the real-world
# corpus. The generated corpus is looked for in TIDE_CORPUS_DIR, ../shared/corpus by default.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
probe="$build/tools/probe/probe"
[[ -x $probe ]] || { echo "build $probe first" >&2; exit 1; }
for tool in hyperfine pdfinfo /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$@")
if ((${#files[@]} == 0)); then
  corpus=${TIDE_CORPUS_DIR:-../shared/corpus}/pdf
  files=("$corpus/text-long.pdf" "$corpus/table-ruled.pdf")
  largest=$(largest_debian_pdf)
  [[ -n $largest ]] && files+=("$largest")
fi

peak_kb() {
  /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || true
  awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt"
}

echo "ms per page; model+ is the model's time over loading and analysis; peak resident memory in MB"
printf '%-28s %6s %9s %9s %8s %9s %9s %8s %9s %9s\n' file pages analysis model model+ rss-anal rss-model rss+ \
  wall-anal wall-model
for f in "${files[@]}"; do
  pages=$(pdfinfo "$f" | awk '/^Pages:/ {print $2}')
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 5 --export-json "$json" -i --output=null \
    "$probe layout $f --mode html --what text" "$probe html-model $f" >/dev/null 2>&1
  rss_layout=$(peak_kb "$probe" layout "$f" --mode html --what text)
  rss_model=$(peak_kb "$probe" html-model "$f")
  python3 - "$json" "$pages" "$(basename "$f")" "$rss_layout" "$rss_model" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
pages, name = int(sys.argv[2]), sys.argv[3]
rss_layout, rss_model = int(sys.argv[4]), int(sys.argv[5])
layout, model = ((r["user"] + r["system"]) * 1000 / pages for r in results)
wall_layout, wall_model = (statistics.median(r["times"]) * 1000 / pages for r in results)
print("%-28s %6d %9.2f %9.2f %7.0f%% %9.1f %9.1f %7.0f%% %9.2f %9.2f" % (
    name[:28], pages, layout, model, 100 * (model - layout) / layout, rss_layout / 1024, rss_model / 1024,
    100 * (rss_model - rss_layout) / rss_layout, wall_layout, wall_model))
PY
done
