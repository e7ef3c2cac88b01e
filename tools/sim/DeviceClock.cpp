#include "DeviceClock.h"

#include <algorithm>
#include <ctime>

namespace rivo::sim {

std::array<std::uint8_t, 6> clockBytes(const ClockSettings& clock, std::int64_t hostNow) {
    std::time_t t = static_cast<std::time_t>(hostNow + clock.offsetSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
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
    tm.tm_isdst = -1;
    std::time_t target = std::mktime(&tm);
    if (target == static_cast<std::time_t>(-1)) return false;
    clock.offsetSeconds = static_cast<std::int64_t>(target) - hostNow;
    clock.setAtEpoch = hostNow;
    clock.autoCalibration = autoCalibration;
    return true;
}

std::uint32_t secondsSinceSet(const ClockSettings& clock, std::int64_t hostNow) {
    std::int64_t d = hostNow - clock.setAtEpoch;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(d, 0, UINT32_MAX));
}

}  // namespace rivo::sim
