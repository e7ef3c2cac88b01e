#!/usr/bin/env bash
# Builds everything and runs every test: the g++ build of the programs,
# benchmarks and package (warnings are errors; it is the tree scripts/run.sh
# uses), then the clang tree with AddressSanitizer +
# UndefinedBehaviorSanitizer (warnings are errors too), where every test is
# built and runs and the libFuzzer targets are built beside them, then a
# short smoke run of each fuzz target from that tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/ccache-env.sh
jobs=$(nproc)
# Most end-to-end and window tests wait on the stand-in and the line, not
# the processor: run more of them at once than there are cores.
test_jobs=${RIVO_TEST_JOBS:-$((jobs * 3))}

echo "== build (g++, warnings as errors) (at ${SECONDS} s)"
RIVO_BUILD_TESTS=OFF bash scripts/build.sh

echo "== build (clang, ASan+UBSan, tests and fuzz targets) (at ${SECONDS} s)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_COMPILER=clang++ -DRIVO_WERROR=ON -DRIVO_SANITIZE=ON -DRIVO_BUILD_FUZZ=ON -DRIVO_BUILD_BENCH=OFF \
  -DRIVO_PACKAGE_TREE="$PWD/build" >/dev/null
cmake --build build-asan

echo "== tests (ASan+UBSan) (at ${SECONDS} s)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
(cd build-asan && ctest --output-on-failure -j "$test_jobs") | tee "$log" || status=$?
passed=$(grep -cE 'Test +#[0-9]+: .* Passed ' "$log" || true)
# ctest joins the name and the verdict with dots: "....***Failed".
failed=$(grep -cE 'Test +#[0-9]+: .*(\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception|\*\*\*Not Run)' "$log" || true)
skipped=$(grep -cE '\*\*\*Skipped' "$log" || true)
if [ "$status" -ne 0 ]; then
  echo "tests: $passed passed, $failed failed, $skipped skipped"
  exit "$status"
fi

echo "== fuzz smoke runs (build-asan) (at ${SECONDS} s)"
unset ASAN_OPTIONS UBSAN_OPTIONS
bash scripts/fuzz.sh --tree build-asan --jobs "$jobs" 20

echo "== done (at ${SECONDS} s)"
echo "tests: $passed passed, 0 failed, $skipped skipped"
