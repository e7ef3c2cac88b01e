#pragma once
// The receiver's clock keeps local time and, with its automatic change on,
// switches to summer time and back by itself. A receiver sold in Germany
// follows the European rule: summer time from the last Sunday of March to
// the last Sunday of October, both changes at 01:00 UTC (02:00 -> 03:00 and
// 03:00 -> 02:00 in Germany).
//
// Whether to switch that change on depends on this computer's time zone: in
// a zone that changes by the same rule the receiver shows local time all
// year; in any other zone (other dates, or no summer time at all) the
// receiver would change at the wrong moments, so the change stays off and
// the clock keeps the offset it was set to. Everything here reads the zone
// through the C library (the TZ variable), never today's date.
#include <cstdint>
#include <ctime>

namespace rivo::clock {

// The instant (UTC seconds) of the change in `month` (3 or 10) of `year`:
// its last Sunday at 01:00 UTC.
std::int64_t europeanChange(int year, int month);
// Whether `utc` lies in summer time by that rule.
bool europeanSummerTime(std::int64_t utc);

// Seconds east of UTC of this computer's local time at `utc`.
long localOffset(std::int64_t utc);

// Whether this computer's zone changes exactly by the European rule in
// every year from that of `from` to that of `until`: its offset is its
// winter offset, plus one hour in summer time, at every change and on every
// day between.
bool zoneFollowsEuropeanRule(std::int64_t from, std::int64_t until);

// How the receiver's clock runs: with `automaticChange` it shows
// UTC + `offset`, plus an hour in summer time; without it, UTC + `offset`.
struct DeviceTimeRule {
    bool automaticChange = false;
    long offset = 0;  // seconds east of UTC, winter time when the change is on
};

// The rule a receiver set at `now` should run by so that it shows this
// computer's local time at `now` and at `until`: the automatic change in a
// zone that follows the European rule (with that zone's winter offset),
// otherwise the change off and the offset of `now`.
DeviceTimeRule deviceTimeRule(std::int64_t now, std::int64_t until);

// The calendar time (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec) a
// receiver running by `rule` shows at `utc`.
std::tm deviceCalendar(const DeviceTimeRule& rule, std::int64_t utc);

}  // namespace rivo::clock
