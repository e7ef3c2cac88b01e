/*
 * Reads clock values from the device twice and accepts them only when the two reads agree, through
 * device::readTwice. Values that keep running between reads, the clock and the seconds since
 * setting, may differ by up to the time the reads took plus one second. That time is measured from
 * a RunningOn created before the first read. Values that do not run must be equal in both reads.
 */
#include "clock/ClockReadTwice.h"

#include <chrono>
#include <ctime>

#include "device/CheckedRead.h"

namespace rivo::clock {

namespace {

using device::Reading;
using device::replyReading;

std::time_t secondsOf(const ClockBytes& b) {
    std::tm t{};
    t.tm_year = 100 + b[0], t.tm_mon = b[1] - 1, t.tm_mday = b[2];
    t.tm_hour = b[3], t.tm_min = b[4], t.tm_sec = b[5];
    return ::timegm(&t);
}

std::uint32_t bigEndian(const std::array<std::uint8_t, 4>& b) {
    std::uint32_t v = 0;
    // The most significant byte comes first: 00 00 01 2C gives 300.
    for (auto byte : b) v = (v << 8) | byte;
    return v;
}

// How far a running value may move on between two reads started at `since`.
class RunningOn {
public:
    RunningOn() : since_(std::chrono::steady_clock::now()) {}
    bool operator()(long long first, long long again) const {
        auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since_);
        // Reads taking under a second allow a rise of 0 or 1, and the value may never go back.
        return again >= first && again - first <= took.count() + 1;
    }

private:
    std::chrono::steady_clock::time_point since_;
};

Reading<ClockBytes> clockReading(device::Device& d) { return replyReading<6>(d, "TR"); }

Reading<ClockState> stateReading(device::Device& d) {
    Reading<ClockState> r;
    auto clock = clockReading(d);
    auto tcr = replyReading<4>(d, "TCR");
    auto tcl = replyReading<4>(d, "TCL");
    auto tdr = replyReading<1>(d, "TDR");
    r.value.clock = clock.value;
    // The unsigned value is converted to a signed one, so FF FF FF FF reads as a correction of -1.
    r.value.correction = static_cast<std::int32_t>(bigEndian(tcr.value));
    r.value.secondsSinceSet = bigEndian(tcl.value);
    r.value.daylightSaving = tdr.value[0] == 1;
    // The switch is 0 or 1; anything else is no answer the device gives.
    r.whole = clock.whole && tcr.whole && tcl.whole && tdr.whole && tdr.value[0] <= 1;
    return r;
}

}  // namespace

device::WriteCheck readClockTwice(device::Device& d, ClockBytes& out) {
    // It is created before readTwice starts, so the time it measures covers both reads.
    RunningOn runningOn;
    auto agree = [&](const ClockBytes& a, const ClockBytes& b) { return runningOn(secondsOf(a), secondsOf(b)); };
    return device::readTwice(d, [&d] { return clockReading(d); }, out, agree);
}

device::WriteCheck readClockStateTwice(device::Device& d, ClockState& out) {
    RunningOn runningOn;
    auto agree = [&](const ClockState& a, const ClockState& b) {
        return runningOn(secondsOf(a.clock), secondsOf(b.clock)) && runningOn(a.secondsSinceSet, b.secondsSinceSet) &&
               a.correction == b.correction && a.daylightSaving == b.daylightSaving;
    };
    return device::readTwice(d, [&d] { return stateReading(d); }, out, agree);
}

device::WriteCheck readWakeupTwice(device::Device& d, WakeupBytes& out) {
    // No agreement rule is passed here, unlike the two clock readers above.
    return device::readTwice(d, [&d] { return replyReading<5>(d, "WR"); }, out);
}

}  // namespace rivo::clock
