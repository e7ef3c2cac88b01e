#!/usr/bin/env bash
# The tests under stress: runs every test of the sanitizer tree N times, twice
# as many at a time as the test command runs them, beside one busy loop per
# core, and reports each test that failed at least once with its failure
# text. A test that passes here passes on a slow or busy machine.
#
#   bash scripts/stress.sh N [TREE]     (TREE: build-asan, built beforehand)
#   bash scripts/test.sh --stress N     builds both trees first, then this
#
# RIVO_TEST_JOBS sets the test command's number (default eight per core);
# here it is doubled. The logs stay in TREE/stress/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:?usage: scripts/stress.sh N [TREE]}
tree=${2:-build-asan}
[ -f "$tree/CTestTestfile.cmake" ] || { echo "no test tree in $tree: build it first (scripts/test.sh --stress N does)"; exit 2; }
cores=$(nproc)
jobs=$(( ${RIVO_TEST_JOBS:-$((cores * 8))} * 2 ))
out="$tree/stress"
rm -rf "$out"
mkdir -p "$out"

# The load: processors kept busy, as other builds on a shared machine keep them.
load_pids=()
stop_load() {
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${load_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  load_pids=()
}
trap stop_load EXIT
for _ in $(seq "$cores"); do
  bash -c 'while :; do :; done' &
  load_pids+=($!)
done

echo "== stress: $runs runs, $jobs tests at a time, beside $cores busy loops (at ${SECONDS} s)"
for run in $(seq "$runs"); do
  (cd "$tree" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest -j "$jobs" --output-on-failure >"stress/run-$run.log" 2>&1) || true
  # The names ctest lists as failed ("  12 - Suite.Name (Failed)").
  sed -n '/The following tests FAILED:/,$p' "$out/run-$run.log" |
    sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(([A-Za-z ]+)\)$/\1\t\2/p' >"$out/run-$run.failed"
  total=$(grep -cE 'Test +#[0-9]+: ' "$out/run-$run.log" || true)
  echo "run $run: $total tests, $(wc -l <"$out/run-$run.failed") failed (at ${SECONDS} s)"
done
stop_load

# Each failed test once, with how often it failed and the end of its output
# from every run it failed in.
report="$out/report.txt"
: >"$report"
cut -f1 "$out"/run-*.failed | sort | uniq -c | sort -rn >"$out/failed-counts"
failures=$(wc -l <"$out/failed-counts")
{
  echo "stress: $runs runs, $jobs tests at a time beside $cores busy loops: $failures tests failed at least once"
  while read -r count name; do
    echo
    echo "=== $name: failed $count of $runs"
    for run in $(seq "$runs"); do
      verdict=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$out/run-$run.failed")
      [ -n "$verdict" ] || continue
      echo "--- run $run ($verdict), the end of its output:"
      # ctest prints a failed test's output right after its result line
      # ("12/1334 Test #12: Name ...***Failed"), up to the next test's line.
      awk -v n="$name" '
        /^ *Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^[0-9]+% tests passed/ {
          grab = 0
          line = $0
          sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
          if (index(line, n " ") == 1 && $0 ~ /\*\*\*/) grab = 1
          next
        }
        grab { print }
      ' "$out/run-$run.log" | tail -n 60 | sed 's/^/    /'
    done
  done <"$out/failed-counts"
} | tee "$report"
[ "$failures" -eq 0 ]
