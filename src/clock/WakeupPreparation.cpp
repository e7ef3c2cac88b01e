/*
 * Plans a recording's wake-up and carries it out on the receiver. planWakeup turns start, lead and
 * now into a WakeupPlan, which holds the rule and the minute entry in the receiver's local time,
 * or else into a PlanProblem that planProblemText puts into words. prepareWakeup takes that plan
 * and sends clock, switch and wake-up commands only where the receiver differs, then judges a
 * read-back of all three. wakeupSummary formats the WakeupResult it returns. Each comparison asks
 * `now()` afresh, so time spent talking to the device is counted.
 */
#include "clock/WakeupPreparation.h"

#include <cstdio>
#include <cstdlib>

#include "clock/ClockReadBack.h"
#include "clock/TimeText.h"

namespace rivo::clock {

namespace {

using device::kNoByte;

// Converts a UTC second into the receiver's calendar under `rule`, as entry text.
DateTimeEntry entryAt(const DeviceTimeRule& rule, std::int64_t utc) { return entryFrom(deviceCalendar(rule, utc)); }

// The wake-up bytes as minutes of the receiver's calendar, for comparing.
std::int64_t wakeupMinutes(const WakeupBytes& b) {
    std::tm t{};
    // tm_year counts from 1900, so 100 + b[0] means the byte counts years from 2000; timegm only
    // serves as a calendar-to-count converter here, the same as in entryMinutes, so the two counts
    // compare. Example: bytes 26, 12, 24, 18, 25 give 2026-12-24 18:25.
    t.tm_year = 100 + b[0], t.tm_mon = b[1] - 1, t.tm_mday = b[2], t.tm_hour = b[3], t.tm_min = b[4];
    return static_cast<std::int64_t>(::timegm(&t)) / 60;
}

std::int64_t entryMinutes(const DateTimeEntry& e) {
    std::tm t{};
    // Seconds are ignored, so both counts are whole minutes.
    t.tm_year = std::stoi(e.year) - 1900, t.tm_mon = std::stoi(e.month) - 1, t.tm_mday = std::stoi(e.day);
    t.tm_hour = std::stoi(e.hour), t.tm_min = std::stoi(e.minute);
    return static_cast<std::int64_t>(::timegm(&t)) / 60;
}

// A wake-up the receiver holds that is still to come and no later than the
// planned one.
bool keepsHeld(const WakeupBytes& held, const DateTimeEntry& deviceNow, const DateTimeEntry& planned) {
    // A month byte of 0 counts as no wake-up held, so nothing is kept.
    if (held[1] == 0) return false;
    std::int64_t h = wakeupMinutes(held);
    // Example: device now 18:00 and planned 18:25; a held 18:10 is kept, but a held 18:00 is not,
    // because that minute is already under way.
    return h > entryMinutes(deviceNow) && h <= entryMinutes(planned);
}

}  // namespace

std::variant<WakeupPlan, PlanProblem> planWakeup(std::int64_t start, int leadMinutes, std::int64_t now) {
    if (start <= now) return PlanProblem::InPast;
    std::int64_t wake = start - static_cast<std::int64_t>(leadMinutes) * 60;
    // Floors to the minute even for negative values, where % is negative. Example: start 3630 with
    // a lead of 5 gives 3330, which floors to 3300.
    wake -= ((wake % 60) + 60) % 60;
    // The receiver switches on at the full minute; the current one is gone.
    if (wake / 60 <= now / 60) return PlanProblem::WithinLead;
    WakeupPlan plan;
    plan.start = start;
    plan.wake = wake;
    plan.rule = deviceTimeRule(now, wake);
    plan.entry = entryAt(plan.rule, wake);
    // Seconds are cleared because the wake-up is written without them (entryDigits with false).
    plan.entry.second.clear();
    // A set result from checkDeviceYear rejects the plan.
    if (checkDeviceYear(plan.entry)) return PlanProblem::YearOutOfRange;
    return plan;
}

std::string planProblemText(PlanProblem p, int leadMinutes) {
    switch (p) {
    case PlanProblem::InPast: return kWakeupInPast;
    case PlanProblem::WithinLead:
        return "Der Beginn liegt weniger als " + std::to_string(leadMinutes) +
               " Minuten (Vorlaufzeit) in der Zukunft; für einen Wakeup ist es zu spät.";
    case PlanProblem::YearOutOfRange: return kYearOutOfRange;
    }
    // Reached only for a value outside the three enumerators.
    return kWakeupInPast;
}

WakeupResult prepareWakeup(ClockControl& ctl, const WakeupPlan& plan, bool keepEarlier,
                           const std::function<std::int64_t()>& now, util::Prompter& prompter) {
    WakeupResult r;
    device::Device& dev = ctl.device();
    auto fw = static_cast<std::uint8_t>(dev.FirmwareVersion);
    int commandsSent = 0;
    // commandsSent lets fail tell the prompter whether more than one command had gone out.
    auto send = [&](const std::string& command) {
        dev.request(command);
        ++commandsSent;
    };
    auto fail = [&](device::WriteCheck check) {
        r.check = check;
        device::reportWriteCheck(prompter, check, commandsSent > 1);
        // Returns the result with the flags set so far.
        return r;
    };

    // 1. What the receiver holds now.
    ClockBytes clockNow = ctl.readClock();
    std::uint8_t switchNow = ctl.readDaylightSavingByte();
    // A kNoByte in the clock's month position or in the switch means the receiver did not answer.
    if (!dev.connected() || clockNow[1] == kNoByte || switchNow == kNoByte) return fail(device::WriteCheck::NoAnswer);

    // 2. Clock and switch, only when they need it.
    bool switchRight = (switchNow == 1) == plan.rule.automaticChange;
    // The switch is always sent along with the clock, but switchSet records only whether it was
    // actually wrong. The second now() takes the time at the moment of sending.
    if (std::llabs(clockDrift(clockNow, entryAt(plan.rule, now()))) > kClockSlack) {
        send(setClockCommand(fw, entryDigits(entryAt(plan.rule, now()), true), false));
        send(setDaylightSavingCommand(fw, plan.rule.automaticChange));
        r.clockSet = true;
        r.switchSet = !switchRight;
    } else if (!switchRight) {
        send(setDaylightSavingCommand(fw, plan.rule.automaticChange));
        r.switchSet = true;
    }

    // 3. and 4. The wake-up.
    WakeupBytes held{};
    if (keepEarlier) {
        held = ctl.readWakeup();
        if (!dev.connected() || held[1] == kNoByte) return fail(device::WriteCheck::NoAnswer);
        // Compared against the device time under the plan's rule, not against the held bytes' own
        // idea of now.
        r.kept = keepsHeld(held, entryAt(plan.rule, now()), plan.entry);
    }
    if (!r.kept) send(setWakeupCommand(fw, entryDigits(plan.entry, false)));

    // 5. Read back.
    std::uint8_t switchBack = ctl.readDaylightSavingByte();
    r.clock = ctl.readClock();
    r.wakeup = ctl.readWakeup();
    r.daylightSaving = switchBack == 1;
    bool answered = switchBack != kNoByte && r.clock[1] != kNoByte && r.wakeup[1] != kNoByte;
    // A clock that was left alone may already have been up to kClockSlack off, so it gets that
    // much more room than a freshly set one.
    long long allowed = r.clockSet ? kClockTolerance : kClockSlack + kClockTolerance;
    bool matches = r.daylightSaving == plan.rule.automaticChange &&
                   std::llabs(clockDrift(r.clock, entryAt(plan.rule, now()))) <= allowed &&
                   (r.kept ? r.wakeup == held : wakeupShows(r.wakeup, true, plan.entry));
    auto check = device::judgeReadBack(dev.connected(), answered, matches);
    if (check != device::WriteCheck::Ok) return fail(check);
    r.check = check;
    return r;
}

std::string wakeupSummary(const WakeupResult& r) {
    auto labels = clockLabels(r.clock);
    // The first eight characters are HH:MM:SS.
    std::string time = labels.time.substr(0, 8);  // without " Uhr"
    std::string line = wakeupLine(r.wakeup) + "; Uhr: " + labels.date + " " + time +
                       "; Sommerzeit-Umstellung: " + (r.daylightSaving ? "an" : "aus");
    if (r.clockSet) line += "; Uhr gestellt";
    // Setting the clock sends the switch too, so "Uhr gestellt" already covers a changed switch.
    if (r.switchSet && !r.clockSet) line += "; Sommerzeit-Umstellung geändert";
    if (r.kept) line += "; früherer Wakeup beibehalten";
    return line;
}

}  // namespace rivo::clock
