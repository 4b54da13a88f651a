#!/bin/sh
# Converts every PDF under the given folders with `glprobe html` (libgleanhtml.so, as a host
# program loads it), each within 60 seconds. Encrypted files that the reader refuses (glprobe info
# exits 2) must answer "result: 0" and leave no HTML file; every other file "result: 1" with an
# HTML file whose pictures all exist. Usage: check_glean_html.sh GLPROBE DIR... (a share of the
# files with TIDE_TEST_SLICE, see test-slice.sh)
glprobe=$1; shift
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
status=0; files=0
for dir in "$@"; do
  [ -d "$dir" ] || continue
  for f in $(sh "$(dirname "$0")/test-slice.sh" "$dir"); do
    files=$((files + 1))
    "$glprobe" info "$f" >/dev/null 2>&1
    refused=$([ $? -eq 2 ] && echo 1 || echo 0)
    rm -rf "$out"/*
    result=$(timeout 60 "$glprobe" html "$f" "$out/doc.html" 2>"$out/err")
    code=$?
    if [ $code -eq 124 ]; then
      echo "failed: $f: over 60 seconds"; status=1; continue
    fi
    if [ "$refused" = 1 ]; then
      if [ "$result" != "result: 0" ] || [ -e "$out/doc.html" ]; then
        echo "failed: $f: refused file gave '$result'"; status=1
      fi
      continue
    fi
    if [ "$result" != "result: 1" ] || [ ! -f "$out/doc.html" ]; then
      echo "failed: $f: '$result' (exit $code)"; cat "$out/err"; status=1; continue
    fi
    if grep -q "$(printf '\r\r')" "$out/doc.html"; then
      echo "failed: $f: doubled CR"; status=1
    fi
    for src in $(grep -o '<img src="[^"]*"' "$out/doc.html" | sed 's/<img src="//; s/"$//'); do
      [ -f "$out/$src" ] || { echo "failed: $f: missing picture $src"; status=1; }
    done
  done
done
echo "$files files converted"
exit $status
