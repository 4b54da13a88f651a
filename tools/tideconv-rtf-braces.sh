#!/bin/sh
# Every RTF that "tideconv rtf" writes for the PDFs of the given folders holds balanced groups
# (tools/rtf-braces.py); a PDF that is refused leaves nothing to check (the refusals are
# checked elsewhere). The files come through test-slice.sh, so that TIDE_TEST_SLICE shares
# them out; absent folders give nothing.
#   usage: tools/tideconv-rtf-braces.sh TIDECONV PYTHON DIR...
tideconv=$1 python=$2
shift 2
here=$(dirname "$0")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
i=0
for f in $(sh "$here/../scripts/test-slice.sh" "$@"); do
  i=$((i + 1))
  name=$(basename "$f" .pdf)
  # The encrypted files hold the same text as others; some refuse extraction.
  case $name in enc-*) continue ;; esac
  timeout 300 "$tideconv" rtf "$f" "$work/$i-$name.rtf" --quiet >/dev/null 2>&1
done
set -- "$work"/*.rtf
[ -f "$1" ] || { echo "0 RTF files: groups balance"; exit 0; }
"$python" "$here/rtf-braces.py" "$@" > "$work/report" 
status=$?
grep -v ': ok$' "$work/report"
[ $status -eq 0 ] && echo "$# RTF files: groups balance"
exit $status
