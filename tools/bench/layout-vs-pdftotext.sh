#!/usr/bin/env bash
# Time and peak resident memory of the whole page analysis as text ("probe layout --what text":
# extraction, the vector graphics pass and AnalyzePage on every page, one thread) beside
# "pdftotext -layout" on the same files, with our figure divided by its figure; then how the
# time of the dense page grows from 5,000 to 10,000 phrases, and that of the page of small stroked
# boxes (four rules each) from 10,000 to 20,000 boxes.
#   usage: tools/bench/layout-vs-pdftotext.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf, bashref.pdf and the largest PDF of the real-world corpus
# (when they are there), the dense pages of 5,000 and 10,000 phrases that dense-page-pdf
# (built beside the probe) writes and the pages of 10,000 and 20,000 boxes box-page-pdf writes. The generated corpus is looked for in TIDE_CORPUS_DIR,
# ../shared/corpus by default.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
probe="$build/tools/probe/probe"
[[ -x $probe ]] || { echo "build $probe first" >&2; exit 1; }
for tool in hyperfine pdftotext /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$@")
dense5="" dense10="" boxes10="" boxes20=""
if ((${#files[@]} == 0)); then
  files=("${TIDE_CORPUS_DIR:-../shared/corpus}/pdf/text-long.pdf")
  debian="${XDG_CACHE_HOME:-$HOME/.cache}/pdf-corpus-debian/pdf"
  bashref=$(find "$debian" -name bashref.pdf -type f 2>/dev/null | head -1)
  [[ -n $bashref ]] && files+=("$bashref")
  largest=$(largest_debian_pdf)
  [[ -n $largest && $largest != "$bashref" ]] && files+=("$largest")
  dense5=$(dense_page_pdf "$build" "$work" 5000)
  dense10=$(dense_page_pdf "$build" "$work" 10000)
  [[ -n $dense5 ]] && files+=("$dense5")
  [[ -n $dense10 ]] && files+=("$dense10")
  boxes10=$(box_page_pdf "$build" "$work" 10000)
  boxes20=$(box_page_pdf "$build" "$work" 20000)
  [[ -n $boxes10 ]] && files+=("$boxes10")
  [[ -n $boxes20 ]] && files+=("$boxes20")
fi

# Peak resident set of one run, in megabytes.
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; tail -1 "$work/rss" | awk '{printf "%.1f", $1 / 1024}'; }

declare -A ours_time
echo "mean seconds and peak resident memory (MB) of one run; ratio = ours / pdftotext"
printf '%-30s %8s %10s %7s %8s %12s %7s\n' file ours pdftotext ratio "ours MB" "pdftotext MB" ratio
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no $f: left out" >&2; continue; }
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 3 --export-json "$json" -i \
    "$probe layout $f --what text" "pdftotext -layout $f /dev/null" >/dev/null 2>&1
  ours_mb=$(peak "$probe" layout "$f" --what text)
  peer_mb=$(peak pdftotext -layout "$f" /dev/null)
  line=$(python3 - "$json" "$(basename "$f")" "$ours_mb" "$peer_mb" <<'PY'
import json, sys
ours, peer = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
name, ours_mb, peer_mb = sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
print("%.4f %-30s %8.3f %10.3f %7.2f %8.1f %12.1f %7.2f" % (ours, name[:30], ours, peer, ours / peer, ours_mb, peer_mb,
                                                          ours_mb / peer_mb if peer_mb else 0))
PY
)
  ours_time[$f]=${line%% *}
  echo "${line#* }"
done
if [[ -n $dense5 && -n $dense10 ]]; then
  awk -v a="${ours_time[$dense5]}" -v b="${ours_time[$dense10]}" \
    'BEGIN { printf "dense page, 10,000 phrases against 5,000: %.2f times the time\n", b / a }'
fi
if [[ -n $boxes10 && -n $boxes20 ]]; then
  awk -v a="${ours_time[$boxes10]}" -v b="${ours_time[$boxes20]}" \
    'BEGIN { printf "box page, 20,000 boxes against 10,000: %.2f times the time\n", b / a }'
fi
