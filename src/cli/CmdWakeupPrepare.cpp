// rivomatic-cli wakeup prepare: what a recorder's shutdown hook runs before
// the computer goes down (clock/WakeupPreparation.h), with exit codes a hook
// can act on.
#include <ctime>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/DeviceSession.h"
#include "cli/WriteCheck.h"
#include "clock/DeviceClock.h"
#include "clock/TimeText.h"
#include "clock/WakeupPreparation.h"

namespace rivo::cli {
namespace {

// Beyond the connection's codes: a start a hook must not shut down for.
constexpr int kPrepareInPast = 15;
// Both codes are listed in the footer of the prepare command, so a hook can tell them apart from
// device failures.
constexpr int kPrepareWithinLead = 16;

// An empty format means the "JJJJ-MM-TT hh:mm" form, "time_t" means decimal seconds, and any other
// value is a pattern for TIME. lead is in minutes, and keepEarlier keeps a pending wakeup that is
// not later.
struct PrepareArgs {
    std::string time;
    std::optional<std::int64_t> epoch;
    int lead = clock::kDefaultLeadMinutes;
    std::string format;
    bool keepEarlier = false;
};

// The start as Unix time, or the exit code of a refusal already reported.
struct StartTime {
    // epoch is meaningful only while refused is still exitcode::Ok.
    std::int64_t epoch = 0;
    int refused = exitcode::Ok;
};

// Resolves the start in this order: --epoch as given, then TIME read as decimal seconds under
// "time_t", then TIME parsed by pattern or by the default form as local time.
StartTime startOf(DeviceSession& session, const PrepareArgs& a) {
    auto refuse = [&](const std::string& why, int code) {
        session.prompter().message(why, util::Icon::Warning);
        return StartTime{0, code};
    };
    if (a.epoch) return {*a.epoch};
    if (a.format == "time_t") {
        // The recorder's own word for seconds since 1970.
        if (a.time.empty() || a.time.size() > 18 || a.time.find_first_not_of("0123456789") != std::string::npos)
            return refuse("Mit --format time_t muss die Zeit aus Sekunden seit 1970 bestehen.", exitcode::Usage);
        return {std::stoll(a.time)};
    }
    auto entry = a.format.empty() ? clock::parseDateTime(a.time, false) : clock::parseWithFormat(a.time, a.format);
    if (!entry) {
        std::string shape = a.format.empty() ? "JJJJ-MM-TT hh:mm" : a.format;
        return refuse("Die Zeit \"" + a.time + "\" hat nicht die Form \"" + shape + "\".", exitcode::Usage);
    }
    // These range and year checks give kRefused, not a usage error, as for the clock commands.
    if (auto why = clock::checkEntry(*entry, false)) return refuse(*why, kRefused);
    if (auto why = clock::checkDeviceYear(*entry)) return refuse(*why, kRefused);
    return {clock::epochOfLocal(*entry)};
}

// Builds the JSON report of the read-back state: the wakeup, with date and time only when enabled,
// the device clock, the daylight-saving switch, and what was set or kept.
nlohmann::ordered_json preparedJson(const clock::WakeupResult& r) {
    auto f = clock::wakeupFields(r.wakeup);
    nlohmann::ordered_json wake{{"enabled", f.enabled}};
    if (f.enabled) {
        wake["date"] = f.year + "-" + f.month + "-" + f.day;
        wake["time"] = f.hour + ":" + f.minute;
    }
    char date[32], time[32];
    // Clock byte 0 is years since 2000, so {24, 12, 31, ...} prints "2024-12-31".
    std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", r.clock[0] + 2000, r.clock[1], r.clock[2]);
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", r.clock[3], r.clock[4], r.clock[5]);
    return {{"wakeup", wake},
            {"clock", {{"date", date}, {"time", time}}},
            {"daylight_saving", r.daylightSaving},
            {"clock_set", r.clockSet},
            {"switch_set", r.switchSet},
            {"kept", r.kept}};
}

int prepareWakeupCommand(const GlobalOptions& options, const PrepareArgs& a) {
    DeviceSession session(options);
    session.writesToDevice();
    // Everything about the time is settled before the device is searched for.
    if (a.epoch.has_value() == !a.time.empty()) {
        session.err() << "Bitte entweder eine Zeit \"JJJJ-MM-TT hh:mm\" oder --epoch SEKUNDEN angeben.\n";
        return exitcode::Usage;
    }
    // --format describes TIME text only and is a usage error together with --epoch.
    if (a.epoch && !a.format.empty()) {
        session.err() << "--format gilt nur für eine Zeit als Text, nicht für --epoch.\n";
        return exitcode::Usage;
    }
    StartTime start = startOf(session, a);
    if (start.refused != exitcode::Ok) return start.refused;
    // planWakeup weighs the start against the lead and the current time. It gives either a
    // WakeupPlan or a PlanProblem, and is decided before the device is searched for.
    auto planned = clock::planWakeup(start.epoch, a.lead, std::time(nullptr));
    if (auto* problem = std::get_if<clock::PlanProblem>(&planned)) {
        session.prompter().message(clock::planProblemText(*problem, a.lead), util::Icon::Warning);
        // Each problem has its own exit code after the warning: 15 for a past start, 16 within the
        // lead, kRefused for a year out of range.
        switch (*problem) {
        case clock::PlanProblem::InPast: return kPrepareInPast;
        case clock::PlanProblem::WithinLead: return kPrepareWithinLead;
        case clock::PlanProblem::YearOutOfRange: return kRefused;
        }
    }

    if (int code = session.open(); code != exitcode::Ok) return code;
    clock::ClockControl ctl(session.device());
    // prepareWakeup gets a function for the current time, not a fixed value, so it can read the
    // time again while it works with the device.
    auto result = clock::prepareWakeup(ctl, std::get<clock::WakeupPlan>(planned), a.keepEarlier,
                                       [] { return static_cast<std::int64_t>(std::time(nullptr)); },
                                       session.prompter());
    // A failed check gives its exit code, and nothing is printed on stdout.
    if (result.check != device::WriteCheck::Ok) return exitCodeOf(result.check);
    if (options.json)
        std::cout << preparedJson(result).dump() << "\n";
    else
        std::cout << clock::wakeupSummary(result) << "\n";
    return exitcode::Ok;
}

const CommandRegistration wakeupPrepareReg(51, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto a = std::make_shared<PrepareArgs>();
    auto* prepare = app.get_subcommand("wakeup")->add_subcommand(
        "prepare",
        "Uhr prüfen (und nur wenn nötig stellen), Wakeup --lead Minuten vor dem Beginn programmieren, "
        "alles zurücklesen: für die Herunterfahr-Skripte von Aufnahmeprogrammen");
    prepare->add_option("TIME", a->time, "Beginn \"JJJJ-MM-TT hh:mm\" (lokale Zeit) oder in der Form von --format");
    prepare->add_option("--epoch", a->epoch, "Beginn in Sekunden seit 1970 (UTC)");
    prepare->add_option("--lead", a->lead, "so viele Minuten vor dem Beginn wecken (Vorgabe 5)")
        ->check(CLI::Range(0, clock::kMaxLeadMinutes));
    prepare->add_option("--format", a->format,
                        "Form von TIME mit den Buchstaben yyyy, MM, dd, hh, mm, ss (wie \"hh:mm yyyy-MM-dd\"), "
                        "oder time_t für Sekunden seit 1970");
    prepare->add_flag("--keep-earlier", a->keepEarlier,
                      "einen programmierten Wakeup, der noch bevorsteht und nicht später liegt, behalten");
    // The footer lists the exit codes this command can end with, for hook authors.
    prepare->footer(
        "Exit-Codes: 0 programmiert und zurückgelesen; 2 Zeit ungültig; 3 kein Gerät; 9 Gerät antwortet "
        "nicht mehr; 14 das Gerät hält nicht, was gesendet wurde; 15 Beginn liegt in der Vergangenheit; "
        "16 Beginn liegt innerhalb der Vorlaufzeit.");
    prepare->callback([a, &options, &exit] { exit.value = prepareWakeupCommand(options, *a); });
});

}  // namespace
}  // namespace rivo::cli
