#!/bin/sh
# Converts corpus PDFs with output kind 7, has LibreOffice export each RTF document as HTML and
# scores the rows of all its tables, stacked in order, against each truth table of the file
# (tools/rtf-rows.py, tools/sheet-score.py).
# usage: tools/rtf-rows-truth.sh GLPROBE CORPUS_DIR NAME...
set -eu
glprobe=$1; corpus=$2; shift 2
here=$(dirname "$0")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME="$work/home"; mkdir -p "$HOME"
for name in "$@"; do
  "$glprobe" convert --kind 7 "$corpus/pdf/$name.pdf" "$work/$name.rtf" >/dev/null
done
(cd "$work" && soffice --headless --convert-to html --outdir "$work" *.rtf >/dev/null 2>&1)
for name in "$@"; do
  python3 "$here/rtf-rows.py" "$work/$name.html" "$work/$name.csv"
  for truth in "$corpus/truth/$name".p*.csv; do
    echo "$(basename "$truth" .csv): $(python3 "$here/sheet-score.py" "$work/$name.csv" "$truth" | tr '\n' ' ')"
  done
done
