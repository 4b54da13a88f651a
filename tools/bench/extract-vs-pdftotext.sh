#!/usr/bin/env bash
# Pages per second for extracting the text of every page ("probe text": ExtractPage on each
# page) beside two peers on the same files, pdftotext (poppler-utils) and "mutool convert -F
# text" (mupdf-tools), our rate divided by each peer's (by wall time, and by CPU time, user and
# system, which a busy machine disturbs less), and the peak resident memory (MB) of one run of
# each.
#   usage: tools/bench/extract-vs-pdftotext.sh [BUILD_DIR] [FILE...]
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
for tool in hyperfine pdftotext pdfinfo mutool; do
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

peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; tail -1 "$work/rss" | awk '{printf "%.1f", $1 / 1024}'; }

echo "pages per second; ours divided by each peer's; peak resident MB of one run (ours, pdftotext, mutool)"
printf '%-28s %6s %9s %10s %9s %14s %11s %19s %17s\n' file pages ours pdftotext mutool ours/pdftotext ours/mutool "ours/pdftotext cpu" "peak MB"
for f in "${files[@]}"; do
  pages=$(pdfinfo "$f" | awk '/^Pages:/ {print $2}')
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 10 --export-json "$json" -i \
    "$probe text $f" "pdftotext $f /dev/null" "mutool convert -F text -o /dev/null $f" >/dev/null 2>&1
  mb="$(peak "$probe" text "$f") $(peak pdftotext "$f" /dev/null) $(peak mutool convert -F text -o /dev/null "$f")"
  python3 - "$json" "$pages" "$(basename "$f")" "$mb" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
pages, name = int(sys.argv[2]), sys.argv[3]
ours, poppler, mupdf = (pages / r["mean"] for r in results)
cpu = [r["user"] + r["system"] for r in results]
print("%-28s %6d %9.1f %10.1f %9.1f %14.2f %11.2f %19.2f %17s" % (name[:28], pages, ours, poppler, mupdf, ours / poppler,
                                                                ours / mupdf, cpu[1] / cpu[0], "/".join(sys.argv[4].split())))
EOF
done
