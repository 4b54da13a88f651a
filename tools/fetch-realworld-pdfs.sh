#!/usr/bin/env bash
# Fetch a second real-world PDF set, tried as a new user would: documentation PDFs that Debian 12
# packages ship (XeTeX and xdvipdfmx manuals, TeX Gyre samples, CJK and Cyrillic manuals,
# Ghostscript and Distiller output), none of them from the packages of
# shared/corpus/fetch-debian-pdfs.sh.
#
# The .deb files are downloaded with apt-get download (no install, no dependencies) and only
# their *.pdf files are unpacked. Re-runnable: a package already unpacked is skipped.
#   usage: tools/fetch-realworld-pdfs.sh [DEST]
#   DEST defaults to $XDG_CACHE_HOME/pdf-realworld (or ~/.cache/...), one folder per package;
#   the files are third-party documents: keep them out of the repository.
set -euo pipefail

DEST="${1:-${XDG_CACHE_HOME:-$HOME/.cache}/pdf-realworld}"
# about 120 MB of .deb downloads in all, 289 PDFs
PKGS=(
  texlive-xetex                  # XeTeX and xdvipdfmx manuals
  texlive-lang-chinese           # xeCJK and ctex manuals: CID fonts, CJK text
  texlive-lang-cjk               # CJK package documentation
  texlive-lang-cyrillic          # Cyrillic package manuals
  texlive-fonts-recommended-doc  # font package samples
  fonts-texgyre                  # TeX Gyre text and math samples
  gnuplot-doc
  asymptote-doc
  octave-doc
  r-doc-pdf                      # R manuals
)

mkdir -p "$DEST/.debs"
cd "$DEST/.debs"
for p in "${PKGS[@]}"; do
  [[ -e "$DEST/$p/.done" ]] && continue
  rm -f "${p}"_*.deb
  apt-get download "$p" >/dev/null
  mkdir -p "$DEST/$p"
  dpkg-deb --fsys-tarfile "${p}"_*.deb | tar -x -C "$DEST/$p" --wildcards '*.pdf' 2>/dev/null || true
  # One flat folder per package: the paths inside the package say nothing here.
  find "$DEST/$p" -mindepth 2 -name '*.pdf' -type f | while read -r f; do
    mv -n "$f" "$DEST/$p/$(basename "$f")"
  done
  find "$DEST/$p" -mindepth 1 -type d -empty -delete
  find "$DEST/$p" -mindepth 1 -type d -exec rm -rf {} + 2>/dev/null || true
  dpkg-deb -f "${p}"_*.deb Version > "$DEST/$p/.done"
  rm -f "${p}"_*.deb
done
echo "fetch-realworld-pdfs: $(find "$DEST" -name '*.pdf' -type f | wc -l) PDFs in $DEST"
