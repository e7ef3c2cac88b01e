// rivomatic-cli wakeup prepare against the stand-in at line speed, at fixed
// instants of this computer's clock (libfaketime) in fixed time zones: the
// receiver's clock off or right, its daylight-saving switch right or wrong,
// starts in the past or within the lead, both changes of 2027, zones with
// other changes or none, and a fault at every step of the run. Each row ends
// with the right wake-up in the receiver and a success line, or a message,
// its exit code and no success line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "FakeTime.h"
#include "HangGuard.h"
#include "ScopedTimeZone.h"
#include "SimProcess.h"
#include "SimStateFile.h"

using namespace rivo;
using namespace rivo::test;
using Json = nlohmann::json;

namespace {

constexpr std::int64_t kHour = 3600, kDay = 24 * kHour;

std::int64_t utc(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi;
    return static_cast<std::int64_t>(::timegm(&t));
}

// 15 June 2027, 12:00 summer time in Berlin.
const std::int64_t kSummerNoon = utc(2027, 6, 15, 10, 0);

// "2027-03-28 04:55" as the stand-in keeps a wake-up: five bytes in hex.
std::string wakeHex(const std::string& t) {
    char s[16];
    std::snprintf(s, sizeof s, "%02X%02X%02X%02X%02X", std::stoi(t.substr(2, 2)), std::stoi(t.substr(5, 2)),
                  std::stoi(t.substr(8, 2)), std::stoi(t.substr(11, 2)), std::stoi(t.substr(14, 2)));
    return s;
}

// "Wakeup-Timer: 28.03.2027 / 04:55", the line's beginning for that wake-up.
std::string wakeLine(const std::string& t) {
    return "Wakeup-Timer: " + t.substr(8, 2) + "." + t.substr(5, 2) + "." + t.substr(0, 4) + " / " + t.substr(11, 5);
}

// The receiver as it was set a day before `now`: `offset` seconds ahead of
// this computer's local time then, its switch as given, `wakeup` held.
std::function<void(Json&)> device(std::int64_t now, long offset, bool daylight,
                                  const std::string& wakeup = "0000000000") {
    return [=](Json& j) {
        j["clock"]["set_at"] = now - kDay;
        j["clock"]["offset_seconds"] = offset;
        j["clock"]["daylight_saving"] = daylight;
        j["clock"]["wakeup"] = wakeup;
    };
}

CliResult prepare(const SimProcess& sim, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", sim.link(), "wakeup", "prepare"});
    return runCli(args);
}

struct Row {
    const char* name;
    const char* zone;
    std::int64_t now;
    std::function<void(Json&)> before;
    std::vector<std::string> args;
    int exit;
    const char* says;     // in the message (or the success line)
    const char* wakeAt;   // the receiver's wake-up afterwards; nullptr: as before
    bool clockSet = false;
    bool daylight = true;  // the switch afterwards
};

std::string epoch(std::int64_t t) { return std::to_string(t); }

std::vector<Row> rows() {
    const std::int64_t n = kSummerNoon;
    const std::int64_t springBefore = utc(2027, 3, 28, 0, 30), springAfter = utc(2027, 3, 28, 1, 30);
    const std::int64_t autumnBefore = utc(2027, 10, 31, 0, 30), autumnAfter = utc(2027, 10, 31, 1, 30);
    const std::int64_t nyWinter = utc(2027, 3, 10, 12, 0);
    return {
        {"ClockRight", "Europe/Berlin", n, device(n, 0, true), {"--epoch", epoch(n + 2 * kHour)}, 0,
         "Sommerzeit-Umstellung: an", "2027-06-15 13:55"},
        {"ClockOffByHours", "Europe/Berlin", n, device(n, -3 * kHour, true), {"--epoch", epoch(n + 2 * kHour)}, 0,
         "Uhr gestellt", "2027-06-15 13:55", true},
        // Within the minute the clock is left alone: setting it would restart
        // the twelve hours automatic calibration needs.
        {"ClockOffBySeconds", "Europe/Berlin", n, device(n, 40, true), {"--epoch", epoch(n + 2 * kHour)}, 0,
         "Sommerzeit-Umstellung: an", "2027-06-15 13:55"},
        {"ClockOffBy90Seconds", "Europe/Berlin", n, device(n, -90, true), {"--epoch", epoch(n + 2 * kHour)}, 0,
         "Uhr gestellt", "2027-06-15 13:55", true},
        {"SwitchWrong", "Europe/Berlin", n, device(n, 0, false), {"--epoch", epoch(n + 2 * kHour)}, 0,
         "Sommerzeit-Umstellung geändert", "2027-06-15 13:55"},
        {"InThePast", "Europe/Berlin", n, device(n, 0, true), {"--epoch", epoch(n - 60)}, 15, "Vergangenheit",
         nullptr},
        {"WithinTheLead", "Europe/Berlin", n, device(n, 0, true), {"--epoch", epoch(n + 3 * 60)}, 16,
         "Vorlaufzeit", nullptr},
        {"LeadTen", "Europe/Berlin", n, device(n, 0, true), {"--epoch", epoch(n + 2 * kHour), "--lead", "10"}, 0,
         "Wakeup-Timer: 15.06.2027 / 13:50", "2027-06-15 13:50"},
        {"LocalTimeText", "Europe/Berlin", n, device(n, 0, true), {"2027-06-15 14:00"}, 0,
         "Wakeup-Timer: 15.06.2027 / 13:55", "2027-06-15 13:55"},
        {"RecorderFormat", "Europe/Berlin", n, device(n, 0, true),
         {"--format", "hh:mm yyyy-MM-dd", "--lead", "0", "14:00 2027-06-15"}, 0, "Wakeup-Timer: 15.06.2027 / 14:00",
         "2027-06-15 14:00"},
        {"TimeT", "Europe/Berlin", n, device(n, 0, true), {"--format", "time_t", epoch(n + 2 * kHour)}, 0,
         "Wakeup-Timer: 15.06.2027 / 13:55", "2027-06-15 13:55"},
        {"YearOutOfRange", "Europe/Berlin", n, device(n, 0, true), {"2100-01-01 10:00"}, 2, "zwischen 2011 und 2099",
         nullptr},
        {"NotATime", "Europe/Berlin", n, device(n, 0, true), {"morgen früh"}, 2, "JJJJ-MM-TT hh:mm", nullptr},
        // An earlier wake-up still ahead stays with --keep-earlier; a later or
        // a past one is replaced.
        {"KeepsEarlier", "Europe/Berlin", n, device(n, 0, true, wakeHex("2027-06-15 12:30")),
         {"--epoch", epoch(n + 2 * kHour), "--keep-earlier"}, 0, "beibehalten", "2027-06-15 12:30"},
        {"ReplacesLater", "Europe/Berlin", n, device(n, 0, true, wakeHex("2027-06-15 15:00")),
         {"--epoch", epoch(n + 2 * kHour), "--keep-earlier"}, 0, "Wakeup-Timer: 15.06.2027 / 13:55",
         "2027-06-15 13:55"},
        {"ReplacesPast", "Europe/Berlin", n, device(n, 0, true, wakeHex("2027-06-15 11:00")),
         {"--epoch", epoch(n + 2 * kHour), "--keep-earlier"}, 0, "Wakeup-Timer: 15.06.2027 / 13:55",
         "2027-06-15 13:55"},
        // The spring change: 01:30 CET before it, 03:30 CEST after it; the
        // wake-up at 02:55 UTC is 04:55 summer time either way.
        {"SpringBeforeChange", "Europe/Berlin", springBefore, device(springBefore, 0, true),
         {"--epoch", epoch(utc(2027, 3, 28, 3, 0))}, 0, "Wakeup-Timer: 28.03.2027 / 04:55", "2027-03-28 04:55"},
        {"SpringAfterChange", "Europe/Berlin", springAfter, device(springAfter, 0, true),
         {"--epoch", epoch(utc(2027, 3, 28, 3, 0))}, 0, "Wakeup-Timer: 28.03.2027 / 04:55", "2027-03-28 04:55"},
        // The autumn change: 02:30 CEST before it, 02:30 CET after it.
        {"AutumnBeforeChange", "Europe/Berlin", autumnBefore, device(autumnBefore, 0, true),
         {"--epoch", epoch(utc(2027, 10, 31, 2, 0))}, 0, "Wakeup-Timer: 31.10.2027 / 02:55", "2027-10-31 02:55"},
        {"AutumnAfterChange", "Europe/Berlin", autumnAfter, device(autumnAfter, 0, true),
         {"--epoch", epoch(utc(2027, 10, 31, 3, 0))}, 0, "Wakeup-Timer: 31.10.2027 / 03:55", "2027-10-31 03:55"},
        // No summer time in Tokyo: the switch goes off, the offset stays.
        {"ZoneWithoutSummerTime", "Asia/Tokyo", n, device(n, 0, true), {"--epoch", epoch(n + 2 * kHour)}, 0,
         "Sommerzeit-Umstellung: aus", "2027-06-15 20:55", false, false},
        // New York changes on 14 March: the switch stays off and the wake-up
        // on 20 March is in the offset the clock was set to (EST).
        {"ZoneWithOtherDates", "America/New_York", nyWinter, device(nyWinter, 0, false),
         {"--epoch", epoch(utc(2027, 3, 20, 12, 5))}, 0, "Wakeup-Timer: 20.03.2027 / 07:00", "2027-03-20 07:00",
         false, false},
        {"ZoneWithOtherDatesSwitchOn", "America/New_York", nyWinter, device(nyWinter, 0, true),
         {"--epoch", epoch(utc(2027, 3, 20, 12, 5))}, 0, "Sommerzeit-Umstellung geändert", "2027-03-20 07:00", false,
         false},
    };
}

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class WakeupPrepare : public ::testing::TestWithParam<Row> {};

TEST_P(WakeupPrepare, HoldsTheWakeupOrSaysWhyNot) {
    const Row& r = GetParam();
    ScopedTimeZone tz(r.zone);
    ScopedFakeTime fake(r.now);
    ASSERT_TRUE(fake.available()) << "libfaketime is missing: run scripts/deps.sh";
    SimProcess sim;
    editState(sim, r.before);
    Json before = stored(sim)["clock"];

    auto started = std::chrono::steady_clock::now();
    auto res = prepare(sim, r.args);
    Json after = stored(sim)["clock"];
    EXPECT_EQ(res.exitCode, r.exit) << res.err << res.out;
    if (r.exit != 0) {
        EXPECT_EQ(res.out, "");
        EXPECT_NE(res.err.find(r.says), std::string::npos) << res.err;
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_TRUE(r.wakeAt);
    EXPECT_EQ(res.out.rfind(wakeLine(r.wakeAt), 0), 0u) << res.out;
    EXPECT_NE(res.out.find(r.says), std::string::npos) << res.out;
    EXPECT_EQ(std::count(res.out.begin(), res.out.end(), '\n'), 1) << res.out;
    EXPECT_EQ(after["wakeup"], wakeHex(r.wakeAt));
    EXPECT_EQ(after["daylight_saving"], r.daylight);
    if (r.clockSet) {
        // Set now, to this computer's local time: off by no more than the
        // run took (the time read, then sent at line speed) and the second
        // cut off.
        EXPECT_NE(after["set_at"], before["set_at"]);
        EXPECT_LE(std::llabs(after["offset_seconds"].get<long long>()), secondsAtMostSince(started) + 1) << after;
    } else {
        EXPECT_EQ(after["set_at"], before["set_at"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WakeupPrepare, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// At the moment of waking, the receiver's own clock reads the wake-up time:
// the stand-in started again at that instant, after the change it made
// itself (or, in New York, did not make).
TEST(WakeupPrepareClock, ReceiverClockReadsTheWakeupWhenItComes) {
    struct Case {
        const char* zone;
        std::int64_t now, start;
        bool daylight;
        const char* wakeAt;
    };
    const Case cases[] = {
        {"Europe/Berlin", utc(2027, 3, 28, 0, 30), utc(2027, 3, 28, 3, 0), true, "2027-03-28 04:55"},
        {"Europe/Berlin", utc(2027, 10, 31, 0, 30), utc(2027, 10, 31, 2, 0), true, "2027-10-31 02:55"},
        {"America/New_York", utc(2027, 3, 10, 12, 0), utc(2027, 3, 20, 12, 5), false, "2027-03-20 07:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wakeAt);
        ScopedTimeZone tz(c.zone);
        ScopedFakeTime fake(c.now);
        ASSERT_TRUE(fake.available()) << "libfaketime is missing: run scripts/deps.sh";
        SimProcess sim;
        editState(sim, device(c.now, 0, c.daylight));
        auto res = prepare(sim, {"--epoch", epoch(c.start)});
        ASSERT_EQ(res.exitCode, 0) << res.err;
        fake.moveTo(c.start - 5 * 60 + 10);
        ASSERT_EQ(sim.stop(), 0);
        sim.restart();
        auto show = runCli({"--port", sim.link(), "--json", "clock", "show"});
        ASSERT_EQ(show.exitCode, 0) << show.err;
        Json j = Json::parse(show.out);
        EXPECT_EQ(j["date"].get<std::string>() + " " + j["time"].get<std::string>().substr(0, 5), c.wakeAt) << show.out;
    }
}

// A fault at each step of a run that sets the clock and the wake-up:
// unplugged, silent, a reply lost, a byte garbled. The run either ends with
// the right wake-up and its success line, or says why with its exit code.
struct Fault {
    const char* command;  // as the stand-in's history names it
    int nth;              // of that command in the run
    const char* kind;
    int exit;
};

std::string faultName(const Fault& f) {
    std::string kind = f.kind;
    std::erase(kind, '-');
    return std::string(f.command) + std::to_string(f.nth) + "_" + kind;
}

std::vector<Fault> faults() {
    std::vector<Fault> all;
    // The reads before the writes: anything but a garbled byte stops the run;
    // a garbled clock or switch only makes them look wrong, and they are set.
    for (auto [command, nth] : {std::pair{"TR", 1}, std::pair{"TDR", 1}}) {
        for (const char* kind : {"unplug", "silent", "drop-reply"}) all.push_back({command, nth, kind, 9});
        all.push_back({command, nth, "corrupt", 0});
    }
    // The set commands get no reply to lose or garble.
    for (const char* command : {"TS", "TDS", "WS"}) {
        for (const char* kind : {"unplug", "silent"}) all.push_back({command, 1, kind, 9});
        for (const char* kind : {"drop-reply", "corrupt"}) all.push_back({command, 1, kind, 0});
    }
    // The read-back: a garbled byte shows what was not sent. (The first "WR"
    // is the connection's own.)
    for (auto [command, nth] : {std::pair{"TDR", 2}, std::pair{"TR", 2}, std::pair{"WR", 2}}) {
        for (const char* kind : {"unplug", "silent", "drop-reply"}) all.push_back({command, nth, kind, 9});
        all.push_back({command, nth, "corrupt", 14});
    }
    return all;
}

void PrintTo(const Fault& f, std::ostream* os) { *os << faultName(f); }

class WakeupPrepareFault : public ::testing::TestWithParam<Fault> {};

TEST_P(WakeupPrepareFault, NeverSuccessAfterAFault) {
    const Fault& f = GetParam();
    ScopedTimeZone tz("Europe/Berlin");
    ScopedFakeTime fake(kSummerNoon);
    ASSERT_TRUE(fake.available()) << "libfaketime is missing: run scripts/deps.sh";
    SimProcess sim;
    editState(sim, device(kSummerNoon, -3 * kHour, true));
    Json before = stored(sim)["clock"];
    std::string arm = "fault-at " + std::to_string(f.nth) + " " + f.kind + " " + f.command;
    ASSERT_EQ(sim.control(arm), "ok") << arm;

    auto started = std::chrono::steady_clock::now();
    auto res = prepare(sim, {"--epoch", epoch(kSummerNoon + 2 * kHour)});
    EXPECT_EQ(res.exitCode, f.exit) << res.err << res.out;
    Json state = Json::parse(sim.control("state"));
    // Armed until it strikes.
    EXPECT_EQ(state["runtime"]["fault"], "off") << "the fault never struck: " << state["runtime"];
    if (res.exitCode == 0) {
        EXPECT_EQ(res.out.rfind(wakeLine("2027-06-15 13:55"), 0), 0u) << res.out;
        Json after = state["clock"];
        EXPECT_EQ(after["wakeup"], wakeHex("2027-06-15 13:55"));
        EXPECT_EQ(after["daylight_saving"], true);
        EXPECT_LE(std::llabs(after["offset_seconds"].get<long long>()), secondsAtMostSince(started) + 1) << after;
    } else {
        EXPECT_EQ(res.out, "");
        EXPECT_FALSE(res.err.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, WakeupPrepareFault, ::testing::ValuesIn(faults()),
                         [](const auto& info) { return faultName(info.param); });

// No receiver at all: the code a hook reads as "no device", nothing said on
// standard output.
TEST(WakeupPrepareNoDevice, NoDeviceHasItsCode) {
    TempDir dir;
    auto res = runCli({"--port", dir.file("ttyNONE"), "wakeup", "prepare", "--epoch",
                       epoch(std::time(nullptr) + 2 * kHour)});
    EXPECT_EQ(res.exitCode, 3) << res.err;
    EXPECT_EQ(res.out, "");
}

}  // namespace
