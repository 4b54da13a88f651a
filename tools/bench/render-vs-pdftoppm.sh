#!/usr/bin/env bash
# Pages per second of glprobe render at 64 dpi beside pdftoppm -r 64 on the same pages: every
# page of the corpus's text-long.pdf and of the largest PDF of the Debian set (or the files
# given). Each page is one process for both, so opening the file is counted for both; the
# pictures go to a scratch folder.
#   usage: tools/bench/render-vs-pdftoppm.sh [BUILD_DIR] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
glprobe="$build/tools/glprobe/glprobe"
[[ -x $glprobe ]] || { echo "build $glprobe first" >&2; exit 1; }
command -v pdftoppm >/dev/null || { echo "needs pdftoppm" >&2; exit 1; }
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
  files=(../shared/corpus/pdf/text-long.pdf)
  largest=$(largest_debian_pdf)
  [[ -n $largest ]] && files+=("$largest")
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

seconds() { # command... : wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

printf '%-40s %6s %14s %14s\n' file pages "glprobe p/s" "pdftoppm p/s"
for f in "${files[@]}"; do
  pages=$(pdfinfo "$f" 2>/dev/null | sed -n 's/^Pages: *//p')
  [[ -n $pages ]] || { echo "$f: no page count" >&2; continue; }
  ours() { for ((p = 1; p <= pages; p++)); do "$glprobe" render --page "$p" --dpi 64 "$f" "$dir/g.png" >/dev/null 2>&1 || true; done; }
  peer() { for ((p = 1; p <= pages; p++)); do pdftoppm -r 64 -f "$p" -l "$p" -png -singlefile "$f" "$dir/p" 2>/dev/null || true; done; }
  a=$(seconds ours)
  b=$(seconds peer)
  printf '%-40s %6d %14.1f %14.1f\n' "$(basename "$f")" "$pages" "$(echo "$pages / $a" | bc -l)" "$(echo "$pages / $b" | bc -l)"
done
