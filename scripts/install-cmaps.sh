#!/usr/bin/env bash
# Lays out the CMap data that composite fonts need: the predefined CMaps and the UCS2 files of
# the character collections, from Debian's poppler-data package, as symlinks in the flat
# "Resource" folder under the data folder (default: the user's cache). A second run refreshes
# the links. The build lays out its own copy beside the libraries, which the converters read
# first; this one serves the probe and the unit tests. Usage: scripts/install-cmaps.sh [data-folder]
set -euo pipefail

src=/usr/share/poppler/cMap
data=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/tideway-data}
dest=$data/Resource

if [[ ! -d $src ]]; then
  echo "install-cmaps: $src is missing (install poppler-data); CMap tests will skip" >&2
  exit 0
fi

mkdir -p "$dest"
count=0
declare -A seen=()
while IFS= read -r -d '' file; do
  name=${file##*/}
  if [[ -n ${seen[$name]:-} ]]; then
    echo "install-cmaps: $name found twice, keeping ${seen[$name]}" >&2
    continue
  fi
  seen[$name]=$file
  ln -sfn "$file" "$dest/$name"
  count=$((count + 1))
done < <(find "$src" -type f -print0 | sort -z)
echo "install-cmaps: $count CMap files linked in $dest"
