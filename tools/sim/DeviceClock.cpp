#include "DeviceClock.h"

#include <algorithm>
#include <ctime>

#include "clock/DaylightSaving.h"

namespace rivo::sim {

namespace {

constexpr std::int64_t kHour = 3600;

// The hour the switch adds at `utc`.
std::int64_t summerHour(bool on, std::int64_t utc) { return on && clock::europeanSummerTime(utc) ? kHour : 0; }

// The clock's winter offset from UTC: what it shows at `utc` is utc + this +
// the summer hour. Derived from the stored offset to the host's local time.
std::int64_t winterOffset(const ClockSettings& c) {
    return c.offsetSeconds + clock::localOffset(c.setAtEpoch) - summerHour(c.daylightSaving, c.setAtEpoch);
}

// Stores a winter offset as the offset to the host's local time at set_at.
void storeWinterOffset(ClockSettings& c, std::int64_t winter) {
    c.offsetSeconds = winter - clock::localOffset(c.setAtEpoch) + summerHour(c.daylightSaving, c.setAtEpoch);
}

}  // namespace

std::array<std::uint8_t, 6> clockBytes(const ClockSettings& clock, std::int64_t hostNow) {
    std::time_t t = static_cast<std::time_t>(hostNow + winterOffset(clock) + summerHour(clock.daylightSaving, hostNow));
    std::tm tm{};
    gmtime_r(&t, &tm);
    int year = std::clamp(tm.tm_year + 1900 - 2000, 0, 255);
    return {static_cast<std::uint8_t>(year),          static_cast<std::uint8_t>(tm.tm_mon + 1),
            static_cast<std::uint8_t>(tm.tm_mday),    static_cast<std::uint8_t>(tm.tm_hour),
            static_cast<std::uint8_t>(tm.tm_min),     static_cast<std::uint8_t>(tm.tm_sec)};
}

bool setClockFrom(ClockSettings& clock, const int f[6], bool autoCalibration, std::int64_t hostNow) {
    if (f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 || f[4] > 59 || f[5] > 59) return false;
    std::tm tm{};
    tm.tm_year = 2000 + f[0] - 1900;
    tm.tm_mon = f[1] - 1;
    tm.tm_mday = f[2];
    tm.tm_hour = f[3];
    tm.tm_min = f[4];
    tm.tm_sec = f[5];
    std::int64_t shown = static_cast<std::int64_t>(::timegm(&tm));
    clock.setAtEpoch = hostNow;
    storeWinterOffset(clock, shown - hostNow - summerHour(clock.daylightSaving, hostNow));
    clock.autoCalibration = autoCalibration;
    return true;
}

void setDaylightSwitch(ClockSettings& clock, bool on, std::int64_t hostNow) {
    std::int64_t winter = winterOffset(clock) + summerHour(clock.daylightSaving, hostNow) - summerHour(on, hostNow);
    clock.daylightSaving = on;
    storeWinterOffset(clock, winter);
}

void backdateClockSet(ClockSettings& clock, std::int64_t seconds, std::int64_t hostNow) {
    std::int64_t winter = winterOffset(clock);
    clock.setAtEpoch = hostNow - seconds;
    storeWinterOffset(clock, winter);
}

std::uint32_t secondsSinceSet(const ClockSettings& clock, std::int64_t hostNow) {
    std::int64_t d = hostNow - clock.setAtEpoch;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(d, 0, UINT32_MAX));
}

}  // namespace rivo::sim
