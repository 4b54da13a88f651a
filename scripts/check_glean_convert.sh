#!/bin/sh
# `glprobe convert --kind 3` without a template writes the files of `glprobe html`, byte for
# byte; a missing, empty, broken or wrongly rooted template answers "result: 0" with exit status
# 2 and writes nothing; a half-inch margin cuts 42 pixels off the left and top of text-multipage's
# pictures; bImagesToBkgrnd 0 on image-png-flate gives eight img in one numbering, all listed,
# page pictures within 4 of gs without text and images, image files within 2 a sample of
# pdfimages -png (those two checks need gs, pdfimages, djpeg and python3-pil).
# Usage: check_glean_convert.sh GLPROBE CORPUS_PDF_DIR (skipped without the corpus).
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
rm -rf "$out/doc.html" "$out/doc_files"
printf '<Template><Options><bImagesToBkgrnd>0</bImagesToBkgrnd></Options></Template>' >"$out/own.xml"
"$glprobe" convert --kind 3 --template "$out/own.xml" "$pdfs/image-png-flate.pdf" "$out/doc.html" >/dev/null ||
  { echo "failed: images to files"; status=1; }
imgs=$(grep -c '<img src="doc_files/image00[1-8].jpg"' "$out/doc.html")
listed=$(grep -c '<output_file>doc_files/image00[1-8].jpg</output_file>' "$out/doc_files/filelist.xml")
[ "$imgs" = 8 ] && [ "$listed" = 8 ] || { echo "failed: $imgs img, $listed listed"; status=1; }
if command -v gs >/dev/null && command -v pdfimages >/dev/null && command -v djpeg >/dev/null &&
   /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  pdfimages -png "$pdfs/image-png-flate.pdf" "$out/peer" || status=1
  for p in 1 2 3 4; do
    ours=$(printf '%s/doc_files/image%03d.jpg' "$out" $((2 * p - 1)))
    size=$(djpeg -pnm "$ours" | sed -n 2p)
    gs -q -dNOPAUSE -dBATCH -dSAFER -dFILTERTEXT -dFILTERIMAGE -dGraphicsAlphaBits=4 -sDEVICE=png16m \
      -dFirstPage=$p -dLastPage=$p -dDEVICEWIDTHPOINTS=${size% *} -dDEVICEHEIGHTPOINTS=${size#* } -dFIXEDMEDIA \
      -dPDFFitPage -r72 -sOutputFile="$out/gs.png" "$pdfs/image-png-flate.pdf" 2>/dev/null
    djpeg -pnm "$ours" >"$out/ours.ppm"
    d=$(/usr/bin/python3 "$(dirname "$0")/../tools/picture-diff.py" "$out/gs.png" "$out/ours.ppm")
    awk "BEGIN { exit !($d < 4) }" || { echo "failed: page $p picture differs by $d"; status=1; }
  done
  /usr/bin/python3 -c "
import sys
from PIL import Image, ImageChops, ImageStat
bad = 0
for i in range(4):
    a = Image.open('%s/peer-%03d.png' % (sys.argv[1], i)).convert('RGB')
    b = Image.open('%s/doc_files/image%03d.jpg' % (sys.argv[1], 2 * i + 2)).convert('RGB')
    d = sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3 if a.size == b.size else 255
    if not d < 2:
        print('failed: image file %d differs by %.2f' % (i + 1, d)); bad = 1
sys.exit(bad)" "$out" || status=1
fi
exit $status
