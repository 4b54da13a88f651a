#!/bin/sh
# Converts each PDF with `glprobe html` and compares every page picture with Ghostscript's
# drawing of the same page without its text, at the picture's size (tools/picture-diff.py:
# blurred mean grey difference). Prints "file page difference" and fails when a difference
# reaches LIMIT. With PEERS set (for example PEERS="mutool pdftoppm"), each line also gives how
# far those programs' drawings of the page at the picture's size lie from Ghostscript's, not held
# to the limit; they draw the page's text too, so the figure tells something only on pages
# without text. Usage: compare_glean_pictures.sh GLPROBE LIMIT FILE...
glprobe=$1; limit=$2; shift 2
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
here=$(dirname "$0")/..
status=0
for f in "$@"; do
  rm -rf "$out"/*
  "$glprobe" html "$f" "$out/doc.html" >/dev/null || { echo "failed: $f"; status=1; continue; }
  page=1
  for picture in "$out"/doc_files/image*.jpg; do
    size=$(djpeg -pnm "$picture" | sed -n 2p)
    w=${size% *}; h=${size#* }
    gs -q -dNOPAUSE -dBATCH -dSAFER -dFILTERTEXT -dGraphicsAlphaBits=4 -sDEVICE=png16m -dFirstPage=$page \
      -dLastPage=$page -dDEVICEWIDTHPOINTS=$w -dDEVICEHEIGHTPOINTS=$h -dFIXEDMEDIA -dPDFFitPage -r72 \
      -sOutputFile="$out/peer.png" "$f" 2>/dev/null
    djpeg -pnm "$picture" > "$out/ours.ppm"
    difference=$(/usr/bin/python3 "$here/tools/picture-diff.py" "$out/peer.png" "$out/ours.ppm")
    others=
    for other in ${PEERS:-}; do
      case $other in
        mutool) mutool draw -q -w "$w" -h "$h" -o "$out/other.png" "$f" "$page" 2>/dev/null ;;
        pdftoppm) pdftoppm -f "$page" -l "$page" -scale-to-x "$w" -scale-to-y "$h" -png -singlefile "$f" \
                    "$out/other" 2>/dev/null ;;
        *) echo "unknown peer: $other" >&2; exit 2 ;;
      esac
      others="$others $other $(/usr/bin/python3 "$here/tools/picture-diff.py" "$out/peer.png" "$out/other.png")"
    done
    echo "$(basename "$f") $page $difference${others:+ (peers:$others)}"
    awk -v d="$difference" -v l="$limit" 'BEGIN { exit !(d >= l) }' && status=1
    page=$((page + 1))
  done
done
exit $status
