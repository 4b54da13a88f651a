#!/usr/bin/env bash
# Text scores (bag F1 and order ratio against truth/NAME.txt, ../shared/corpus/tools/textscore.py)
# of "tideconv rtf" beside LibreOffice's own import of the PDF (saved as RTF) and "pdftotext
# -layout", with the differences (ours minus LibreOffice's). Every RTF is laid out by LibreOffice
# for scoring, so a run takes minutes: name a few files.
#   usage: tools/rtf-score-vs-peers.sh [BUILD_DIR] [NAME[:PASSWORD]...]
# Without names it scores the files the RTF conversion is held to.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
corpus="${TIDE_CORPUS_DIR:-../shared/corpus}"
tideconv="$build/engine/api/tideconv/tideconv"
[[ -x $tideconv ]] || { echo "build $tideconv first" >&2; exit 1; }
for tool in soffice pdftotext python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
names=("$@")
if ((${#names[@]} == 0)); then
  names=(text-multipage text-long two-column layout-columns-picture xref-classic xref-stream-objstm linearized
         incremental-update cairo-rewrite enc-rc4-40:rc4-40-user enc-rc4-128:rc4-128-user enc-aes-128:aes-128-user)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="-env:UserInstallation=file://$work/profile"
score() { python3 "$corpus/tools/textscore.py" "$1" "$2" | awk '{print $4, $5}'; }
printf '%-24s %15s %15s %15s %15s\n' file "rtf F1/order" "LO F1/order" "layout F1/order" "rtf-LO F1/order"
for entry in "${names[@]}"; do
  name=${entry%%:*}
  password=
  [[ $entry == *:* ]] && password=${entry#*:}
  pdf="$corpus/pdf/$name.pdf"
  truth="$corpus/truth/$name.txt"
  [[ -f $pdf && -f $truth ]] || { echo "$name: no file or truth" >&2; continue; }
  args=()
  [[ -n $password ]] && args=(--password "$password")
  mkdir -p "$work/$name"
  if ! "$tideconv" rtf "$pdf" "$work/$name/ours.rtf" "${args[@]}" >/dev/null 2>&1; then
    rc=$?
    [[ $rc -ne 0 ]] && echo "$name: tideconv exit $rc" >&2
  fi
  # LibreOffice imports an encrypted PDF only with its password.
  lo_in="$pdf"
  if [[ -n $password ]] && command -v qpdf >/dev/null; then
    qpdf --password="$password" --decrypt "$pdf" "$work/$name/plain.pdf" && lo_in="$work/$name/plain.pdf"
  fi
  cp "$lo_in" "$work/$name/theirs.pdf"
  soffice --headless "$profile" --infilter=writer_pdf_import --convert-to rtf --outdir "$work/$name/lo" \
    "$work/$name/theirs.pdf" >/dev/null 2>&1 || true
  pdftotext -layout "${args[@]/--password/-upw}" "$pdf" "$work/$name/layout.txt" 2>/dev/null || true
  ours=$( [[ -f $work/$name/ours.rtf ]] && score "$truth" "$work/$name/ours.rtf" || echo "0 0")
  theirs=$( [[ -f $work/$name/lo/theirs.rtf ]] && score "$truth" "$work/$name/lo/theirs.rtf" || echo "0 0")
  layout=$(score "$truth" "$work/$name/layout.txt")
  read -r of oo <<<"$ours"
  read -r tf to <<<"$theirs"
  read -r lf lo <<<"$layout"
  printf '%-24s %7s/%-7s %7s/%-7s %7s/%-7s %+7.4f/%+-7.4f\n' "$name" "$of" "$oo" "$tf" "$to" "$lf" "$lo" \
    "$(echo "$of - $tf" | bc -l)" "$(echo "$oo - $to" | bc -l)"
done
