#!/usr/bin/env bash
# From a clean clone on Debian 12: install what is needed, build, run the tests, then build and
# run the tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/install-cmaps.sh
# Real-world PDFs for the corpus tests; the tests skip them when the download is not possible.
./scripts/fetch-corpus.sh || echo "ci: real-world corpus unavailable, its tests will skip" >&2

jobs=$(nproc)
# Line tables only: full debug information doubles the time spent writing objects.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DTIDE_TEST_SHARDS=4
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

# -O1 and line tables only: the sanitizer build is the slowest step of a run on two cores.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTIDE_SANITIZE=ON -DTIDE_TEST_SHARDS=4
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize -j"$jobs" --output-on-failure -LE peer
