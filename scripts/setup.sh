#!/usr/bin/env bash
# Sets a clone up in one command on Debian 12, as root: installs the Debian packages, builds the
# converters (tideconv, and the desktop program with its converter libraries) with the engine's
# data (CMaps, word list) laid out beside them, which serves every user of the machine, and makes
# out/ for the conversions. A second run only checks the packages and builds what changed.
# Usage: scripts/setup.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
./scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tideconv quillbox program_folder
mkdir -p out
echo "setup: done; try $build/engine/api/tideconv/tideconv text samples/harbour-report.pdf out/harbour-report.txt"
