#pragma once
// The receiver's real-time clock. It counts real seconds from the moment it
// was set and, with its daylight-saving switch on, changes by the European
// rule at 01:00 UTC of the last Sundays of March and October (the rule the
// program reasons with, clock/DaylightSaving.h): an hour forward in spring,
// back in autumn. Switching the change on or off leaves the time shown as it
// is; only the changes to come follow the switch.
//
// The state keeps the clock as the offset between the time shown and the
// host's local time at the moment it was set (ClockSettings), so a state file
// reads the way it always did: 0 for a clock set to this computer's time.
#include <array>
#include <cstdint>

#include "SimState.h"

namespace rivo::sim {

// year - 2000, month, day, hour, minute, second.
std::array<std::uint8_t, 6> clockBytes(const ClockSettings& clock, std::int64_t hostNow);
// fields: YY, MM, DD, hh, mm, ss. False (nothing changed) for an impossible date.
bool setClockFrom(ClockSettings& clock, const int fields[6], bool autoCalibration, std::int64_t hostNow);
// "TDS": the switch, the time shown staying as it is.
void setDaylightSwitch(ClockSettings& clock, bool on, std::int64_t hostNow);
// The clock counts as set `seconds` ago; the time shown stays as it is.
void backdateClockSet(ClockSettings& clock, std::int64_t seconds, std::int64_t hostNow);
std::uint32_t secondsSinceSet(const ClockSettings& clock, std::int64_t hostNow);

}  // namespace rivo::sim
