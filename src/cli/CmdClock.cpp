// rivomatic-cli clock show|set and wakeup show|set|off: the clock window's
// functions in the terminal. "wakeup set --epoch" is meant as the wake-up
// command of recording programs, which hand over the next recording's start
// in seconds since 1970.
#include <ctime>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/DeviceSession.h"
#include "cli/WriteCheck.h"
#include "clock/ClockReadTwice.h"
#include "clock/ClockTexts.h"
#include "clock/DeviceClock.h"
#include "clock/TimeText.h"
#include "device/DeviceTexts.h"
#include "util/Clock.h"

namespace rivo::cli {
namespace {

using clock::ClockControl;
using clock::DateTimeEntry;

struct ClockArgs {
    std::string time;
    bool now = false;
    bool autoCalibration = false;
    std::optional<std::string> correction;
    std::optional<std::string> dst;
    std::string wakeTime;
    std::optional<std::int64_t> epoch;
};

int refuse(DeviceSession& session, const std::string& why) {
    session.prompter().message(why, util::Icon::Warning);
    return kRefused;
}

std::string isoDate(const clock::ClockBytes& b) {
    char s[32];
    std::snprintf(s, sizeof s, "%.4d-%.2d-%.2d", b[0] + 2000, b[1], b[2]);
    return s;
}

// Opens the device, then reads the whole clock state twice through readClockStateTwice so that no
// value is shown unless both reads agree. Any failed check ends here with the exit code that
// reportedExitCode returns for it. After that, the same state is printed either as one JSON object
// or as German text lines.
int showClock(const GlobalOptions& options) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    clock::ClockState st;
    if (auto check = clock::readClockStateTwice(session.device(), st); check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), check, false);
    const auto& b = st.clock;
    // Automatic calibration is reported as possible only once secondsSinceSet has reached
    // kAutoCalMinSeconds; the text output calls this point 12 hours.
    bool autoCal = st.secondsSinceSet >= clock::kAutoCalMinSeconds;
    auto labels = clock::clockLabels(b);
    if (options.json) {
        char time[16];
        // Bytes 3 to 5 are hours, minutes and seconds, so {.., 7, 5, 9} prints "07:05:09".
        std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", b[3], b[4], b[5]);
        nlohmann::ordered_json j{{"date", isoDate(b)},
                                 {"time", time},
                                 {"correction", st.correction},
                                 {"seconds_since_set", st.secondsSinceSet},
                                 {"auto_calibration_possible", autoCal},
                                 {"daylight_saving", st.daylightSaving}};
        std::cout << j.dump() << "\n";
        return exitcode::Ok;
    }
    std::cout << "Datum:                       " << labels.date << "\n"
              << "Uhrzeit:                     " << labels.time << "\n"
              << "Korrektur-Wert:              " << st.correction << "\n"
              << "Seit dem letzten Stellen:    " << st.secondsSinceSet << " s\n"
              << "Automatische Kalibrierung:   " << (autoCal ? "möglich" : "erst 12 Stunden nach dem Stellen")
              << "\n"
              << "Sommerzeit-Umstellung:       " << (st.daylightSaving ? "an" : "aus") << "\n";
    return exitcode::Ok;
}

// Every argument check comes before session.open. A usage error or a refusal therefore never
// starts the device search.
int setClock(const GlobalOptions& options, const ClockArgs& a) {
    DeviceSession session(options);
    session.writesToDevice();
    // The arguments are checked before the device is searched for.
    DateTimeEntry entry;
    // Compares two flags for equality, which holds both when --now and a TIME are given (true ==
    // true) and when neither is (false == false). Only one of the two passes.
    if (a.now == !a.time.empty()) {
        session.err() << "Bitte entweder eine Uhrzeit \"JJJJ-MM-TT hh:mm:ss\" oder --now angeben.\n";
        return exitcode::Usage;
    }
    // The two options exclude each other. A --correction given together with --auto-calibration is
    // a usage error and is not silently dropped.
    if (a.autoCalibration && a.correction) {
        session.err() << "Mit --auto-calibration stellt das Gerät die Korrektur selbst ein; --correction entfällt.\n";
        return exitcode::Usage;
    }
    if (a.now) {
        entry = clock::entryFrom(util::localNow());
    } else if (auto parsed = clock::parseDateTime(a.time, true)) {
        entry = *parsed;
    } else {
        session.err() << "Die Uhrzeit muss die Form \"JJJJ-MM-TT hh:mm:ss\" haben.\n";
        return exitcode::Usage;
    }
    // Range and device-year checks, and the check that a given correction is a number, end in
    // refuse(), which gives kRefused, not a usage error.
    if (auto why = clock::checkEntry(entry, true)) return refuse(session, *why);
    if (auto why = clock::checkDeviceYear(entry)) return refuse(session, *why);
    if (a.correction && !clock::parseCorrection(*a.correction)) return refuse(session, clock::texts::kCorrectionNotANumber);

    if (int code = session.open(); code != exitcode::Ok) return code;
    ClockControl ctl(session.device());
    // What the window reads when it opens, so that whatever is not given
    // goes back to the device unchanged.
    ctl.GetCorrectionValue();
    // CorrectionValue, filled by these reads, is written back below when no --correction is given.
    ctl.GetLastCorrection();
    // The switch goes back as it is unless --dst says otherwise: read twice,
    // so that a reply lost on the way in never switches it off.
    bool dst = false;
    if (a.dst) {
        // CLI::IsMember limits --dst to "on" or "off", so anything that is not "on" means off.
        dst = *a.dst == "on";
    } else {
        auto read = ctl.readDaylightSavingTwice();
        if (read.check != device::WriteCheck::Ok) return reportedExitCode(session.prompter(), read.check, false);
        dst = read.on;
    }
    // The reads above may have lost the device. lostOr turns that into the session's exit code
    // before anything is written.
    if (int code = session.lostOr(exitcode::Ok); code != exitcode::Ok) return code;
    // Whether automatic calibration is allowed can only be known after the reads above, so this
    // refusal comes after the device is opened.
    if (a.autoCalibration && !ctl.autoCalibrationAllowed())
        return refuse(session, clock::texts::kAutoCalNeeds12Hours);
    // The correction travels as text, either the validated argument or the device's current value,
    // e.g. "-3".
    std::string correction = a.correction ? *a.correction : std::to_string(ctl.CorrectionValue);
    // A correction given on the command line is the answer to the window's
    // question already.
    auto check = ctl.setTimeChecked(entry, a.autoCalibration, correction, dst, session.prompter(), true);
    // An empty optional means setTimeChecked refused or was turned down, and gives kRefused;
    // otherwise its check is mapped to an exit code.
    return check ? exitCodeOf(*check) : kRefused;
}

int showWakeup(const GlobalOptions& options) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    clock::WakeupBytes b{};
    if (auto check = clock::readWakeupTwice(session.device(), b); check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), check, false);
    // When the wakeup is enabled, wakeupFields gives text pieces that are joined into date and
    // time below; a disabled wakeup prints only "enabled": false.
    auto f = clock::wakeupFields(b);
    if (options.json) {
        nlohmann::ordered_json j{{"enabled", f.enabled}};
        if (f.enabled) {
            j["date"] = f.year + "-" + f.month + "-" + f.day;
            j["time"] = f.hour + ":" + f.minute;
        }
        std::cout << j.dump() << "\n";
        return exitcode::Ok;
    }
    std::cout << clock::wakeupLine(b) << "\n";
    return exitcode::Ok;
}

// With enabled false ("wakeup off"), all time handling is skipped. entry stays default-constructed
// and goes to setWakeupChecked just as it is.
int setWakeup(const GlobalOptions& options, const ClockArgs& a, bool enabled) {
    DeviceSession session(options);
    session.writesToDevice();
    DateTimeEntry entry;
    if (enabled) {
        // The same exactly-one rule as in setClock, here between a TIME and --epoch.
        if (a.epoch.has_value() == !a.wakeTime.empty()) {
            session.err() << "Bitte entweder eine Zeit \"JJJJ-MM-TT hh:mm\" oder --epoch SEKUNDEN angeben.\n";
            return exitcode::Usage;
        }
        if (a.epoch) {
            // A start before now is said as such, not as a year out of range.
            if (*a.epoch < std::time(nullptr) - 60) return refuse(session, clock::kWakeupInPast);
            // The option help states that the epoch is rounded down to the minute.
            entry = clock::wakeupEntryFromEpoch(*a.epoch);
        } else if (auto parsed = clock::parseDateTime(a.wakeTime, false)) {
            entry = *parsed;
        } else {
            session.err() << "Die Wakeup-Zeit muss die Form \"JJJJ-MM-TT hh:mm\" haben.\n";
            return exitcode::Usage;
        }
        if (auto why = clock::checkEntry(entry, false)) return refuse(session, *why);
        if (auto why = clock::checkDeviceYear(entry)) return refuse(session, *why);
        if (auto why = clock::checkNotPast(entry, std::time(nullptr))) return refuse(session, *why);
    }
    if (int code = session.open(); code != exitcode::Ok) return code;
    ClockControl ctl(session.device());
    auto check = ctl.setWakeupChecked(enabled, entry, session.prompter());
    return check ? exitCodeOf(*check) : kRefused;
}

// Creates the "wakeup" subcommand, which the wakeup prepare registration looks up with
// get_subcommand. That registration relies on this one having run first.
const CommandRegistration clockReg(50, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    // All subcommands' options write into one ClockArgs kept alive by a shared_ptr. The callbacks
    // hold copies of that pointer, so the arguments outlive this lambda.
    auto a = std::make_shared<ClockArgs>();
    auto* clockCmd = app.add_subcommand("clock", "Uhr des Geräts zeigen und stellen");
    clockCmd->require_subcommand(1);
    auto* show = clockCmd->add_subcommand("show", "Datum, Uhrzeit, Korrektur-Wert und Sommerzeit-Umstellung zeigen");
    // options and exit are captured by reference and must outlive parsing, since the callbacks run
    // during it.
    show->callback([&options, &exit] { exit.value = showClock(options); });
    auto* set = clockCmd->add_subcommand("set", "Uhr stellen (mit --now auf die Zeit dieses Computers)");
    set->add_option("TIME", a->time, "\"JJJJ-MM-TT hh:mm:ss\"");
    set->add_flag("--now", a->now, "die lokale Zeit dieses Computers nehmen");
    set->add_flag("--auto-calibration", a->autoCalibration,
                  "automatische Kalibrierung (frühestens 12 Stunden nach dem letzten Stellen)");
    set->add_option("--correction", a->correction, "neuer Korrektur-Wert (ganze Zahl)");
    set->add_option("--dst", a->dst, "automatische Sommerzeit-Umstellung")->check(CLI::IsMember({"on", "off"}));
    set->callback([a, &options, &exit] { exit.value = setClock(options, *a); });

    auto* wake = app.add_subcommand("wakeup", "Wakeup-Timer zeigen, programmieren, abschalten");
    wake->require_subcommand(1);
    auto* wshow = wake->add_subcommand("show", "programmierte Wakeup-Zeit zeigen");
    wshow->callback([&options, &exit] { exit.value = showWakeup(options); });
    auto* wset = wake->add_subcommand("set", "Wakeup-Zeit programmieren");
    wset->add_option("TIME", a->wakeTime, "\"JJJJ-MM-TT hh:mm\" (lokale Zeit)");
    wset->add_option("--epoch", a->epoch, "Sekunden seit 1970 (UTC), wird auf die Minute abgerundet");
    wset->callback([a, &options, &exit] { exit.value = setWakeup(options, *a, true); });
    auto* woff = wake->add_subcommand("off", "Wakeup-Timer abschalten");
    // "off" takes no options of its own; setWakeup ignores the arguments when enabled is false.
    woff->callback([a, &options, &exit] { exit.value = setWakeup(options, *a, false); });
});

}  // namespace
}  // namespace rivo::cli
