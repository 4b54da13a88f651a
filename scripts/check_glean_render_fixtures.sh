#!/bin/sh
# Draws the renderer's test documents with glprobe at 64 dpi and compares them with
# pdftoppm -r 64 (tools/picture-diff.py, below 4). Page 3 of unbalanced-q.pdf begins with a Q
# that restores nothing: pdftoppm stops the page there, so that page is compared with mutool,
# which goes on as glprobe does. A form drawing itself and a page of many image draws must
# draw without failing. Usage: check_glean_render_fixtures.sh GLPROBE FIXTURE_DIR SOURCE_DIR
glprobe=$1; fixtures=$2; source=$3
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
status=0
compare() { # FILE PAGE PEER
  f=$fixtures/$1
  "$glprobe" render --page "$2" --dpi 64 "$f" "$out/ours.png" >/dev/null || { echo "$1 page $2: glprobe failed"; status=1; return; }
  case $3 in
    pdftoppm) pdftoppm -r 64 -f "$2" -l "$2" -png -singlefile "$f" "$out/peer" 2>/dev/null ;;
    mutool) command -v mutool >/dev/null || { echo "$1 page $2: no mutool, skipped"; return; }
            mutool draw -q -r 64 -o "$out/peer.png" "$f" "$2" 2>/dev/null ;;
  esac
  d=$(/usr/bin/python3 "$source/tools/picture-diff.py" "$out/peer.png" "$out/ours.png")
  echo "$1 page $2 against $3: $d"
  awk "BEGIN { exit !($d < 4) }" || status=1
}
compare unbalanced-q.pdf 1 pdftoppm
compare unbalanced-q.pdf 2 pdftoppm
compare unbalanced-q.pdf 3 mutool
for f in form-draws-itself.pdf many-image-draws.pdf; do
  "$glprobe" render --page 1 "$fixtures/$f" "$out/ours.png" >/dev/null || { echo "$f: glprobe failed"; status=1; }
done
exit $status
