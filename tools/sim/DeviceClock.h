#pragma once
// The receiver's real-time clock: the host's local time shifted by the
// offset that the last "set clock" command left.
#include <array>
#include <cstdint>

#include "SimState.h"

namespace rivo::sim {

// year - 2000, month, day, hour, minute, second.
std::array<std::uint8_t, 6> clockBytes(const ClockSettings& clock, std::int64_t hostNow);
// fields: YY, MM, DD, hh, mm, ss. False (nothing changed) for an impossible date.
bool setClockFrom(ClockSettings& clock, const int fields[6], bool autoCalibration, std::int64_t hostNow);
std::uint32_t secondsSinceSet(const ClockSettings& clock, std::int64_t hostNow);

}  // namespace rivo::sim
