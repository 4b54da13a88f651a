#!/bin/sh
# Interprets every page of every PDF under the given folders that glprobe opens; fails when
# fewer pages give a display list than glprobe pages lists. Usage: check_glean_records.sh GLPROBE DIR...
glprobe=$1; shift
status=0; files=0; pages=0
for dir in "$@"; do
  [ -d "$dir" ] || continue
  for f in $(find "$dir" -name '*.pdf' | sort); do
    count=$("$glprobe" pages "$f" 2>/dev/null | wc -l)
    [ "$count" -gt 0 ] || continue
    files=$((files + 1))
    done_pages=$("$glprobe" records --all "$f" | wc -l)
    if [ "$done_pages" -ne "$count" ]; then
      echo "failed: $f: $done_pages of $count pages"; status=1
    fi
    pages=$((pages + done_pages))
  done
done
echo "$files files, $pages pages interpreted"
exit $status
