#!/usr/bin/env bash
# Time and peak resident memory of the table and text conversions ("tideconv csv", "tideconv
# text") beside "pdftotext -layout" and beside the analysis alone ("probe layout --what text"),
# with the ratios: ours over pdftotext, and the drivers over the analysis alone.
#   usage: tools/bench/drivers-vs-pdftotext.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf and layout-statement.pdf of the generated corpus
# (TIDE_CORPUS_DIR, ../shared/corpus by default), bashref.pdf and the largest PDF of the
# real-world corpus when they are there.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
probe="$build/tools/probe/probe"
tideconv="$build/engine/api/tideconv/tideconv"
for tool in "$probe" "$tideconv"; do
  [[ -x $tool ]] || { echo "build $tool first" >&2; exit 1; }
done
for tool in hyperfine pdftotext /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$@")
if ((${#files[@]} == 0)); then
  corpus="${TIDE_CORPUS_DIR:-../shared/corpus}/pdf"
  files=("$corpus/text-long.pdf" "$corpus/layout-statement.pdf")
  debian="${XDG_CACHE_HOME:-$HOME/.cache}/pdf-corpus-debian/pdf"
  bashref=$(find "$debian" -name bashref.pdf -type f 2>/dev/null | head -1)
  [[ -n $bashref ]] && files+=("$bashref")
  largest=$(largest_debian_pdf)
  [[ -n $largest && $largest != "$bashref" ]] && files+=("$largest")
fi

# Peak resident set of one run, in megabytes.
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; tail -1 "$work/rss" | awk '{printf "%.1f", $1 / 1024}'; }

echo "mean seconds and peak resident memory (MB) of one run"
echo "x pdftotext: ours / pdftotext -layout; x analysis: ours / probe layout --what text"
printf '%-26s %-9s %8s %6s %6s %8s %6s %6s\n' file run seconds "x pdft" "x anal" MB "x pdft" "x anal"
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no $f: left out" >&2; continue; }
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 3 --export-json "$json" -i \
    "pdftotext -layout $f $work/peer.txt" \
    "$probe layout $f --what text" \
    "$tideconv csv $f $work/out.csv --quiet" \
    "$tideconv text $f $work/out.txt --quiet" >/dev/null 2>&1
  mb=("$(peak pdftotext -layout "$f" "$work/peer.txt")" "$(peak "$probe" layout "$f" --what text)"
      "$(peak "$tideconv" csv "$f" "$work/out.csv" --quiet)" "$(peak "$tideconv" text "$f" "$work/out.txt" --quiet)")
  python3 - "$json" "$(basename "$f")" "${mb[@]}" <<'PY'
import json, sys
means = [r["mean"] for r in json.load(open(sys.argv[1]))["results"]]
name, mb = sys.argv[2], [float(m) for m in sys.argv[3:7]]
names = ["pdftotext", "analysis", "csv", "text"]
for i, run in enumerate(names):
    ratio = lambda a, b: "%6.2f" % (a / b) if b else "     -"
    print("%-26s %-9s %8.3f %s %s %8.1f %s %s" % (name[:26], run, means[i], ratio(means[i], means[0]),
          ratio(means[i], means[1]) if i >= 2 else "      ", mb[i], ratio(mb[i], mb[0]),
          ratio(mb[i], mb[1]) if i >= 2 else "      "))
PY
done
