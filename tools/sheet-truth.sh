#!/bin/sh
# Converts corpus PDFs with output kind 2, has LibreOffice turn both files into CSV, checks that
# the two give the same cells and scores each truth table of the file (tools/sheet-score.py).
# usage: tools/sheet-truth.sh GLPROBE CORPUS_DIR NAME...
set -eu
glprobe=$1; corpus=$2; shift 2
here=$(dirname "$0")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME="$work/home"; mkdir -p "$HOME"
filter='csv:Text - txt - csv (StarCalc):44,34,76,1'
for name in "$@"; do
  "$glprobe" convert --kind 2 "$corpus/pdf/$name.pdf" "$work/$name.xls" >/dev/null
  mkdir -p "$work/xls" "$work/ods"
  soffice --headless --convert-to "$filter" --outdir "$work/xls" "$work/$name.xls" >/dev/null 2>&1
  soffice --headless --convert-to "$filter" --outdir "$work/ods" "$work/$name.ods" >/dev/null 2>&1
  if cmp -s "$work/xls/$name.csv" "$work/ods/$name.csv"; then same=same; else same=DIFFERENT; fi
  for truth in "$corpus/truth/$name".p*.csv; do
    echo "$(basename "$truth" .csv): $(python3 "$here/sheet-score.py" "$work/xls/$name.csv" "$truth" | tr '\n' ' ')xls/ods $same"
  done
done
