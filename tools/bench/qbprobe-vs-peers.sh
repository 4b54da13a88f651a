#!/usr/bin/env bash
# The desktop program's outside converters through qbprobe beside their peers, in one run:
# - pages per second and peak memory of `qbprobe image` (PNG and JPEG at 96 dpi) beside
#   `pdftoppm -r 96` (same formats) and `mutool draw -r 96` (PNG), with the ratios to mutool,
#   on the corpus's text-long.pdf and the largest PDF of the Debian set (or the files given);
# - seconds of `qbprobe text` beside `pdftotext` on the same files;
# - files per second of `qbprobe open` over the corpus, one process per file as the program's
#   list adds them (the first line is a process that opens nothing, for its start-up cost).
#   usage: tools/bench/qbprobe-vs-peers.sh [BUILD_DIR] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
qbprobe="$build/frontend/qbprobe"
[[ -x $qbprobe ]] || { echo "build $qbprobe first" >&2; exit 1; }
for t in pdftoppm mutool pdftotext pdfinfo; do command -v $t >/dev/null || { echo "needs $t" >&2; exit 1; }; done
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
  files=(../shared/corpus/pdf/text-long.pdf)
  largest=$(largest_debian_pdf)
  [[ -n $largest ]] && files+=("$largest")
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

measure() { # command... : "seconds peak-KB"
  /usr/bin/time -f '%e %M' -o "$dir/time" "$@" >/dev/null 2>&1 || true
  tail -1 "$dir/time"
}

printf '%-28s %5s %-18s %8s %8s %10s %8s\n' file pages program "p/s" "peak MB" "vs mutool" "mem x"
for f in "${files[@]}"; do
  pages=$(pdfinfo "$f" 2>/dev/null | sed -n 's/^Pages: *//p')
  [[ -n $pages ]] || { echo "$f: no page count" >&2; continue; }
  name=$(basename "$f")
  read -r mt mm < <(measure mutool draw -r 96 -o "$dir/m%d.png" "$f"); rm -f "$dir"/m*.png
  row() { # label seconds KB
    printf '%-28s %5d %-18s %8.1f %8.1f %10.2f %8.2f\n' "$name" "$pages" "$1" "$(echo "$pages / $2" | bc -l)" \
      "$(echo "$3 / 1024" | bc -l)" "$(echo "$2 / $mt" | bc -l)" "$(echo "$3 / $mm" | bc -l)"
  }
  for format in 4 2; do
    read -r t m < <(measure "$qbprobe" image --format $format --res 96 --depth 24 "$f" "$dir/q"); rm -rf "$dir/q"
    row "qbprobe $([[ $format == 4 ]] && echo PNG || echo JPEG)" "$t" "$m"
  done
  read -r t m < <(measure pdftoppm -r 96 -png "$f" "$dir/p"); rm -f "$dir"/p*
  row "pdftoppm PNG" "$t" "$m"
  read -r t m < <(measure pdftoppm -r 96 -jpeg "$f" "$dir/p"); rm -f "$dir"/p*
  row "pdftoppm JPEG" "$t" "$m"
  row "mutool draw PNG" "$mt" "$mm"
  read -r qt qm < <(measure "$qbprobe" text "$f" "$dir/q.txt")
  read -r pt pm < <(measure pdftotext "$f" "$dir/p.txt")
  printf '%-28s text: qbprobe %.2f s, pdftotext %.2f s, ratio %.2f\n' "$name" "$qt" "$pt" "$(echo "$qt / $pt" | bc -l)"
done

corpus=(../shared/corpus/pdf/*.pdf)
start=$(date +%s.%N)
"$qbprobe" open "$dir/none.pdf" >/dev/null 2>&1 || true
one=$(echo "$(date +%s.%N) - $start" | bc -l)
start=$(date +%s.%N)
for f in "${corpus[@]}"; do "$qbprobe" open "$f" >/dev/null 2>&1 || true; done
all=$(echo "$(date +%s.%N) - $start" | bc -l)
printf 'qbprobe open: %d files in %.2f s, %.1f files/s (a process that opens nothing: %.3f s)\n' \
  "${#corpus[@]}" "$all" "$(echo "${#corpus[@]} / $all" | bc -l)" "$one"
