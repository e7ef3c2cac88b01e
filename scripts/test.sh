#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the whole
# suite again under AddressSanitizer + UndefinedBehaviorSanitizer (clang),
# then a short smoke run of the libFuzzer targets, which scripts/fuzz.sh
# builds optimised in a tree of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/ccache-env.sh
jobs=$(nproc)
passed=0
skipped=0
# Runs ctest in a build tree and adds its counts to the totals.
run_ctest() {
  local log
  log=$(mktemp)
  (cd "$1" && ctest --output-on-failure -j "$jobs") | tee "$log"
  passed=$((passed + $(grep -cE 'Test +#[0-9]+: .* Passed ' "$log" || true)))
  skipped=$((skipped + $(grep -cE '\*\*\*Skipped' "$log" || true)))
  rm -f "$log"
}

echo "== build (g++)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
echo "== tests (g++)"
run_ctest build

echo "== build (clang, ASan+UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DRIVO_SANITIZE=ON -DRIVO_BUILD_FUZZ=OFF -DRIVO_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan
echo "== tests (ASan+UBSan)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_ctest build-asan

echo "== fuzz smoke runs (build-fuzz: optimised, ASan+UBSan)"
bash scripts/fuzz.sh 20

echo "tests: $passed passed, 0 failed, $skipped skipped"
