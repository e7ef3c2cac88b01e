#pragma once
// Getting the receiver ready to switch the computer on for a recording, as a
// recorder's shutdown hook needs it, in one connection:
//
//   1. read the clock ("TR") and the daylight-saving switch ("TDR");
//   2. the clock more than a minute off this computer's local time: set it
//      ("TS", automatic calibration off, the correction value left as it is)
//      and the switch ("TDS"); only the switch wrong: set the switch alone.
//      A clock within the minute is left alone, since every setting
//      restarts the twelve hours automatic calibration needs;
//   3. with keepEarlier, read the wake-up ("WR"): one that lies ahead and no
//      later than the new one stays;
//   4. otherwise program the wake-up ("WS");
//   5. read switch, clock and wake-up back; success only when all three show
//      what they should.
//
// The wake-up is the start less the lead time, down to the minute, in the
// receiver's local time at that moment (DaylightSaving.h).
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "clock/ClockFields.h"
#include "clock/DaylightSaving.h"
#include "clock/DeviceClock.h"
#include "device/WriteCheck.h"
#include "util/Prompter.h"

namespace rivo::clock {

constexpr int kDefaultLeadMinutes = 5;
constexpr int kMaxLeadMinutes = 24 * 60;
// The wake-up's own resolution: a clock closer than this is left alone.
constexpr long long kClockSlack = 60;

struct WakeupPlan {
    std::int64_t start = 0;  // the recording's start, UTC seconds
    std::int64_t wake = 0;   // start less the lead, down to the minute
    DeviceTimeRule rule;
    DateTimeEntry entry;     // the wake-up as the receiver's local time (no seconds)
};

enum class PlanProblem {
    InPast,          // the start is not after now
    WithinLead,      // the wake-up minute would not be after the minute of now
    YearOutOfRange,  // outside the years the receiver holds
};

// The plan for a recording that starts at `start`, seen at `now`.
std::variant<WakeupPlan, PlanProblem> planWakeup(std::int64_t start, int leadMinutes, std::int64_t now);
std::string planProblemText(PlanProblem p, int leadMinutes);

struct WakeupResult {
    device::WriteCheck check = device::WriteCheck::NoAnswer;
    bool clockSet = false;
    bool switchSet = false;
    bool kept = false;  // an earlier wake-up the receiver held was left as it was
    // As read back at the end.
    ClockBytes clock{};
    bool daylightSaving = false;
    WakeupBytes wakeup{};
};

// Carries out `plan` (steps 1 to 5) and, when it fails, tells `prompter` why
// (device::reportWriteCheck); `now` is this computer's clock.
WakeupResult prepareWakeup(ClockControl& ctl, const WakeupPlan& plan, bool keepEarlier,
                           const std::function<std::int64_t()>& now, util::Prompter& prompter);

// One line of what the receiver now holds, beginning as "wakeup show" does:
// "Wakeup-Timer: 24.12.2026 / 18:25; Uhr: 13.12.2026 19:33:39; Sommerzeit-Umstellung: an"
// and what was changed or kept.
std::string wakeupSummary(const WakeupResult& r);

}  // namespace rivo::clock
