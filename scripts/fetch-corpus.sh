#!/usr/bin/env bash
# Fetches the real-world PDFs (Debian documentation packages) into the user's cache folder,
# where the corpus tests look for them. A second run only checks.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${TIDE_CORPUS_DIR:-../shared/corpus}
if [[ ! -x "$corpus/fetch-debian-pdfs.sh" && ! -f "$corpus/fetch-debian-pdfs.sh" ]]; then
  echo "fetch-corpus: no corpus scripts at $corpus" >&2
  exit 1
fi
bash "$corpus/fetch-debian-pdfs.sh" >/dev/null 2>&1
echo "fetch-corpus: $(find "${XDG_CACHE_HOME:-$HOME/.cache}/pdf-corpus-debian/pdf" -name '*.pdf' | wc -l) PDFs"
