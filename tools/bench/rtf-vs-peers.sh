#!/usr/bin/env bash
# Time and peak resident memory of "tideconv rtf" beside LibreOffice's import of the PDF (saved
# as RTF, one run: it is slow), "pdftotext -layout", "pdftohtml -s -noframes" (which also decodes
# and writes every image) and "tideconv text", with the ratios (ours
# over each peer); then the whole document's peak memory beside the largest peak of a single
# page converted alone (up to 30 pages, evenly spread).
#   usage: tools/bench/rtf-vs-peers.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf and two-column.pdf of the generated corpus
# (TIDE_CORPUS_DIR, ../shared/corpus by default) with image-dct.pdf and image-png-flate.pdf,
# and bashref.pdf, GS9_Color_Management.pdf and the largest PDF of the real-world corpus when
# they are there.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
tideconv="$build/engine/api/tideconv/tideconv"
[[ -x $tideconv ]] || { echo "build $tideconv first" >&2; exit 1; }
for tool in hyperfine pdftotext pdftohtml /usr/bin/time soffice; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/html"

files=("$@")
if ((${#files[@]} == 0)); then
  corpus="${TIDE_CORPUS_DIR:-../shared/corpus}/pdf"
  files=("$corpus/text-long.pdf" "$corpus/two-column.pdf" "$corpus/image-dct.pdf" "$corpus/image-png-flate.pdf")
  debian="${XDG_CACHE_HOME:-$HOME/.cache}/pdf-corpus-debian/pdf"
  bashref=$(find "$debian" -name bashref.pdf -type f 2>/dev/null | head -1)
  [[ -n $bashref ]] && files+=("$bashref")
  colour=$(find "$debian" -name GS9_Color_Management.pdf -type f 2>/dev/null | head -1)
  [[ -n $colour ]] && files+=("$colour")
  largest=$(largest_debian_pdf)
  [[ -n $largest && $largest != "$bashref" ]] && files+=("$largest")
fi

# Peak resident set of one run (children included), in megabytes.
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; tail -1 "$work/rss" | awk '{printf "%.1f", $1 / 1024}'; }
# Seconds and peak megabytes of one run.
once() {
  /usr/bin/time -f '%e %M' -o "$work/once" "$@" >/dev/null 2>&1 || true
  tail -1 "$work/once" | awk '{printf "%s %.1f", $1, $2 / 1024}'
}

echo "mean seconds (LibreOffice: one run) and peak resident memory (MB)"
echo "ratios: tideconv rtf over the peer of the row"
printf '%-26s %-12s %9s %8s %8s %8s\n' file run seconds "rtf/x" MB "rtf/x"
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no $f: left out" >&2; continue; }
  json="$work/result.json"
  hyperfine -N --warmup 1 --min-runs 3 --export-json "$json" -i \
    "$tideconv rtf $f $work/out.rtf --quiet" \
    "$tideconv text $f $work/out.txt --quiet" \
    "pdftotext -layout $f $work/peer.txt" \
    "pdftohtml -s -noframes -q $f $work/html/peer" >/dev/null 2>&1
  mb=("$(peak "$tideconv" rtf "$f" "$work/out.rtf" --quiet)" "$(peak "$tideconv" text "$f" "$work/out.txt" --quiet)"
      "$(peak pdftotext -layout "$f" "$work/peer.txt")" "$(peak pdftohtml -s -noframes -q "$f" "$work/html/peer")")
  mkdir -p "$work/lo"
  cp "$f" "$work/lo/in.pdf"
  read -r lo_s lo_mb <<<"$(once soffice --headless "-env:UserInstallation=file://$work/profile" \
    --infilter=writer_pdf_import --convert-to rtf --outdir "$work/lo" "$work/lo/in.pdf")"
  python3 - "$json" "$(basename "$f")" "${mb[@]}" "$lo_s" "$lo_mb" <<'PY'
import json, sys
means = [r["mean"] for r in json.load(open(sys.argv[1]))["results"]]
name = sys.argv[2]
mb = [float(m) for m in sys.argv[3:7]]
means.append(float(sys.argv[7]))
mb.append(float(sys.argv[8]))
runs = ["tideconv rtf", "tideconv text", "pdftotext", "pdftohtml -s", "LibreOffice"]
for i, run in enumerate(runs):
    ratio = lambda a, b: "%8.3f" % (a / b) if b else "       -"
    print("%-26s %-12s %9.3f %s %8.1f %s" % (name[:26], run, means[i], ratio(means[0], means[i]) if i else "        ",
          mb[i], ratio(mb[0], mb[i]) if i else "        "))
PY
  pages=$("$tideconv" pages "$f" 2>/dev/null || echo 0)
  if ((pages > 1)); then
    step=$(( (pages + 29) / 30 ))
    most=0
    most_page=0
    for ((p = 1; p <= pages; p += step)); do
      m=$(peak "$tideconv" rtf "$f" "$work/page.rtf" --pages "$p-$p" --quiet)
      if awk -v a="$m" -v b="$most" 'BEGIN{exit !(a > b)}'; then most=$m; most_page=$p; fi
    done
    awk -v n="$(basename "$f")" -v w="${mb[0]}" -v m="$most" -v p="$most_page" -v c="$pages" 'BEGIN{
      printf "%-26s whole document %.1f MB, largest single page %.1f MB (page %d of %d): %+.1f %%\n",
             substr(n, 1, 26), w, m, p, c, (w / m - 1) * 100 }'
  fi
done
