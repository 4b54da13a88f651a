#!/usr/bin/env bash
# Time and peak resident memory of the HTML 4 conversion ("tideconv html") beside
# "pdftohtml -s -i -noframes", gleanhtml's "glprobe html" and "tideconv text" (the loading and
# analysis the HTML shares), with the ratios: ours over tideconv text, over pdftohtml and over
# glprobe. "page MB" is the largest peak of one page converted alone (at most 30 pages, spread
# over the document), to compare with the whole document's.
#   usage: tools/bench/html-vs-peers.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf, layout-statement.pdf and image-dct.pdf of the generated
# corpus (TIDE_CORPUS_DIR, ../shared/corpus by default), bashref.pdf and the largest PDF of the
# real-world corpus when they are there.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
tideconv="$build/engine/api/tideconv/tideconv"
glprobe="$build/tools/glprobe/glprobe"
for tool in "$tideconv" "$glprobe"; do
  [[ -x $tool ]] || { echo "build $tool first" >&2; exit 1; }
done
for tool in hyperfine pdftohtml /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ours"

files=("$@")
if ((${#files[@]} == 0)); then
  corpus="${TIDE_CORPUS_DIR:-../shared/corpus}/pdf"
  files=("$corpus/text-long.pdf" "$corpus/layout-statement.pdf" "$corpus/image-dct.pdf")
  debian="${XDG_CACHE_HOME:-$HOME/.cache}/pdf-corpus-debian/pdf"
  bashref=$(find "$debian" -name bashref.pdf -type f 2>/dev/null | head -1)
  [[ -n $bashref ]] && files+=("$bashref")
  largest=$(largest_debian_pdf)
  [[ -n $largest && $largest != "$bashref" ]] && files+=("$largest")
fi

# Peak resident set of one run, in megabytes.
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; tail -1 "$work/rss" | awk '{printf "%.1f", $1 / 1024}'; }

echo "mean seconds and peak resident memory (MB) of one run; ratios are ours (html) over the run's"
printf '%-24s %-10s %8s %7s %8s %7s %8s\n' file run seconds "x" MB "x" "page MB"
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no $f: left out" >&2; continue; }
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 3 --export-json "$json" -i \
    "$tideconv html $f $work/ours/out.html --quiet" \
    "$tideconv text $f $work/out.txt --quiet" \
    "pdftohtml -s -i -noframes -q $f $work/peer.html" \
    "$glprobe html $f $work/glean.html" >/dev/null 2>&1
  mb=("$(peak "$tideconv" html "$f" "$work/ours/out.html" --quiet)" "$(peak "$tideconv" text "$f" "$work/out.txt" --quiet)"
      "$(peak pdftohtml -s -i -noframes -q "$f" "$work/peer.html")" "$(peak "$glprobe" html "$f" "$work/glean.html")")
  pages=$("$tideconv" pages "$f" 2>/dev/null || echo 0)
  page_mb=0
  step=$(( pages > 30 ? (pages + 29) / 30 : 1 ))
  for ((p = 1; p <= pages; p += step)); do
    m=$(peak "$tideconv" html "$f" "$work/ours/page.html" --quiet --pages "$p-$p")
    page_mb=$(python3 -c "print(max($page_mb, $m))")
  done
  python3 - "$json" "$(basename "$f")" "$page_mb" "${mb[@]}" <<'PY'
import json, sys
means = [r["mean"] for r in json.load(open(sys.argv[1]))["results"]]
name, page_mb, mb = sys.argv[2], float(sys.argv[3]), [float(m) for m in sys.argv[4:8]]
names = ["html", "text", "pdftohtml", "glprobe"]
for i, run in enumerate(names):
    ratio = lambda a, b: "%7.2f" % (a / b) if b else "      -"
    print("%-24s %-10s %8.3f %s %8.1f %s %8s" % (name[:24], run, means[i], ratio(means[0], means[i]) if i else "       ",
          mb[i], ratio(mb[0], mb[i]) if i else "       ", "%.1f" % page_mb if i == 0 else ""))
PY
done
