/*
 * Compares what the device returned with what was sent. The clock is compared by its difference in
 * seconds, within a tolerance; the timer is compared by its digits.
 */
#include "clock/ClockReadBack.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace rivo::clock {

long long clockDrift(const ClockBytes& b, const DateTimeEntry& entry) {
    std::string d = entryDigits(entry, true);  // yymmddhhmmss
    auto two = [&](int i) { return std::stoi(d.substr(static_cast<std::size_t>(2 * i), 2)); };
    std::tm set{}, now{};
    set.tm_year = 100 + two(0), set.tm_mon = two(1) - 1, set.tm_mday = two(2);
    set.tm_hour = two(3), set.tm_min = two(4), set.tm_sec = two(5);
    now.tm_year = 100 + b[0], now.tm_mon = b[1] - 1, now.tm_mday = b[2];
    now.tm_hour = b[3], now.tm_min = b[4], now.tm_sec = b[5];
    // Both times go through timegm as UTC, so no local daylight-saving shift enters. Example: set
    // to 12:00:00 and read back as 12:00:05 gives 5; with 4 seconds elapsed, clockShows sees a
    // difference of 1, within 3.
    return static_cast<long long>(::timegm(&now)) - static_cast<long long>(::timegm(&set));
}

bool clockShows(const ClockBytes& b, const DateTimeEntry& entry, long long elapsed) {
    return std::llabs(clockDrift(b, entry) - elapsed) <= kClockTolerance;
}

bool wakeupShows(const WakeupBytes& b, bool enabled, const DateTimeEntry& entry) {
    // An off timer is recognised by its second byte being zero.
    if (!enabled) return b[1] == 0;
    char digits[16];
    // Each byte is reduced to two digits, so the five of them can be compared with the entry's
    // digits without seconds.
    std::snprintf(digits, sizeof digits, "%.2d%.2d%.2d%.2d%.2d", b[0] % 100, b[1] % 100, b[2] % 100, b[3] % 100,
                  b[4] % 100);
    return digits == entryDigits(entry, false);
}

}  // namespace rivo::clock
