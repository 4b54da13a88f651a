#!/usr/bin/env bash
# Pages per second of extraction plus the whole page analysis ("probe layout --what groups":
# ExtractPage, the vector graphics pass and AnalyzePage as the RTF writer runs it, on every
# page) beside "pdftotext -layout" on the same files, our rate divided by its rate, and the
# peak resident memory of both.
#   usage: tools/bench/layout-vs-pdftotext.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf, the largest PDF of the real-world corpus and a dense
# page of 5,000 phrases that dense-page-pdf (built beside the probe) writes. The generated
# corpus is looked for in TIDE_CORPUS_DIR, ../shared/corpus by default.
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
  dense=$(dense_page_pdf "$build" "$work")
  [[ -n $dense ]] && files+=("$dense")
fi

# Peak resident set of one run, in megabytes.
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; awk '{printf "%.1f", $1 / 1024}' "$work/rss"; }

echo "pages per second and peak resident memory (MB); our rate divided by pdftotext's"
printf '%-28s %6s %9s %10s %8s %9s %12s\n' file pages ours pdftotext ratio "ours MB" "pdftotext MB"
for f in "${files[@]}"; do
  pages=$(pdfinfo "$f" | awk '/^Pages:/ {print $2}')
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 3 --export-json "$json" -i \
    "$probe layout $f --what groups" "pdftotext -layout $f /dev/null" >/dev/null 2>&1
  ours_mb=$(peak "$probe" layout "$f" --what groups)
  peer_mb=$(peak pdftotext -layout "$f" /dev/null)
  python3 - "$json" "$pages" "$(basename "$f")" "$ours_mb" "$peer_mb" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
pages, name = int(sys.argv[2]), sys.argv[3]
ours, peer = (pages / r["mean"] for r in results)
print("%-28s %6d %9.1f %10.1f %8.2f %9s %12s" % (name[:28], pages, ours, peer, ours / peer, sys.argv[4], sys.argv[5]))
PY
done
