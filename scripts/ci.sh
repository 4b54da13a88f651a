#!/usr/bin/env bash
# From a clean clone on Debian 12: install what is needed, build and run the plain build's share of
# the tests, then build and run the rest under AddressSanitizer and UndefinedBehaviorSanitizer,
# and last build the fuzz targets with clang.
# Each test runs in one of the two builds (README, "Tests in CI"). The plain tests run while the
# sanitizer build compiles, so that neither a long test nor the build's last links leave cores
# idle. Ends with the run's own times and its slowest ten tests.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=$(mktemp -d)
# Wall time and the CPU time of the commands run (user and system, children included) per step.
# (times runs in this shell, not in a pipeline's: only this shell knows its children's time.)
cpu_seconds() {
  times >"$logs/times"
  cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%d", s }' "$logs/times")
}
run_start=$(date +%s)
step_start=$run_start
step_cpu=0
steps=()
step() {
  local now
  now=$(date +%s)
  cpu_seconds
  steps+=("$(printf '%-16s %6d s  %7d s CPU' "$1" $((now - step_start)) $((cpu - step_cpu)))")
  step_start=$now
  step_cpu=$cpu
}
summary() {
  local status=$?
  # A failed step leaves no plain tests running behind the run.
  if [[ -n ${plain_pid:-} ]]; then
    kill -- -"$plain_pid" 2>/dev/null || true
    wait "$plain_pid" 2>/dev/null || true
  fi
  echo
  echo "ci: times"
  printf '  %s\n' "${steps[@]}"
  cpu_seconds
  printf '  %-16s %6d s  %7d s CPU (%d cores)\n' total $(($(date +%s) - run_start)) "$cpu" "$(nproc)"
  # "  12/230 Test  #45: name ......   Passed   3.21 sec" from both test runs.
  echo "ci: slowest ten tests"
  cat "$logs"/*.log 2>/dev/null |
    sed -n 's/^ *[0-9]*\/[0-9]* *Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' |
    sort -rn | head -10 | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'
  rm -rf "$logs"
  exit $status
}
trap summary EXIT

./scripts/install-deps.sh
./scripts/install-cmaps.sh
# Real-world PDFs for the corpus tests; the tests skip them when the download is not possible.
./scripts/fetch-corpus.sh || echo "ci: real-world corpus unavailable, its tests will skip" >&2
step install

jobs=$(nproc)
# Plain build: the tests labelled plain (analysers over models made in memory, source checks) and
# peer (agreement with other programs), the tools and benchmarks. No debug information: nothing
# in CI reads it. -O1: a library batch compiles in a quarter less time than at -O2, and this step
# holds back every other; its tests run beside the sanitizer build, which outlasts them.
# The two configure side by side.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DTIDE_TEST_SHARDS=4 -DTIDE_SPLIT_TESTS=ON >"$logs/configure-plain" 2>&1 &
configure_plain=$!
# Sanitizer build: every other test, above all those that feed outside input to parsers, decoders
# and writers, and the fuzz replays. Line tables only (reports still name file and line), and -Og:
# a library batch compiles in 25-45% less time than at -O1, and this is the longest step.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-Og -g1" \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DTIDE_SANITIZE=ON -DTIDE_TEST_SHARDS=4 -DTIDE_SPLIT_TESTS=ON >"$logs/configure-sanitize" 2>&1 ||
  { cat "$logs/configure-sanitize"; exit 1; }
wait "$configure_plain" || { cat "$logs/configure-plain"; exit 1; }
# A test that neither run would take (a plain or peer label on a test only the sanitizer build
# defines, or an unlabelled test only the plain build defines) fails the run here. Tests that
# gtest_discover_tests finds at build time are not listed yet: they carry their module's label.
plain_share='plain|peer'
tests() { ctest --test-dir "$1" -N "$2" "$plain_share" | sed -n 's/^ *Test *#[0-9]*: //p' | grep -v '_NOT_BUILT$' | sort; }
comm -23 <(tests build -LE) <(tests build-sanitize -LE) >"$logs/lost"
comm -13 <(tests build -L) <(tests build-sanitize -L) >>"$logs/lost"
if [[ -s $logs/lost ]]; then
  echo "ci: tests that neither build runs:" >&2
  cat "$logs/lost" >&2
  exit 1
fi
step configure

cmake --build build -j"$jobs"
# The dehyphenation word list is made by our own stemmer, so it can only follow the build.
./scripts/make-word-list.sh build
step "plain build"
# The plain tests in a process group of their own (ended with the run if a step fails), their
# output held back until the sanitizer build is done. The build yields to them: some of them
# wait on a window or a timer.
setsid ctest --test-dir build -j"$jobs" --output-on-failure -L "$plain_share" >"$logs/plain.log" 2>&1 &
plain_pid=$!
nice -n 5 cmake --build build-sanitize -j"$jobs"
step "sanitizer build"
plain_status=0
wait "$plain_pid" || plain_status=$?
plain_pid=
cat "$logs/plain.log"
# The plain tests' own wall time: they ran beside the sanitizer build.
sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec$/\1/p' "$logs/plain.log" | awk '{ printf "ci: plain tests took %d s beside the sanitizer build\n", $1 }'
step "plain tests"
[[ $plain_status -eq 0 ]] || exit "$plain_status"
# A quarantine of 32 MB rather than 256: freed memory is still held back long enough to catch a
# use after free within a case, and the test processes fault in far fewer pages (a third less CPU).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=32 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize -j"$jobs" --output-on-failure -LE "$plain_share" | tee "$logs/sanitize.log"
step "sanitizer tests"
# The fuzz targets and the libraries in the README's clang configuration, built only, so that a
# construct only g++ takes or a link that configuration breaks shows here. Unoptimised and without
# debug information: a third of the compile time at -O2 -g.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTIDE_FUZZ=ON -DTIDE_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 >"$logs/configure-fuzz" 2>&1 ||
  { cat "$logs/configure-fuzz"; exit 1; }
mapfile -t fuzz_targets < <(cmake --build build-fuzz --target help | sed -n 's/^\(fuzz_[a-z0-9_]*\): .*/\1/p')
((${#fuzz_targets[@]})) || { echo "ci: the fuzz configuration has no fuzz targets" >&2; exit 1; }
cmake --build build-fuzz -j"$jobs" --target "${fuzz_targets[@]}" gleanhtml tideconvlib rasterkit gleantext pagerender tidecom
step "fuzz build"
