#!/usr/bin/env bash
# How far the pages of "tideconv rtf", laid out by LibreOffice, are from the source pages, beside
# LibreOffice's own import of the PDF (writer_pdf_import) laid out the same way: each is saved as
# PDF by LibreOffice, every page of it and of the source is drawn by pdftoppm at the same
# resolution, and tools/picture-diff.py gives the blurred mean grey difference (0 to 255) of each
# page from the source's. Lower is nearer; "ours - lo" at or below 0 means no farther than
# LibreOffice's import. A page one side lacks is shown as "-".
#   usage: tools/rtf-pages-vs-lo.sh [--dpi N] [--keep DIR] [BUILD_DIR] [FILE...]
# Without files it takes table-ruled.pdf and chart.pdf of the corpus (TIDE_CORPUS_DIR,
# ../shared/corpus by default). --keep leaves the RTF, the PDFs and the page pictures in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
dpi=50
keep=
while [[ ${1:-} == --* ]]; do
  case $1 in
    --dpi) dpi=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
build=${1:-build}
shift || true
tideconv="$build/engine/api/tideconv/tideconv"
[[ -x $tideconv ]] || { echo "build $tideconv first" >&2; exit 1; }
for tool in soffice pdftoppm /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

files=("$@")
if ((${#files[@]} == 0)); then
  corpus="${TIDE_CORPUS_DIR:-../shared/corpus}/pdf"
  files=("$corpus/table-ruled.pdf" "$corpus/chart.pdf")
fi

if [[ -n $keep ]]; then
  work=$keep
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
# A profile of its own, so a LibreOffice already running elsewhere is not asked to do the work.
profile="file://$work/profile"

# Every page of a PDF as NAME-N.png (N from 1, no padding).
pages() {
  local pdf=$1 prefix=$2
  rm -f "$prefix"-*.png
  pdftoppm -r "$dpi" -png "$pdf" "$prefix" 2>/dev/null || return 0
  for f in "$prefix"-*.png; do
    [[ -e $f ]] || continue
    local n=${f##*-}
    n=$((10#${n%.png}))
    [[ $f == "$prefix-$n.png" ]] || mv "$f" "$prefix-$n.png"
  done
}

diff_of() { [[ -f $1 && -f $2 ]] && /usr/bin/python3 tools/picture-diff.py "$1" "$2" || echo -; }

printf '%-22s %5s %8s %8s %9s\n' file page ours lo "ours - lo"
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no $f: left out" >&2; continue; }
  name=$(basename "$f" .pdf)
  dir="$work/$name"
  mkdir -p "$dir/ours" "$dir/lo"
  "$tideconv" rtf "$f" "$dir/ours/$name.rtf" --quiet >/dev/null 2>&1 || echo "$name: tideconv rtf failed" >&2
  soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$dir/ours" \
    "$dir/ours/$name.rtf" >/dev/null 2>&1 || true
  soffice --headless "-env:UserInstallation=$profile" --infilter=writer_pdf_import --convert-to pdf \
    --outdir "$dir/lo" "$f" >/dev/null 2>&1 || true
  pages "$f" "$dir/source"
  [[ -f $dir/ours/$name.pdf ]] && pages "$dir/ours/$name.pdf" "$dir/ours-page"
  [[ -f $dir/lo/$name.pdf ]] && pages "$dir/lo/$name.pdf" "$dir/lo-page"
  n=0
  for p in "$dir"/source-*.png; do n=$((n + 1)); done
  for ((i = 1; i <= n; i++)); do
    ours=$(diff_of "$dir/source-$i.png" "$dir/ours-page-$i.png")
    lo=$(diff_of "$dir/source-$i.png" "$dir/lo-page-$i.png")
    delta=-
    [[ $ours != - && $lo != - ]] && delta=$(awk -v a="$ours" -v b="$lo" 'BEGIN { printf "%+.2f", a - b }')
    printf '%-22s %5d %8s %8s %9s\n' "$name" "$i" "$ours" "$lo" "$delta"
  done
  for side in ours lo; do
    extra=$(find "$dir" -maxdepth 1 -name "$side-page-*.png" | wc -l)
    ((extra > n)) && echo "$name: $side has $extra pages, the source $n"
  done
done
