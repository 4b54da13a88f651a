#!/bin/sh
# Compares glprobe pages with pdfinfo -box (crop box, fractions dropped, rotation) for every
# PDF under the given folders that glprobe opens. Usage: check_glean_pages.sh GLPROBE DIR...
glprobe=$1; shift
status=0; files=0; pages=0
for dir in "$@"; do
  for f in "$dir"/*.pdf; do
    [ -f "$f" ] || continue
    ours=$("$glprobe" pages "$f" 2>/dev/null) || continue
    [ -n "$ours" ] || continue
    theirs=$(pdfinfo -box -f 1 -l 100000 "$f" 2>/dev/null | awk '
      /^Page +[0-9]+ +CropBox:/ { n=$2; w=int($6)-int($4); h=int($7)-int($5); if (w<0) w=-w; if (h<0) h=-h; size[n]=w "x" h }
      /^Page +[0-9]+ +rot:/ { rot[$2]=$4 }
      END { for (i = 1; i in size; i++) print i "\t" size[i] "\t" rot[i] }')
    [ -n "$theirs" ] || continue
    mine=$(printf '%s\n' "$ours" | cut -f1-3)
    files=$((files + 1)); pages=$((pages + $(printf '%s\n' "$mine" | wc -l)))
    if [ "$mine" != "$theirs" ]; then
      echo "differs: $f"; printf '%s\n' "$mine" > /tmp/glean-pages-ours.$$; printf '%s\n' "$theirs" > /tmp/glean-pages-theirs.$$
      diff /tmp/glean-pages-ours.$$ /tmp/glean-pages-theirs.$$ | head -4; status=1
    fi
  done
done
rm -f /tmp/glean-pages-ours.$$ /tmp/glean-pages-theirs.$$
echo "$files files, $pages pages compared"
exit $status
