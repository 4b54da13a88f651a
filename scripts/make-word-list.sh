#!/usr/bin/env bash
# Writes the dehyphenation word list "english.dic" into the data folder (the one
# scripts/install-cmaps.sh lays out): every word of Debian's American English list (package
# wamerican) stemmed by our own stemmer, the stems in byte order without repeats, one a line.
# Builds the wordlist tool in the build folder when it is missing. A second run rewrites the file.
# The build makes the same list into the data folder beside the libraries.
# Usage: scripts/make-word-list.sh [build-folder] [data-folder]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
data=${2:-${XDG_CACHE_HOME:-$HOME/.cache}/tideway-data}
words=/usr/share/dict/american-english
tool=$build/tools/wordlist/wordlist

if [[ ! -f $words ]]; then
  echo "make-word-list: $words is missing (install wamerican); no line-end hyphen will be removed" >&2
  exit 0
fi
if [[ ! -x $tool ]]; then
  cmake --build "$build" --target wordlist >/dev/null
fi

mkdir -p "$data"
# Written beside the target and renamed when whole: a reader never sees half a list.
tmp=$(mktemp "$data/english.dic.XXXXXX")
trap 'rm -f "$tmp"' EXIT
LC_ALL=C "$tool" "$words" >"$tmp"
chmod 644 "$tmp"
mv -f "$tmp" "$data/english.dic"
trap - EXIT
echo "make-word-list: $(wc -l <"$data/english.dic") stems in $data/english.dic"
