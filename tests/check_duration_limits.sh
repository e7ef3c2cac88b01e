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
# variables it assigns a measured time to. The duration first:
# "EXPECT_LT(ms, 150)"; a limit first: "EXPECT_GT(500, ms)"; a comparison
# inside a check: "QVERIFY(t.elapsed() < 500)". (One perl run for all files:
# a few processes per file made this check slow on a busy machine.)
mapfile -t files < <(find tests -name '*.cpp' -o -name '*.h' | grep -v '^tests/support/HangGuard\.h$' | sort)
offenders=$(perl -e '
  my $words = q{\b(?:ms|msecs|secs|elapsed|took|duration|latency)\b|\w*(?:[sS]econds|SECONDS)\w*|\w(?:Ms|Msecs|Elapsed|Duration)\b|\w_(?:ms|msecs|secs)\b|timedMs\(|secondsOf\(|\.elapsed\(\)|_clock::now};
  for my $file (@ARGV) {
    open(my $fh, "<", $file) or die "$file: $!";
    my @lines = <$fh>;
    close $fh;
    my %vars;
    for (@lines) {
      $vars{$1} = 1 while /\b(\w+)(?=\s*=\s*(?:timedMs|secondsOf|replyMs)\(|\s*=\s*std::chrono::(?:steady|system|high_resolution)_clock::now\(\)\s*-|\s*=\s*\w+\.elapsed\(\)|\s*=\s*std::chrono::duration)/g;
    }
    my $d = "(?:$words" . (%vars ? "|\\b(?:" . join("|", sort keys %vars) . ")\\b" : "") . ")";
    my $upper = qr/(?:(?:EXPECT|ASSERT)_(?:LT|LE)|QCOMPARE_(?:LT|LE))\(\s*[^,]*$d/;
    my $reversed = qr/(?:(?:EXPECT|ASSERT)_(?:GT|GE)|QCOMPARE_(?:GT|GE))\((?![^,]*$d)[^,]*,\s*[^)]*$d/;
    my $expr = qr/(?:QVERIFY2?|EXPECT_TRUE|ASSERT_TRUE)\(.*$d[^<>=]*\s<=?\s*[0-9]/;
    for my $n (0 .. $#lines) {
      my $l = $lines[$n];
      next if $l =~ /secondsAtMostSince\(/;
      print "$file:", $n + 1, ":$l" if $l =~ $upper || $l =~ $reversed || $l =~ $expr;
    }
  }' "${files[@]}")
if [ -n "$offenders" ]; then
  echo "Upper limits on durations in tests (measure speed in bench/, or write a hang guard with EXPECT_NO_HANG):"
  printf '%s\n' "$offenders"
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
