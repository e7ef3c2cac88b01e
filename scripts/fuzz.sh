#!/usr/bin/env bash
# Runs the libFuzzer targets (tests/fuzz/fuzz_*.cpp), built optimised with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ (configured
# and built here when needed).
#
#   scripts/fuzz.sh [SECONDS] [--jobs N]
#                                  smoke run: each target SECONDS (default 60),
#                                  N at a time (default 1), on a copy of its seeds
#   scripts/fuzz.sh --long SECONDS [--jobs N]
#                                  long run: every target SECONDS, N at a time
#                                  (default: the number of cores), on its grown
#                                  corpus in build-fuzz/corpus/<target>/ (kept
#                                  between runs, seeds merged in); a finding is
#                                  written to build-fuzz/findings/ and makes
#                                  the run fail; a table of inputs per second
#                                  and totals ends the run
#   --tree DIR                     the targets of another tree configured with
#                                  -DRIVO_BUILD_FUZZ=ON (the test command's
#                                  build-asan) in place of build-fuzz/
#   --only NAME                    only the target NAME (e.g. fuzz_lircconf);
#                                  may be given more than once
#
# Exit status: 0 when no target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."

long=0
seconds=60
jobs=""
tree=build-fuzz
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --long) long=1 ;;
    --jobs) jobs=$2; shift ;;
    --tree) tree=$2; shift ;;
    --only) only+=("$2"); shift ;;
    -h|--help) sed -n '2,25p' "$0"; exit 0 ;;
    *) seconds=$1 ;;
  esac
  shift
done

[ -n "$jobs" ] || { [ "$long" = 1 ] && jobs=$(nproc) || jobs=1; }

source scripts/ccache-env.sh
if [ "$tree" != build-fuzz ] && [ ! -f "$tree/build.ninja" ]; then
  echo "$tree is not a configured build tree" >&2
  exit 1
fi
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DRIVO_SANITIZE=ON -DRIVO_BUILD_FUZZ=ON -DRIVO_BUILD_TESTS=OFF -DRIVO_BUILD_UI=OFF \
    -DRIVO_BUILD_BENCH=OFF >/dev/null
fi
if [ ${#only[@]} -gt 0 ]; then
  cmake --build "$tree" --target "${only[@]}" >/dev/null
else
  cmake --build "$tree" --target fuzz >/dev/null
fi

# Leaks are reported at exit by libFuzzer itself; a finding stops the target.
# Shorter allocation stacks: collecting them was a sixth of the run time.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:malloc_context_size=8}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

shopt -s nullglob
targets=()
for t in "$tree"/tests/fuzz/fuzz_*; do
  [ -x "$t" ] || continue
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $(basename "$t") "* ]]; then continue; fi
  targets+=("$t")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $tree" >&2; exit 1; }

findings=$tree/findings
mkdir -p "$findings" "$tree/logs"

# Runs one target; its log ends with libFuzzer's final statistics.
run_one() {
  local target=$1 name work log
  name=$(basename "$target")
  log=$tree/logs/$name.log
  if [ "$long" = 1 ]; then
    work=$tree/corpus/$name
    mkdir -p "$work"
  else
    work=$(mktemp -d)
  fi
  [ -d "tests/fuzz/corpus/$name" ] && cp -rn "tests/fuzz/corpus/$name"/. "$work"/
  local status=0
  "$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 -artifact_prefix="$findings/$name-" \
    "$work" >"$log" 2>&1 || status=$?
  [ "$long" = 1 ] || rm -rf "$work"
  return $status
}

failed=0
if [ "$long" = 1 ]; then
  echo "-- long run: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
else
  echo "-- smoke run: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
fi
pids=()
names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$target" &
  pids+=($!)
  names+=("$(basename "$target")")
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "!! ${names[$i]} found something:"; tail -50 "$tree/logs/${names[$i]}.log"; failed=1
  fi
done

# The table: inputs run, inputs per second, corpus entries.
printf '%-20s %14s %10s %8s\n' target inputs inputs/s corpus
total=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  log=$tree/logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(grep -oE 'corp: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
  printf '%-20s %14s %10s %8s\n' "$name" "${runs:-?}" "${rate:-?}" "${corpus:-?}"
  total=$((total + ${runs:-0}))
done
echo "fuzz targets run: ${#targets[@]}, inputs in all: $total, findings: $(ls "$findings" | wc -l)"
exit $failed
