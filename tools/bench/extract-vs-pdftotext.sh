#!/usr/bin/env bash
# Pages per second for extracting the text of every page ("probe text": ExtractPage on each
# page) beside pdftotext on the same files, and the ratio of the two rates.
#   usage: tools/bench/extract-vs-pdftotext.sh [BUILD_DIR] [FILE...]
# Without files it takes text-long.pdf and the largest PDF of the real-world corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
probe="$build/tools/probe/probe"
[[ -x $probe ]] || { echo "build $probe first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }

files=("$@")
if ((${#files[@]} == 0)); then
  files=(../shared/corpus/pdf/text-long.pdf)
  largest=$(find "${XDG_CACHE_HOME:-$HOME/.cache}/pdf-corpus-debian/pdf" -name '*.pdf' -type f \
    -printf '%s %p\n' 2>/dev/null | sort -rn | head -1 | cut -d' ' -f2-)
  [[ -n $largest ]] && files+=("$largest")
fi

printf '%-32s %6s %14s %14s %8s\n' file pages "ours (p/s)" "pdftotext (p/s)" ratio
for f in "${files[@]}"; do
  pages=$(pdfinfo "$f" | awk '/^Pages:/ {print $2}')
  json=$(mktemp)
  hyperfine -N --warmup 1 --min-runs 5 --export-json "$json" -i \
    "$probe text $f" "pdftotext $f /dev/null" >/dev/null 2>&1
  read -r ours theirs < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(r[0]["mean"], r[1]["mean"])' "$json")
  rm -f "$json"
  python3 -c "
p=$pages; o=$ours; t=$theirs
print('%-32s %6d %14.1f %14.1f %8.2f' % ('$(basename "$f")'[:32], p, p/o, p/t, (p/o)/(p/t)))"
done
