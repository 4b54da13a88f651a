#!/usr/bin/env bash
# Times a whole spreadsheet conversion, "glprobe convert --kind 2" (a BIFF2 worksheet and an
# OpenDocument spreadsheet beside it), beside "pdftotext -layout" on the same files, prints the
# ratio, the user CPU time of both (steadier than the wall time on a busy machine) and the peak
# resident memory of both.
#   usage: tools/bench/glean-sheet-vs-pdftotext.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long of the generated corpus ($TIDE_CORPUS_DIR, ../shared/corpus
# by default) and the largest PDF of the real-world corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
glprobe="$build/tools/glprobe/glprobe"
[[ -x $glprobe ]] || { echo "build $glprobe first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }
command -v pdftotext >/dev/null || { echo "needs pdftotext (poppler-utils)" >&2; exit 1; }

files=("$@")
if ((${#files[@]} == 0)); then
  corpus="${TIDE_CORPUS_DIR:-../shared/corpus}/pdf"
  files=("$corpus/text-long.pdf")
  largest=$(largest_debian_pdf)
  [[ -n $largest ]] && files+=("$largest")
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
peak() { /usr/bin/time -f %M "$@" >/dev/null 2>"$out/time" || true; tail -1 "$out/time"; }

printf '%-32s %10s %10s %8s %10s %10s %12s %12s\n' file "ours (s)" "peer (s)" ratio "ours user" "peer user" \
  "ours (KB)" "peer (KB)"
for f in "${files[@]}"; do
  [[ -f $f ]] || { echo "no such file: $f" >&2; continue; }
  json="$out/run.json"
  hyperfine -N --warmup 1 --min-runs 10 --export-json "$json" -i \
    "$glprobe convert --kind 2 $f $out/ours.xls" "pdftotext -layout $f $out/peer.txt" >/dev/null 2>&1
  read -r ours theirs ours_user theirs_user < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(r[0]["mean"], r[1]["mean"], r[0]["user"], r[1]["user"])' "$json")
  ours_kb=$(peak "$glprobe" convert --kind 2 "$f" "$out/ours.xls")
  peer_kb=$(peak pdftotext -layout "$f" "$out/peer.txt")
  printf '%-32s %10.3f %10.3f %8.2f %10.3f %10.3f %12s %12s\n' "$(basename "$f")" "$ours" "$theirs" \
    "$(python3 -c "print($ours / $theirs)")" "$ours_user" "$theirs_user" "$ours_kb" "$peer_kb"
done
