#!/usr/bin/env bash
# Times gleanhtml's reader opening a PDF, reading every object and decoding every stream
# ("glprobe walk") beside "qpdf --check" on the same files, and prints the ratio.
#   usage: tools/bench/glean-reader-vs-qpdf.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf of the generated corpus ($TIDE_CORPUS_DIR, ../shared/corpus
# by default) and the largest PDF of the real-world corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/common.sh
build=${1:-build}
shift || true
glprobe="$build/tools/glprobe/glprobe"
[[ -x $glprobe ]] || { echo "build $glprobe first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }

files=("$@")
if ((${#files[@]} == 0)); then
  files=("${TIDE_CORPUS_DIR:-../shared/corpus}/pdf/text-long.pdf")
  largest=$(largest_debian_pdf)
  [[ -n $largest ]] && files+=("$largest")
fi

printf '%-36s %10s %12s %12s %8s\n' file bytes "ours (ms)" "qpdf (ms)" ratio
for f in "${files[@]}"; do
  json=$(mktemp)
  hyperfine -N --warmup 2 --min-runs 10 --export-json "$json" -i \
    "$glprobe walk $f" "qpdf --check $f" >/dev/null 2>&1
  read -r ours theirs < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(r[0]["mean"]*1000, r[1]["mean"]*1000)' "$json")
  rm -f "$json"
  printf '%-36s %10s %12.2f %12.2f %8.2f\n' "$(basename "$f")" "$(stat -c %s "$f")" "$ours" "$theirs" \
    "$(python3 -c "print($ours/$theirs)")"
done
