// The clock and the wake-up timer against the stand-in receiver: the core's
// set-time and wake-up actions, and the terminal commands a script or a
// recording program runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <thread>

#include "CliRunner.h"
#include "HangGuard.h"
#include "ScopedTimeZone.h"
#include "SimDevice.h"
#include "clock/ClockTexts.h"
#include "clock/DeviceClock.h"
#include "clock/TimeText.h"

using namespace rivo;
using namespace rivo::test;
using clock::ClockControl;

namespace {

CliResult cli(const SimProcess& sim, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", sim.link()});
    return runCli(args);
}

nlohmann::json simClock(const SimProcess& sim) { return nlohmann::json::parse(sim.control("state"))["clock"]; }

clock::DateTimeEntry entry(const std::string& text) { return *clock::parseDateTime(text, true); }

}  // namespace

TEST(ClockE2E, SetClockRunsOnAndKeepsTheCorrection) {
    SimDevice d({"--firmware", "33"});
    ASSERT_TRUE(d.ready());
    ClockControl ctl(d.device);
    ctl.GetCorrectionValue();
    auto beforeSet = std::chrono::steady_clock::now();
    // Unchanged correction: no question, and only clock and switch are sent.
    ASSERT_TRUE(ctl.setTime(entry("2026-03-05 07:08:09"), false, std::to_string(ctl.CorrectionValue), true, d.prompter));
    EXPECT_EQ(d.prompter.texts(), std::vector<std::string>{clock::texts::kClockSet});
    // The clock runs on from the time set: read until it has moved, and it
    // never shows more seconds than have passed.
    const int set = 7 * 3600 + 8 * 60 + 9;
    clock::ClockBytes b{};
    auto shown = [&] { return b[3] * 3600 + b[4] * 60 + b[5]; };
    ASSERT_TRUE(waitFor([&] {
        b = ctl.readClock();
        return shown() != set;
    }));
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2]}), (std::vector<int>{26, 3, 5}));
    EXPECT_GT(shown(), set);
    EXPECT_LE(shown(), set + secondsAtMostSince(beforeSet));
    EXPECT_EQ(ctl.GetCorrectionValue(), -1452);  // the fresh memory's value, untouched by "TS"
    EXPECT_TRUE(ctl.GetDayLightSaving());
    EXPECT_FALSE(ctl.GetLastCorrection());
    EXPECT_LE(ctl.SecondsSinceClockSet, static_cast<unsigned>(secondsAtMostSince(beforeSet)));
}

TEST(ClockE2E, ChangedCorrectionIsSentOnlyWhenConfirmed) {
    SimDevice d({"--firmware", "17"});
    ASSERT_TRUE(d.ready());
    ClockControl ctl(d.device);
    ctl.GetCorrectionValue();
    d.prompter.script({util::Button::No});
    ASSERT_TRUE(ctl.setTime(entry("2026-03-05 07:08:09"), false, "-12", false, d.prompter));
    EXPECT_EQ(ctl.CorrectionValue, -1452);
    d.prompter.script({util::Button::Yes});
    ASSERT_TRUE(ctl.setTime(entry("2026-03-05 07:08:09"), false, "-12", false, d.prompter));
    EXPECT_EQ(ctl.CorrectionValue, -12);
    // Not a number: said, the old value stays, the clock is still set.
    d.prompter.clear();
    ASSERT_TRUE(ctl.setTime(entry("2027-01-02 03:04:05"), false, "12a", false, d.prompter));
    EXPECT_EQ(d.prompter.texts(),
              (std::vector<std::string>{clock::texts::kCorrectionNotANumber, clock::texts::kClockSet}));
    EXPECT_EQ(ctl.CorrectionValue, -12);
    EXPECT_EQ(ctl.readClock()[0], 27);
}

TEST(ClockE2E, AutoCalibrationNeedsTwelveHoursSinceSetting) {
    SimDevice d({"--firmware", "33"});
    ASSERT_TRUE(d.ready());
    ClockControl ctl(d.device);
    // Well clear of the boundary (tested against fixed replies in the unit
    // tests): the stand-in's count goes on while the test runs.
    ASSERT_EQ(d.sim.control("since-set 40000"), "ok");
    EXPECT_FALSE(ctl.GetLastCorrection());
    EXPECT_GE(ctl.SecondsSinceClockSet, 40000u);
    ASSERT_EQ(d.sim.control("since-set 43200"), "ok");
    EXPECT_TRUE(ctl.GetLastCorrection());
    EXPECT_GE(ctl.SecondsSinceClockSet, 43200u);
}

TEST(ClockE2E, TerminalSetsAndShowsTheClock) {
    SimProcess sim({"--firmware", "33"});
    auto r = cli(sim, {"clock", "set", "2026-03-05 07:08:09", "--correction", "-12", "--dst", "on"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Die Uhrzeit wurde erfolgreich eingestellt"), std::string::npos);
    auto show = cli(sim, {"clock", "show", "--json"});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    auto j = nlohmann::json::parse(show.out);
    EXPECT_EQ(j["date"], "2026-03-05");
    EXPECT_EQ(j["time"].get<std::string>().substr(0, 6), "07:08:");
    EXPECT_EQ(j["correction"], -12);
    EXPECT_EQ(j["daylight_saving"], true);
    EXPECT_EQ(j["auto_calibration_possible"], false);

    // Without --dst the switch goes back as it was; the refused
    // auto-calibration sends nothing.
    auto refused = cli(sim, {"clock", "set", "--now", "--auto-calibration"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("mind. 12 Stunden"), std::string::npos);
    ASSERT_EQ(sim.control("since-set 50000"), "ok");
    auto beforeSet = std::chrono::steady_clock::now();
    auto cal = cli(sim, {"clock", "set", "--now", "--auto-calibration"});
    ASSERT_EQ(cal.exitCode, 0) << cal.err;
    auto state = simClock(sim);
    EXPECT_EQ(state["auto_calibration"], true);
    EXPECT_EQ(state["daylight_saving"], true);
    // --now: the device's clock is this computer's, off by no more than the
    // time from the program reading its clock to the device taking the time.
    EXPECT_LE(std::llabs(state["offset_seconds"].get<long long>()), secondsAtMostSince(beforeSet));
}

TEST(ClockE2E, TerminalRefusesBadClockTimes) {
    SimProcess sim({"--firmware", "33"});
    std::string before = sim.control("state");
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* says;
    };
    const Case cases[] = {
        {{"clock", "set", "2026-02-29 10:00:00"}, 2, "Datum ist ungültig"},
        {{"clock", "set", "2010-05-01 10:00:00"}, 2, "Datum ist ungültig"},
        {{"clock", "set", "2100-05-01 10:00:00"}, 2, "zwischen 2011 und 2099"},
        {{"clock", "set", "2026-05-01 24:00:00"}, 2, "Uhrzeit ist ungültig"},
        {{"clock", "set", "2026-05-01 10:00"}, 2, "JJJJ-MM-TT hh:mm:ss"},
        {{"clock", "set"}, 2, "--now"},
        {{"clock", "set", "2026-05-01 10:00:00", "--correction", "zwölf"}, 2, "keine gültige Zahl"},
        {{"wakeup", "set", "2026-02-30 10:00"}, 2, "Datum ist ungültig"},
        {{"wakeup", "set", "2100-01-01 00:00"}, 2, "zwischen 2011 und 2099"},
        {{"wakeup", "set", "2025-01-01 00:00"}, 2, "Vergangenheit"},
    };
    for (const Case& c : cases) {
        auto r = cli(sim, c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.back();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args.back() << ": " << r.err;
    }
    EXPECT_EQ(sim.control("state"), before);
}

TEST(ClockE2E, WakeupFromUnixTimeInLocalTimeAndOff) {
    ScopedTimeZone berlin("Europe/Berlin");
    SimProcess sim({"--firmware", "33"});
    // Next year's 1 July 10:00:30 UTC is 12:00 summer time in Berlin, and
    // 15 January 10:00:59 UTC is 11:00 winter time: seconds are dropped.
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    struct Case {
        int month, day, second;
        const char* localTime;
    };
    for (const Case& c : {Case{7, 1, 30, "12:00"}, Case{1, 15, 59, "11:00"}}) {
        std::tm t{};
        t.tm_year = utc.tm_year + 1;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = 10;
        t.tm_sec = c.second;
        std::time_t epoch = timegm(&t);
        auto r = cli(sim, {"wakeup", "set", "--epoch", std::to_string(epoch)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("Der Wakeup-Timer wurde erfolgreich programmiert."), std::string::npos);
        auto show = cli(sim, {"wakeup", "show", "--json"});
        auto j = nlohmann::json::parse(show.out);
        char date[40];  // room for any three ints
        std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", t.tm_year + 1900, c.month, c.day);
        EXPECT_EQ(j["enabled"], true);
        EXPECT_EQ(j["date"], date);
        EXPECT_EQ(j["time"], c.localTime);
    }
    auto past = cli(sim, {"wakeup", "set", "--epoch", std::to_string(now - 3600)});
    EXPECT_EQ(past.exitCode, 2);
    EXPECT_NE(past.err.find("Vergangenheit"), std::string::npos);

    auto off = cli(sim, {"wakeup", "off"});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_NE(off.err.find("Der Wakeup-Timer wurde deaktiviert!"), std::string::npos);
    EXPECT_EQ(simClock(sim)["wakeup"], "0000000000");
    auto show = cli(sim, {"wakeup", "show"});
    EXPECT_EQ(show.out, "Wakeup-Timer: deaktiviert\n");
}

TEST(ClockE2E, WakeupOnFirmware10UsesTheBareCommands) {
    SimDevice d({"--firmware", "16"});
    ASSERT_TRUE(d.ready());
    ClockControl ctl(d.device);
    // The stand-in ignores a guarded "WS" on 1.0, so the value shows whether
    // the bare form went out.
    ASSERT_TRUE(ctl.setWakeup(true, *clock::parseDateTime("2099-12-24 18:30", false), d.prompter));
    auto b = ctl.readWakeup();
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3], b[4]}), (std::vector<int>{99, 12, 24, 18, 30}));
    ASSERT_TRUE(ctl.setWakeup(false, {}, d.prompter));
    EXPECT_EQ(ctl.readWakeup()[1], 0);
}

namespace {

// A user who takes ten seconds to answer: the time the clock reads moves on
// while the question is open.
class LatePrompter : public ScriptedPrompter {
public:
    explicit LatePrompter(std::time_t& now) : now_(now) {}

protected:
    util::Button choose(const std::string&, util::Buttons) override {
        now_ += 10;
        return util::Button::Yes;
    }

private:
    std::time_t& now_;
};

}  // namespace

// The clock goes out after the correction question; how far it has run is
// measured from then, so a late answer is no reason to call it not taken.
TEST(ClockE2E, LateAnswerToTheCorrectionQuestionIsNoFailure) {
    SimDevice d({"--firmware", "33"});
    ASSERT_TRUE(d.ready());
    ClockControl ctl(d.device);
    std::time_t now = std::time(nullptr);
    ctl.useTimeSource([&] { return now; });
    ctl.GetCorrectionValue();
    LatePrompter late(now);
    auto check = ctl.setTimeChecked(entry("2026-03-05 07:08:09"), false, "-12", true, late);
    ASSERT_TRUE(check);
    EXPECT_EQ(*check, device::WriteCheck::Ok);
    EXPECT_TRUE(late.contains("Sie haben den Korrektur-Wert verändert."));
    EXPECT_EQ(late.texts().back(), clock::texts::kClockSet);
    EXPECT_FALSE(late.contains(device::kPartialWrite));
    EXPECT_EQ(ctl.CorrectionValue, -12);
}

// What the terminal's "clock set" reads before it writes, and what it reads
// back after: a correction value read back garbled is not taken, and a
// daylight-saving switch that goes back unchanged is read twice first.
TEST(ClockE2E, ReadBackJudgesTheCorrectionAndTheSwitchIsReadTwice) {
    struct Case {
        const char* fault;
        std::vector<std::string> args;
        int exit;
        const char* says;
    };
    const Case cases[] = {
        // The second "TCR" is the read-back after the new value went out.
        {"fault-at 2 corrupt TCR", {"clock", "set", "2026-03-05 07:08:09", "--correction", "-12"}, 14,
         device::kNotTaken},
        {"fault-at 1 drop-reply TDR", {"clock", "set", "--now"}, 14, device::kReadsDiffer},
        {"fault-at 2 drop-reply TDR", {"clock", "set", "--now"}, 14, device::kReadsDiffer},
        {"fault-at 1 corrupt TDR", {"clock", "set", "--now"}, 14, device::kReadsDiffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SimProcess sim({"--firmware", "33"});
        ASSERT_EQ(cli(sim, {"clock", "set", "--now", "--dst", "on"}).exitCode, 0);
        nlohmann::json before = simClock(sim);
        ASSERT_EQ(sim.control(c.fault), "ok");
        auto r = cli(sim, c.args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("erfolgreich"), std::string::npos) << r.err;
        // The switch stays on whatever came back.
        EXPECT_EQ(simClock(sim)["daylight_saving"], true);
        if (std::string(c.says) == device::kReadsDiffer) EXPECT_EQ(simClock(sim)["set_at"], before["set_at"]);
    }
}
