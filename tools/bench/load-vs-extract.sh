#!/usr/bin/env bash
# Pages per second of loading every page as a conversion loads it ("probe load": extraction
# plus the loader's passes: charsets, faces, private regions, links, vector graphics) beside
# the extraction alone with the loader's option word ("probe extract --options C07") and
# beside "pdftotext -layout" (poppler-utils), with the ratios, and the peak resident memory of
# the load and of the extraction (/usr/bin/time -v).
#   usage: tools/bench/load-vs-extract.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf and the largest PDF of the real-world corpus. The
# generated corpus is looked for in TIDE_CORPUS_DIR, ../shared/corpus by default.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
probe="$build/tools/probe/probe"
[[ -x $probe ]] || { echo "build $probe first" >&2; exit 1; }
for tool in hyperfine pdftotext pdfinfo /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$@")
if ((${#files[@]} == 0)); then
  files=("${TIDE_CORPUS_DIR:-../shared/corpus}/pdf/text-long.pdf")
  largest=$(largest_debian_pdf)
  [[ -n $largest ]] && files+=("$largest")
fi

# Peak resident set of one run in kB.
peak_kb() {
  /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || true
  awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt"
}

echo "pages per second; load/extract and load/pdftotext are rate ratios; peak resident memory in MB"
printf '%-28s %6s %8s %8s %10s %13s %15s %9s %9s %9s\n' file pages load extract pdftotext load/extract \
  load/pdftotext rss-load rss-extr rss-ratio
for f in "${files[@]}"; do
  pages=$(pdfinfo "$f" | awk '/^Pages:/ {print $2}')
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 5 --export-json "$json" -i --output=null \
    "$probe load $f" "$probe extract $f --options C07" "pdftotext -layout $f /dev/null" >/dev/null 2>&1
  rss_load=$(peak_kb "$probe" load "$f")
  rss_extract=$(peak_kb "$probe" extract "$f" --options C07)
  python3 - "$json" "$pages" "$(basename "$f")" "$rss_load" "$rss_extract" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
pages, name = int(sys.argv[2]), sys.argv[3]
rss_load, rss_extract = int(sys.argv[4]), int(sys.argv[5])
load, extract, poppler = (pages / r["mean"] for r in results)
print("%-28s %6d %8.1f %8.1f %10.1f %13.2f %15.2f %9.1f %9.1f %9.2f" % (
    name[:28], pages, load, extract, poppler, load / extract, load / poppler,
    rss_load / 1024, rss_extract / 1024, rss_load / rss_extract))
PY
done
