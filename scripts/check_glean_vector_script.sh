#!/bin/sh
# chart.pdf converted with VectorGraphicsToRTF 1: the page picture stays white (its strokes and
# fills went to the records), linework.js is copied beside it and loaded by the head, the page
# box's script block has one fillPolygon or fillRect per polygon record and one drawLine or
# fillRect per stroked segment of `glprobe vectors`; with chromium, the dumped page holds the
# shapes as SVG in the page box and the console shows no error. Skipped without the corpus.
#   usage: check_glean_vector_script.sh GLPROBE CORPUS_PDF_DIR
glprobe=$1; pdfs=$2
[ -f "$pdfs/chart.pdf" ] || { echo skipped; exit 0; }
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
status=0
printf '<Template><Options><VectorGraphicsToRTF>1</VectorGraphicsToRTF></Options></Template>' >"$out/v.xml"
"$glprobe" convert --kind 3 --template "$out/v.xml" "$pdfs/chart.pdf" "$out/chart.html" >/dev/null ||
  { echo "failed: convert"; exit 1; }
[ -f "$out/chart_files/linework.js" ] || { echo "failed: linework.js not copied"; status=1; }
grep -q '^<script type="text/javascript" src="chart_files/linework.js"></script>' "$out/chart.html" &&
  grep -q '^<script>var jg=new jsGraphics();</script>' "$out/chart.html" || { echo "failed: head"; status=1; }
white=$(/usr/bin/python3 -c "
import sys
from PIL import Image, ImageStat
print('%.2f' % (255 - ImageStat.Stat(Image.open(sys.argv[1]).convert('L')).mean[0]))" "$out/chart_files/image001.jpg")
awk "BEGIN { exit !($white < 1) }" || { echo "failed: picture differs from white by $white"; status=1; }
counts=$("$glprobe" vectors --page 1 "$pdfs/chart.pdf" | awk -F'\t' '$1 == "path" && $2 == 1 { p++ } $1 == "path" && $2 == 0 { s++ } END { print p + s, p }')
calls=$(grep -c '^jg\.\(fillPolygon\|fillRect\|drawLine\)(' "$out/chart.html")
[ "$calls" -eq "${counts% *}" ] && [ "${counts% *}" -gt 0 ] || { echo "failed: $calls drawing calls for $counts records"; status=1; }
if command -v chromium >/dev/null; then
  timeout 120 chromium --headless --no-sandbox --disable-gpu --enable-logging=stderr --v=0 --dump-dom \
    "file://$out/chart.html" >"$out/dom.html" 2>"$out/console.log"
  shapes=$(grep -o '<polygon\|<rect\|<line' "$out/dom.html" | wc -l)
  [ "$shapes" -eq "$calls" ] && grep -q '<svg' "$out/dom.html" || { echo "failed: $shapes shapes in the dumped page"; status=1; }
  ! grep -q 'CONSOLE' "$out/console.log" || { echo "failed: console:"; grep CONSOLE "$out/console.log"; status=1; }
fi
[ $status -eq 0 ] && echo "ok $calls shapes"
exit $status
