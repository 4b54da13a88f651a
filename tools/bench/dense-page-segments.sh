#!/usr/bin/env bash
# Time and peak memory of the page analysis of a dense page of PHRASES phrases (5,000 unless
# given; a table of small numbers written by dense-page-pdf): --what segments stops printing
# at the text rectangles and text boxes, --what lines prints the lines of the analysed blocks.
#   usage: tools/bench/dense-page-segments.sh [BUILD_DIR] [PHRASES]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
phrases=${2:-5000}
probe="$build/tools/probe/probe"
writer="$build/tools/bench/dense-page-pdf"
[[ -x $probe && -x $writer ]] || { echo "build $probe and $writer first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
pdf="$dir/dense.pdf"
"$writer" "$pdf" "$phrases"
for what in lines segments; do
  /usr/bin/time -f "$what: %e s, %M KB" "$probe" layout "$pdf" --what "$what" >"$dir/$what.txt"
  echo "  $(grep -c '' "$dir/$what.txt") output lines"
done
