#!/usr/bin/env bash
# Fails when a test holds a measured duration under an upper limit: speed is
# measured in bench/, and a test that asserts it fails on a busy machine.
# Allowed are lower bounds, bounds by the time the test measured itself
# (secondsAtMostSince), and hang guards written as EXPECT_NO_HANG (ten times
# what the call needs), each listed in tests/hang_guards.txt.
#   bash tests/check_duration_limits.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
allow=tests/hang_guards.txt
status=0

# Something that names a duration: ms, elapsed, took, fooMs, anything with
# "seconds" in it, timedMs(...), t.elapsed(), a clock; in each file also the
# variables it assigns a measured time to.
duration_words='\b(ms|msecs|secs|elapsed|took|duration|latency)\b|\w*([sS]econds|SECONDS)\w*|\w(Ms|Msecs|Elapsed|Duration)\b|\w_(ms|msecs|secs)\b|timedMs\(|secondsOf\(|\.elapsed\(\)|_clock::now'
measured_vars() {
  grep -oP '\b\w+(?=\s*=\s*(timedMs|secondsOf|replyMs)\(|\s*=\s*std::chrono::(steady|system|high_resolution)_clock::now\(\)\s*-|\s*=\s*\w+\.elapsed\(\)|\s*=\s*std::chrono::duration)' "$1" |
    sort -u | paste -sd"|" - || true
}

mapfile -t files < <(find tests -name '*.cpp' -o -name '*.h' | grep -v '^tests/support/HangGuard\.h$' | sort)
offenders=""
for f in "${files[@]}"; do
  duration="(${duration_words}"
  vars=$(measured_vars "$f")
  if [ -n "$vars" ]; then duration+="|\b(${vars})\b"; fi
  duration+=")"
  # The duration first: "EXPECT_LT(ms, 150)"; a limit first: "EXPECT_GT(500, ms)";
  # a comparison inside a check: "QVERIFY(t.elapsed() < 500)".
  upper="((EXPECT|ASSERT)_(LT|LE)|QCOMPARE_(LT|LE))\\(\\s*[^,]*${duration}"
  upper_reversed="((EXPECT|ASSERT)_(GT|GE)|QCOMPARE_(GT|GE))\\((?![^,]*${duration})[^,]*,\\s*[^)]*${duration}"
  upper_expr="(QVERIFY2?|EXPECT_TRUE|ASSERT_TRUE)\\(.*${duration}[^<>=]*\\s<=?\\s*[0-9]"
  hits=$(grep -nP "$upper|$upper_reversed|$upper_expr" "$f" | grep -v 'secondsAtMostSince(' | sed "s|^|$f:|" || true)
  [ -n "$hits" ] && offenders+="$hits"$'\n'
done
if [ -n "$offenders" ]; then
  echo "Upper limits on durations in tests (measure speed in bench/, or write a hang guard with EXPECT_NO_HANG):"
  printf '%s' "$offenders"
  status=1
fi

# Every hang guard is on the list, and the list names no guard that is gone.
found=$(grep -nP '\bEXPECT_NO_HANG\(' "${files[@]}" | sed -E 's/^([^:]+):[0-9]+:[[:space:]]*/\1  /' | sort -u || true)
listed=$(grep -vE '^[[:space:]]*(#|$)' "$allow" | sort -u || true)
unlisted=$(comm -23 <(echo "$found") <(echo "$listed") | sed '/^$/d')
stale=$(comm -13 <(echo "$found") <(echo "$listed") | sed '/^$/d')
if [ -n "$unlisted" ]; then
  echo "Hang guards not in $allow (add them there, each at ten times its expected time or more):"
  echo "$unlisted"
  status=1
fi
if [ -n "$stale" ]; then
  echo "Entries in $allow with no such hang guard in the tests:"
  echo "$stale"
  status=1
fi
factor=$(sed -nE 's/.*constexpr double kHangGuardFactor = ([0-9.]+);.*/\1/p' tests/support/HangGuard.h)
if [ -z "$factor" ] || ! awk -v f="$factor" 'BEGIN { exit !(f >= 10) }'; then
  echo "kHangGuardFactor in tests/support/HangGuard.h must be 10 or more (is: ${factor:-missing})"
  status=1
fi
[ "$status" -eq 0 ] && echo "no test holds a duration under a tight limit ($(echo "$found" | sed '/^$/d' | wc -l) hang guards)"
exit "$status"
