#!/usr/bin/env bash
# Builds everything and runs every test: the g++ build of the programs,
# benchmarks and package (warnings are errors; it is the tree scripts/run.sh
# uses), then the clang tree with AddressSanitizer +
# UndefinedBehaviorSanitizer (warnings are errors too), where every test is
# built and runs and the libFuzzer targets are built beside them, then a
# short smoke run of each fuzz target from that tree.
#
#   bash scripts/test.sh              build and run every test once
#   bash scripts/test.sh --stress N   build, then run the tests N times under
#                                     load (scripts/stress.sh), no fuzz runs
set -euo pipefail
cd "$(dirname "$0")/.."
stress_runs=0
if [ "${1:-}" = "--stress" ]; then
  stress_runs=${2:?usage: scripts/test.sh [--stress N]}
elif [ $# -gt 0 ]; then
  echo "usage: scripts/test.sh [--stress N]"
  exit 2
fi
bash scripts/deps.sh
source scripts/ccache-env.sh
jobs=$(nproc)
# Most end-to-end and window tests wait on the stand-in and the line, not
# the processor (at three per core the processors were a third busy): run
# eight per core.
test_jobs=${RIVO_TEST_JOBS:-$((jobs * 8))}

echo "== build (g++, warnings as errors) (at ${SECONDS} s)"
RIVO_BUILD_TESTS=OFF bash scripts/build.sh

echo "== build (clang, ASan+UBSan, tests and fuzz targets) (at ${SECONDS} s)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_COMPILER=clang++ -DRIVO_WERROR=ON -DRIVO_SANITIZE=ON -DRIVO_BUILD_FUZZ=ON -DRIVO_BUILD_BENCH=OFF \
  -DRIVO_PACKAGE_TREE="$PWD/build" >/dev/null
cmake --build build-asan

if [ "$stress_runs" -gt 0 ]; then
  exec bash scripts/stress.sh "$stress_runs" build-asan
fi

log=$(mktemp)
fuzz_log=$(mktemp)
trap 'rm -f "$log" "$fuzz_log"' EXIT
# The fuzz smoke runs, one target at a time, take the processor time the
# waiting tests leave; their report follows the tests'.
echo "== tests (ASan+UBSan), beside them the fuzz smoke runs (at ${SECONDS} s)"
bash scripts/fuzz.sh --tree build-asan --jobs 1 20 >"$fuzz_log" 2>&1 &
fuzz_pid=$!
status=0
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$test_jobs") | tee "$log" || status=$?
passed=$(grep -cE 'Test +#[0-9]+: .* Passed ' "$log" || true)
# ctest joins the name and the verdict with dots: "....***Failed".
failed=$(grep -cE 'Test +#[0-9]+: .*(\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception|\*\*\*Not Run)' "$log" || true)
skipped=$(grep -cE '\*\*\*Skipped' "$log" || true)
echo "== tests done; fuzz smoke runs (at ${SECONDS} s)"
fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
cat "$fuzz_log"

echo "== done (at ${SECONDS} s)"
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$status" -eq 0 ] || exit "$status"
exit "$fuzz_status"
