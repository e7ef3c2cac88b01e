#pragma once
// Whether the clock or the wake-up timer, read back after a set command
// (which the device does not acknowledge), holds what was sent.
#include "clock/ClockFields.h"
#include "clock/DeviceClock.h"

namespace rivo::clock {

// How far the clock read back may be from the time set plus the time since.
constexpr long long kClockTolerance = 3;

// Seconds the device clock `b` is ahead of the entry it was set to.
long long clockDrift(const ClockBytes& b, const DateTimeEntry& entry);

// The clock shows `entry` plus the `elapsed` seconds since it was sent.
bool clockShows(const ClockBytes& b, const DateTimeEntry& entry, long long elapsed);

// The timer holds `entry`, or is off when `enabled` is false.
bool wakeupShows(const WakeupBytes& b, bool enabled, const DateTimeEntry& entry);

}  // namespace rivo::clock
