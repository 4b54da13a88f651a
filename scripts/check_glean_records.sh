#!/bin/sh
# Interprets every page of every PDF under the given folders that glprobe opens, one process per
# file: `glprobe records --all` fails when a page that loads gives no display list. Files glprobe
# refuses (exit status 2) are left out. Usage: check_glean_records.sh GLPROBE DIR... (a share of
# the files with TIDE_TEST_SLICE, see test-slice.sh)
glprobe=$1; shift
out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
status=0; files=0; pages=0
for dir in "$@"; do
  [ -d "$dir" ] || continue
  for f in $(sh "$(dirname "$0")/test-slice.sh" "$dir"); do
    "$glprobe" records --all "$f" >"$out" 2>"$err"
    code=$?
    [ $code -eq 2 ] && continue
    if [ $code -ne 0 ]; then
      echo "failed: $f: exit $code"; tail -5 "$err"; status=1; continue
    fi
    done_pages=$(wc -l <"$out")
    [ "$done_pages" -gt 0 ] || continue
    files=$((files + 1))
    pages=$((pages + done_pages))
  done
done
echo "$files files, $pages pages interpreted"
exit $status
