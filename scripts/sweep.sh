#!/usr/bin/env bash
# The whole fault sweep: every command of rivomatic-cli that talks to the
# receiver and every window action that writes (and the windows that only
# read), with each fault at every step of a run without fault (the test
# command takes three steps of each), plus the late answers, in the test
# command's sanitizer tree (build-asan/, configured and built here when
# needed). Prints the table of outcomes the README shows and writes it to
# build-asan/sweep-table.md.
#
#   scripts/sweep.sh [--jobs N]     N cases at a time (default: eight per core;
#                                   they wait on the line, not the processor)
#
# Exit status: 0 when every case passed.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(( $(nproc) * 8 ))
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done

source scripts/ccache-env.sh
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_CXX_COMPILER=clang++ -DRIVO_WERROR=ON -DRIVO_SANITIZE=ON -DRIVO_BUILD_FUZZ=ON -DRIVO_BUILD_BENCH=OFF \
    -DRIVO_PACKAGE_TREE="$PWD/build" >/dev/null
fi
cmake --build build-asan --target e2e_tests ui_tests rivomatic-cli rivomatic-sim rivomatic-maker-server

report=$PWD/build-asan/sweep-report.txt
table=$PWD/build-asan/sweep-table.md
log=$PWD/build-asan/sweep-ctest.log
rm -f "$report"
start=$SECONDS
status=0
# A window case sweeps every step in one test function: more than the
# window-test library's own five minutes for the firmware's long history.
(cd build-asan && RIVO_SWEEP_EVERY_STEP=1 RIVO_SWEEP_REPORT="$report" QTEST_FUNCTION_TIMEOUT=1500000 \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -R '^Commands/(FaultSweep|LateAnswer)\.|^FaultSweepRows\.|^ui_test_window_sweep\.' -j "$jobs" --timeout 1500 --output-on-failure) \
  >"$log" 2>&1 || status=$?
elapsed=$((SECONDS - start))

# One line per row and fault: "COMMAND<tab>ROW / FAULT: N steps: a old, b new,
# c partial (said), d succeeded, e wrong, f not reached"; the windows' rows
# have "window" as their command. The terminal's rows and the windows' get a
# table each, with their own totals; a cell whose case ended before it
# reported (a crash, the hang guard) stays empty and is counted as missing.
table_of() {  # $1: "terminal" or "window"
  sort "$report" | awk -F'\t' -v want="$1" '
    ($1 == "window") != (want == "window") { next }
    {
      split($2, head, ": ")
      split(head[1], rf, " / ")
      row = $1 "\t" rf[1]; fault = rf[2]
      n = split($2, f, /[:,] /)
      steps = f[2]; sub(/ steps/, "", steps)
      old = f[3] + 0; fresh = f[4] + 0; partial = f[5] + 0; ok = f[6] + 0; wrong = f[7] + 0; unreached = f[8] + 0
      if (!(row in cmd)) { order[++rows] = row; cmd[row] = $1; name[row] = rf[1] }
      cell[row, fault] = steps ": " old "/" fresh "/" partial "/" ok
      if (unreached > 0) cell[row, fault] = cell[row, fault] " (" unreached " not reached)"
      wrongs[row] += wrong; runs += steps - unreached; totalWrong += wrong; totalUnreached += unreached
    }
    END {
      split("unplug silent drop-reply corrupt", faults, " ")
      if (want == "window") {
        print "| Row | unplug | silent | drop-reply | corrupt | wrong |"
        print "|---|---|---|---|---|---|"
      } else {
        print "| Row | Command | unplug | silent | drop-reply | corrupt | wrong |"
        print "|---|---|---|---|---|---|---|"
      }
      for (i = 1; i <= rows; ++i) {
        r = order[i]
        line = "| " name[r] " |" (want == "window" ? "" : " `" cmd[r] "` |")
        for (k = 1; k <= 4; ++k) {
          if (!((r, faults[k]) in cell)) { ++missing; missingCells = missingCells " " name[r] "/" faults[k] }
          line = line " " cell[r, faults[k]] " |"
        }
        print line " " wrongs[r] + 0 " |"
      }
      printf "\n%s: %d rows; faulted runs judged: %d; runs the judge found fault with: %d; steps not reached: %d", \
        (want == "window" ? "Windows" : "Terminal"), rows, runs, totalWrong, totalUnreached
      if (missing) printf "; cells missing (case ended before it reported): %d:%s", missing, missingCells
      printf ".\n"
    }'
}
{ table_of terminal; echo; table_of window; } >"$table"
cat "$table"
passed=$(grep -cE 'Test +#[0-9]+: .* Passed ' "$log" || true)
failed=$(grep -cE 'Test +#[0-9]+: .*(\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception)' "$log" || true)
echo "Cases: $passed passed, $failed failed; $((elapsed / 60)) min $((elapsed % 60)) s (log: $log)"
# Which, and how: a case cut off by its hang guard never reported its cells.
grep -E 'Test +#[0-9]+: .*(\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception)' "$log" |
  sed -E 's/^.*Test +#[0-9]+: ([^ ]+).*\*\*\*([A-Za-z]+).*$/  \2: \1/' || true
exit "$status"
