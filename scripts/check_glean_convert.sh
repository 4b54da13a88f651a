#!/bin/sh
# `glprobe convert --kind 3` without a template writes the files of `glprobe html`, byte for
# byte; a missing, empty, broken or wrongly rooted template answers "result: 0" with exit status
# 2 and writes nothing; a half-inch margin cuts 42 pixels off the left and top of text-multipage's
# pictures. Usage: check_glean_convert.sh GLPROBE CORPUS_PDF_DIR (skipped without the corpus).
glprobe=$1; pdfs=$2
[ -f "$pdfs/text-multipage.pdf" ] || { echo skipped; exit 0; }
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
status=0
for f in text-multipage image-png-flate chart; do
  rm -rf "$out/doc.html" "$out/doc_files" "$out/ref"
  "$glprobe" html "$pdfs/$f.pdf" "$out/doc.html" >/dev/null || { echo "failed: html $f"; status=1; continue; }
  mkdir "$out/ref" && mv "$out/doc.html" "$out/doc_files" "$out/ref/"
  "$glprobe" convert --kind 3 "$pdfs/$f.pdf" "$out/doc.html" >/dev/null || { echo "failed: convert $f"; status=1; continue; }
  diff -r "$out/ref/doc.html" "$out/doc.html" >/dev/null && diff -r "$out/ref/doc_files" "$out/doc_files" >/dev/null ||
    { echo "failed: $f: convert differs from html"; status=1; }
done
rm -rf "$out/ref" "$out/doc.html" "$out/doc_files"
: >"$out/empty.xml"
printf '<Template><Options>' >"$out/broken.xml"
printf '<Settings><Options><UseOCR>2</UseOCR></Options></Settings>' >"$out/root.xml"
for t in "$out/missing.xml" "$out/empty.xml" "$out/broken.xml" "$out/root.xml"; do
  result=$("$glprobe" convert --kind 3 --template "$t" "$pdfs/text-multipage.pdf" "$out/doc.html" 2>"$out/err")
  code=$?
  if [ "$result" != "result: 0" ] || [ $code -ne 2 ] || [ ! -s "$out/err" ] || [ -e "$out/doc.html" ] || [ -e "$out/doc_files" ]; then
    echo "failed: template $(basename "$t"): '$result' (exit $code)"; status=1
  fi
done
printf '<Template><Options><Margins>0.5</Margins></Options></Template>' >"$out/margins.xml"
"$glprobe" convert --kind 3 --template "$out/margins.xml" "$pdfs/text-multipage.pdf" "$out/doc.html" >/dev/null ||
  { echo "failed: margins"; status=1; }
sizes=$(/usr/bin/python3 -c "
import glob, sys
from PIL import Image
print(' '.join(sorted({'%dx%d' % Image.open(f).size for f in glob.glob(sys.argv[1] + '/*.jpg')})))" "$out/doc_files")
[ "$sizes" = "665x958" ] || { echo "failed: margin pictures are $sizes"; status=1; }
exit $status
