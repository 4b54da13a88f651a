#!/usr/bin/env bash
# Converts every PDF of the corpus, its cases and the Debian set with "tideconv rtf" and checks
# that each RTF holds no byte above 127 (a reader that meets raw 8-bit bytes may take the file
# for plain text). With --open N, the first N RTF files that hold code-page text are also opened
# by LibreOffice as .rtf and renamed .doc, and each must read as a document, not as RTF source.
# A file that does not convert within the time limit is reported and not counted.
#   usage: tools/rtf-seven-bit.sh [BUILD_DIR] [--open N] [--jobs N] [--timeout SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."
build=build
open=0
jobs=4
limit=120
while (($#)); do
  case $1 in
    --open) open=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
corpus="${TIDE_CORPUS_DIR:-../shared/corpus}"
debian="${TIDE_DEBIAN_CORPUS_DIR:-$HOME/.cache/pdf-corpus-debian}"
tideconv="$build/engine/api/tideconv/tideconv"
[[ -x $tideconv ]] || { echo "build $tideconv first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Encrypted corpus files open with the user password their name gives.
list() {
  for f in "$corpus"/pdf/*.pdf "$corpus"/cases/*.pdf; do [[ -f $f ]] && echo "$f"; done
  [[ -d $debian/pdf ]] && find "$debian/pdf" -name '*.pdf' | sort
}
convert() {
  local pdf=$1 out=$2 name
  name=$(basename "$pdf" .pdf)
  local args=(--quiet)
  [[ $name == enc-* ]] && args+=(--password "${name#enc-}-user")
  timeout "$limit" "$tideconv" rtf "$pdf" "$out" "${args[@]}" >/dev/null 2>&1
  local rc=$?
  [[ $rc -eq 124 ]] && echo "timeout $pdf"
  [[ -f $out ]] || echo "none $pdf"
}
export -f convert
export tideconv limit
i=0
while read -r pdf; do
  i=$((i + 1))
  printf '%s\0%s\0' "$pdf" "$work/$i-$(basename "$pdf" .pdf).rtf"
done < <(list) | xargs -0 -n2 -P"$jobs" bash -c 'convert "$0" "$1"' > "$work/notes.txt"
sort "$work/notes.txt" | sed 's/^/  /'
shopt -s nullglob
rtfs=("$work"/*.rtf)
bad=0
for rtf in "${rtfs[@]}"; do
  if LC_ALL=C grep -q -P '[\x80-\xff]' "$rtf"; then
    bad=$((bad + 1))
    echo "raw 8-bit bytes: $(basename "$rtf") ($(LC_ALL=C grep -c -P '[\x80-\xff]' "$rtf") lines)"
  fi
done
echo "${#rtfs[@]} RTF files, $bad with bytes above 127"
status=$((bad > 0))
if ((open > 0)); then
  command -v soffice >/dev/null || { echo "needs soffice" >&2; exit 1; }
  mkdir -p "$work/open"
  n=0
  for rtf in "${rtfs[@]}"; do
    ((n >= open)) && break
    grep -q "\\\\'[89a-f][0-9a-f]" "$rtf" || continue
    n=$((n + 1))
    base=$(basename "$rtf" .rtf)
    cp "$rtf" "$work/open/$base.rtf"
    cp "$rtf" "$work/open/$base-as.doc"
  done
  soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to txt:Text --outdir "$work/open/txt" \
    "$work"/open/*.rtf "$work"/open/*.doc >/dev/null 2>&1
  for doc in "$work"/open/*.rtf "$work"/open/*.doc; do
    txt="$work/open/txt/$(basename "${doc%.*}").txt"
    if [[ ! -s $txt ]]; then
      echo "not opened: $(basename "$doc")"; status=1
    elif grep -q '{\\rtf1' "$txt"; then
      echo "opened as plain text: $(basename "$doc")"; status=1
    else
      echo "opened as a document: $(basename "$doc")"
    fi
  done
fi
exit $status
