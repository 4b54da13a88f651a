#!/bin/sh
# Vector graphics of pages drawn by glprobe render (64 dpi, text and images skipped) beside gs
# with text and images filtered out, compared by tools/picture-diff.py; prints one figure a
# page and exits 1 when one is 4 or more. Pages are FILE:PAGE; with none, the corpus pages
# the renderer is held to: chart.pdf, both pages of table-ruled.pdf, ghostscript-ps2pdf.pdf
# and every page of rotated.pdf.
#   usage: tools/render-vs-gs.sh GLPROBE [FILE:PAGE...]
glprobe=$1; shift
here=$(dirname "$0")
corpus=${TIDE_CORPUS_DIR:-$here/../../shared/corpus}/pdf
if [ $# -eq 0 ]; then
  set -- "$corpus/chart.pdf:1" "$corpus/table-ruled.pdf:1" "$corpus/table-ruled.pdf:2" "$corpus/ghostscript-ps2pdf.pdf:1"
  n=$(pdfinfo "$corpus/rotated.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
  p=1; while [ "$p" -le "${n:-0}" ]; do set -- "$@" "$corpus/rotated.pdf:$p"; p=$((p + 1)); done
fi
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
status=0
for spec in "$@"; do
  f=${spec%:*}; p=${spec##*:}
  "$glprobe" render --page "$p" --dpi 64 --skip-text --skip-images "$f" "$out/ours.png" >/dev/null 2>&1 || { echo "$spec: glprobe failed"; status=1; continue; }
  gs -q -dNOPAUSE -dBATCH -dSAFER -dFILTERTEXT -dFILTERIMAGE -dGraphicsAlphaBits=4 -sDEVICE=png16m -r64 \
     -dFirstPage="$p" -dLastPage="$p" -sOutputFile="$out/gs.png" "$f" >/dev/null 2>&1
  d=$(/usr/bin/python3 "$here/picture-diff.py" "$out/gs.png" "$out/ours.png")
  echo "$(basename "$f") page $p: $d"
  awk "BEGIN { exit !($d < 4) }" || status=1
done
exit $status
