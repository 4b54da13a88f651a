#!/usr/bin/env bash
# Time and peak resident memory of every export ("tideconv text|rtf|html|csv", "glprobe html")
# of pages of many strokes, beside "pdftotext" and "pdftoppm" of the same page: the slide page of
# a ruled table beside a diagram of 3,000 strokes that stroke-diagram-pdf writes, and the files
# given (the many-strokes cases of ../shared/corpus/cases-next, when they are there).
#   usage: tools/bench/stroke-pages.sh [BUILD_DIR] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
tideconv="$build/engine/api/tideconv/tideconv"
glprobe="$build/tools/glprobe/glprobe"
writer="$build/tools/bench/stroke-diagram-pdf"
for tool in "$tideconv" "$glprobe" "$writer"; do
  [[ -x $tool ]] || { echo "build $tool first" >&2; exit 1; }
done
for tool in pdftotext pdftoppm /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work/stroke-diagram.pdf"
files=("$work/stroke-diagram.pdf" "$@")
if (($# == 0)); then
  cases="${TIDE_CORPUS_DIR:-../shared/corpus}/cases-next"
  for name in slow-rtf-map-many-strokes slow-rtf-chart-axis-pairs slow-glean-soft-mask-in-form; do
    [[ -f $cases/$name.pdf ]] && files+=("$cases/$name.pdf")
  done
fi

# Seconds and peak resident set (MB) of one run.
run() { /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true; awk '{printf "%8.2f %8.1f", $1, $2 / 1024}' "$work/time"; }

printf '%-34s %-13s %8s %8s\n' file run seconds MB
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no $f: left out" >&2; continue; }
  name=$(basename "$f")
  printf '%-34s %-13s %s\n' "${name:0:34}" pdftotext "$(run pdftotext "$f" "$work/peer.txt")"
  printf '%-34s %-13s %s\n' "${name:0:34}" pdftoppm "$(run pdftoppm -r 72 -png "$f" "$work/peer")"
  for kind in text rtf html csv; do
    extension=$kind
    [[ $kind == text ]] && extension=txt
    printf '%-34s %-13s %s\n' "${name:0:34}" "tideconv $kind" "$(run "$tideconv" "$kind" "$f" "$work/out.$extension")"
  done
  printf '%-34s %-13s %s\n' "${name:0:34}" "glprobe html" "$(run "$glprobe" html "$f" "$work/glean.html")"
done
