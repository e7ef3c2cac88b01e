#include "clock/DaylightSaving.h"

#include <algorithm>

namespace rivo::clock {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

std::int64_t utcOf(int year, int month, int day, int hour) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    return static_cast<std::int64_t>(::timegm(&t));
}

int yearOf(std::int64_t utc) {
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

// The zone's offset at `utc` is what the European rule gives with `winter`.
bool offsetFits(std::int64_t utc, long winter) {
    return localOffset(utc) == winter + (europeanSummerTime(utc) ? kHour : 0);
}

bool yearFollows(int year) {
    long winter = localOffset(utcOf(year, 1, 15, 12));
    std::int64_t spring = europeanChange(year, 3), autumn = europeanChange(year, 10);
    // Each side of both changes, to the second, then every day at noon UTC,
    // which finds a zone that changes on other dates (or not at all).
    for (std::int64_t t : {spring - 1, spring, autumn - 1, autumn})
        if (!offsetFits(t, winter)) return false;
    for (std::int64_t t = utcOf(year, 1, 1, 12); yearOf(t) == year; t += kDay)
        if (!offsetFits(t, winter)) return false;
    return true;
}

}  // namespace

std::int64_t europeanChange(int year, int month) {
    // The first day of the next month, stepped back to the Sunday before it.
    std::int64_t firstOfNext = utcOf(year, month + 1, 1, 1);
    std::time_t t = static_cast<std::time_t>(firstOfNext);
    std::tm tm{};
    gmtime_r(&t, &tm);
    int back = tm.tm_wday == 0 ? 7 : tm.tm_wday;
    return firstOfNext - back * kDay;
}

bool europeanSummerTime(std::int64_t utc) {
    int year = yearOf(utc);
    return utc >= europeanChange(year, 3) && utc < europeanChange(year, 10);
}

long localOffset(std::int64_t utc) {
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

bool zoneFollowsEuropeanRule(std::int64_t from, std::int64_t until) {
    int first = yearOf(from), last = std::max(first, yearOf(until));
    for (int year = first; year <= last; ++year)
        if (!yearFollows(year)) return false;
    return true;
}

DeviceTimeRule deviceTimeRule(std::int64_t now, std::int64_t until) {
    long offset = localOffset(now);
    if (zoneFollowsEuropeanRule(now, until))
        return {true, offset - (europeanSummerTime(now) ? static_cast<long>(kHour) : 0)};
    return {false, offset};
}

std::tm deviceCalendar(const DeviceTimeRule& rule, std::int64_t utc) {
    std::int64_t shown = utc + rule.offset + (rule.automaticChange && europeanSummerTime(utc) ? kHour : 0);
    std::time_t t = static_cast<std::time_t>(shown);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

}  // namespace rivo::clock
