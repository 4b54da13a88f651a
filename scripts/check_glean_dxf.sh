#!/bin/sh
# `glprobe convert --kind 5 --dxf V` over text-multipage.pdf writes tm_1.dxf to tm_7.dxf and
# nothing else; tools/check-dxf.py finds them whole (sections, EOF, handles, the background
# hatch of versions 2 and 4, no colour groups in version 1), and their MTEXT texts reach a bag F1
# of 0.98 against the truth text. An output folder that does not exist answers "result: 0" and
# leaves no file. Usage: check_glean_dxf.sh GLPROBE CORPUS_DIR SOURCE_DIR (skipped without the
# corpus).
glprobe=$1; corpus=$2; source=$3
pdf="$corpus/pdf/text-multipage.pdf"
[ -f "$pdf" ] || { echo skipped; exit 0; }
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
status=0
for v in 2 1; do
  mkdir "$out/v$v"
  result=$("$glprobe" convert --kind 5 --dxf $v "$pdf" "$out/v$v/tm.dxf")
  [ "$result" = "result: 1" ] || { echo "failed: --dxf $v: $result"; status=1; continue; }
  files=$(cd "$out/v$v" && ls | tr '\n' ' ')
  [ "$files" = "tm_1.dxf tm_2.dxf tm_3.dxf tm_4.dxf tm_5.dxf tm_6.dxf tm_7.dxf " ] ||
    { echo "failed: --dxf $v wrote: $files"; status=1; }
  /usr/bin/python3 "$source/tools/check-dxf.py" --version $v --text "$out/v$v.txt" \
    "$out/v$v/tm_1.dxf" "$out/v$v/tm_2.dxf" "$out/v$v/tm_3.dxf" "$out/v$v/tm_4.dxf" \
    "$out/v$v/tm_5.dxf" "$out/v$v/tm_6.dxf" "$out/v$v/tm_7.dxf" || { echo "failed: --dxf $v drawings"; status=1; }
  score=$(/usr/bin/python3 "$corpus/tools/textscore.py" "$corpus/truth/text-multipage.txt" "$out/v$v.txt" | awk '{print $4}')
  echo "--dxf $v bag F1 $score"
  awk -v s="$score" 'BEGIN { exit !(s >= 0.98) }' || { echo "failed: --dxf $v bag F1 $score"; status=1; }
done
result=$("$glprobe" convert --kind 5 --dxf 2 "$pdf" "$out/missing/tm.dxf" 2>/dev/null)
[ "$result" = "result: 0" ] && [ ! -e "$out/missing" ] || { echo "failed: missing folder: $result"; status=1; }
exit $status
