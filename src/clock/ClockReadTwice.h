#pragma once
// The clock, its correction, its time since setting, the daylight-saving
// switch and the wake-up timer as the terminal prints them: read twice and
// compared (device/CheckedRead.h), since a garbled byte in a time looks like
// any other time. The clock and the seconds since setting run on between
// the two reads, so they agree when the second read is no earlier than the
// first and later by no more than the reads took (and a second more).
#include <cstdint>

#include "clock/DeviceClock.h"
#include "device/Device.h"
#include "device/WriteCheck.h"

namespace rivo::clock {

struct ClockState {
    ClockBytes clock{};
    std::int32_t correction = 0;        // "TCR"
    std::uint32_t secondsSinceSet = 0;  // "TCL"
    bool daylightSaving = false;        // "TDR"
};

// Each leaves `out` alone unless Ok.
device::WriteCheck readClockTwice(device::Device& d, ClockBytes& out);
device::WriteCheck readClockStateTwice(device::Device& d, ClockState& out);
device::WriteCheck readWakeupTwice(device::Device& d, WakeupBytes& out);

}  // namespace rivo::clock
