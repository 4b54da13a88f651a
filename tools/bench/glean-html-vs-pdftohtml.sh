#!/usr/bin/env bash
# Times a whole HTML conversion, "glprobe html" (libgleanhtml.so: pages drawn once for text and
# once more for their JPEG pictures), beside "pdftohtml -c -s -noframes -q" on the same files,
# prints the ratio and the peak resident memory of both.
#   usage: tools/bench/glean-html-vs-pdftohtml.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long, text-multipage, image-png-flate and scan-ccitt-g4 of the
# generated corpus ($TIDE_CORPUS_DIR, ../shared/corpus by default) and the largest PDF of the
# real-world corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
glprobe="$build/tools/glprobe/glprobe"
[[ -x $glprobe ]] || { echo "build $glprobe first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }
command -v pdftohtml >/dev/null || { echo "needs pdftohtml (poppler-utils)" >&2; exit 1; }

files=("$@")
if ((${#files[@]} == 0)); then
  corpus="${TIDE_CORPUS_DIR:-../shared/corpus}/pdf"
  files=("$corpus/text-long.pdf" "$corpus/text-multipage.pdf" "$corpus/image-png-flate.pdf" "$corpus/scan-ccitt-g4.pdf")
  largest=$(largest_debian_pdf)
  [[ -n $largest ]] && files+=("$largest")
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
peak() { /usr/bin/time -f %M "$@" >/dev/null 2>"$out/time" || true; tail -1 "$out/time"; }

printf '%-32s %10s %10s %8s %12s %12s\n' file "ours (s)" "peer (s)" ratio "ours (KB)" "peer (KB)"
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no such file: $f" >&2; continue; }
  json="$out/run.json"
  hyperfine -N --warmup 1 --min-runs 5 --export-json "$json" -i \
    "$glprobe html $f $out/ours.html" "pdftohtml -c -s -noframes -q $f $out/peer.html" >/dev/null 2>&1
  read -r ours theirs < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(r[0]["mean"], r[1]["mean"])' "$json")
  ours_kb=$(peak "$glprobe" html "$f" "$out/ours.html")
  peer_kb=$(peak pdftohtml -c -s -noframes -q "$f" "$out/peer.html")
  printf '%-32s %10.3f %10.3f %8.2f %12s %12s\n' "$(basename "$f")" "$ours" "$theirs" \
    "$(python3 -c "print($ours / $theirs)")" "$ours_kb" "$peer_kb"
done
