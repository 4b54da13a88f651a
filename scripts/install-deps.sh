#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. A second run only checks.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config
  mold                                # links several times faster than the default linker
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev            # fuzz targets (libFuzzer)
  zlib1g-dev libjpeg62-turbo-dev libopenjp2-7-dev libjbig2dec0-dev
  libpng-dev                          # JBIG2 tests read their PNG reference; PNG page pictures
  libtiff-dev libgif-dev              # TIFF and GIF page pictures
  libxml2-dev                         # the keyword configuration file
  libtinyxml2-dev                     # gleanhtml's conversion templates; Quillbox's settings files
  libcurl4-openssl-dev                # Quillbox's news and version check
  xdg-utils                           # xdg-open, which Quillbox opens results and pages with
  qt6-base-dev                        # Quillbox's window (Widgets, with Qt Test and the offscreen platform)
  xvfb xauth xdotool imagemagick      # drive and photograph the real window on a virtual display
  libcairo2-dev libpixman-1-dev       # the drawing layer of gleanhtml
  libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core fonts-liberation2 fonts-urw-base35
  fonts-wqy-microhei                  # the CJK face behind the East Asian Windows faces
  lmodern                             # Type 1 Latin Modern faces of the split-accent fixtures
  qpdf poppler-utils poppler-data     # peers that the corpus tests compare with; CMaps of gleanhtml
  libjpeg-turbo-progs python3-pil     # JPEG samples the DCT decoder is compared with
  python3-fonttools                   # builds gleanhtml's ZAPFDING.TTF
  libopenjp2-tools                    # JPEG 2000 encoder and decoder the JPX tests compare with
  hyperfine
  mupdf-tools                         # mutool, the second peer of the extraction benchmark
  libreoffice-writer-nogui            # lays out written RTF for the text and table scores
  wamerican                           # the words behind the dehyphenation word list
  chromium                            # opens the HTML output in the browser checks (they skip without it)
  groff ghostscript python3-reportlab python3-renderpm  # the page generators (gropdf and its fonts, ReportLab)
  fonts-noto-core fonts-crosextra-carlito hyphen-en-us  # faces and hyphenation the generated pages are set in
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "install-deps: all packages present"
