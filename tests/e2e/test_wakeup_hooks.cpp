// The recorders' wake-up hooks (data/hooks, installed to
// /usr/share/rivomatic/hooks), each run exactly as its host runs it, through
// /bin/sh -c with the command line the host builds, against the stand-in at
// a fixed instant (libfaketime) in Berlin:
// - VDR: "<cmd> <next timer> <seconds until> <channel> \"<file>\" <user>";
//   the hook shuts the computer down itself, and refuses to when the
//   receiver could not be set;
// - MythTV: its "Set wakeuptime command" with $time replaced, unquoted, in
//   the "Wakeup time format" (time_t or a Qt date format);
// - Kodi and tvheadend scripts: "<cmd> <seconds since 1970>";
// - systemd: the earliest timer with WakeSystem=yes, from a fake systemctl.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "FakeTime.h"
#include "ScopedTimeZone.h"
#include "SimProcess.h"
#include "SimStateFile.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::test;
using Json = nlohmann::json;

namespace {

constexpr std::int64_t kMinute = 60, kHour = 3600;
const std::string kHooks = RIVO_SOURCE_DATA_DIR "/hooks";

std::int64_t utc(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi;
    return static_cast<std::int64_t>(::timegm(&t));
}

// 15 June 2027, 12:00 summer time in Berlin.
const std::int64_t kNow = utc(2027, 6, 15, 10, 0);

std::string readFile(const std::string& path) { return util::readWholeFile(path).value_or(""); }

void writeScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}

// Environment variables for the hooks, put back afterwards.
class ScopedEnv {
public:
    void set(const std::string& name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A receiver at kNow in Berlin, its clock right, holding `wakeup` (hex).
struct HookBench {
    explicit HookBench(const std::string& wakeup = "0000000000") : tz("Europe/Berlin"), fake(kNow) {
        EXPECT_TRUE(fake.available()) << "libfaketime is missing: run scripts/deps.sh";
        editState(sim, [&](Json& j) {
            j["clock"]["set_at"] = kNow - 24 * kHour;
            j["clock"]["offset_seconds"] = 0;
            j["clock"]["daylight_saving"] = true;
            j["clock"]["wakeup"] = wakeup;
        });
        env.set("RIVOMATIC_CLI", plainProgram(RIVO_CLI_PATH));
        env.set("RIVOMATIC_PORT", sim.link());
        // No settings file of this machine's.
        env.set("RIVOMATIC_HOOK_CONFIG", dir.file("no-config"));
        env.set("PATH", dir.path() + ":" + std::string(std::getenv("PATH")));
        // VDR's message and the shutdown leave a trace instead.
        writeScript(dir.file("svdrpsend"), "printf '%s\\n' \"$*\" >> \"" + dir.file("mesg") + "\"\n");
        writeScript(dir.file("halt"), "echo halted >> \"" + dir.file("halted") + "\"\n");
        env.set("RIVOMATIC_VDR_HALT", dir.file("halt"));
    }
    // The host's command line, run as the host runs it.
    CliResult run(const std::string& commandLine) { return runProgram({"/bin/sh", "-c", commandLine}); }
    std::string wakeup() { return Json::parse(sim.control("state"))["clock"]["wakeup"]; }
    bool halted() { return !readFile(dir.file("halted")).empty(); }
    std::string messages() { return readFile(dir.file("mesg")); }

    ScopedTimeZone tz;
    ScopedFakeTime fake;
    ScopedEnv env;
    TempDir dir;
    SimProcess sim;
};

std::string hook(const std::string& name) { return kHooks + "/" + name; }

// VDR: SystemExec("%s %jd %jd %d \"%s\" %d").
std::string vdrCall(std::int64_t next, const std::string& file, int user) {
    std::int64_t delta = next ? next - kNow : 0;
    return hook("vdr-shutdown") + " " + std::to_string(next) + " " + std::to_string(delta) + " " +
           (next ? "5" : "0") + " \"" + file + "\" " + std::to_string(user);
}

}  // namespace

TEST(VdrHook, ProgramsTheWakeupThenShutsDown) {
    HookBench b;
    auto r = b.run(vdrCall(kNow + 2 * kHour, "Tatort~Der Fall \\\"X\\\"", 0));
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(b.wakeup(), "1B060F0D37");  // 15.06.2027 13:55, five minutes early
    EXPECT_TRUE(b.halted());
    EXPECT_EQ(b.messages(), "");
}

TEST(VdrHook, NoTimerShutsDownAndLeavesTheReceiverAlone) {
    HookBench b("1B060F0C1E");
    auto r = b.run(vdrCall(0, "", 1));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(b.halted());
    EXPECT_EQ(b.wakeup(), "1B060F0C1E");
    EXPECT_EQ(b.sim.control("history"), "[]");
}

// The recording must not be missed: when the receiver cannot be set, the
// computer stays on (VDR calls the command again later) and VDR's screen
// says why.
TEST(VdrHook, RefusesTheShutdownWhenTheWakeupCannotBeSet) {
    struct Case {
        const char* name;
        std::function<void(HookBench&)> fault;
        std::int64_t next;
        int exit;
    };
    const Case cases[] = {
        {"unplugged", [](HookBench& b) { ASSERT_EQ(b.sim.control("unplug"), "ok"); }, kNow + 2 * kHour, 3},
        {"silent at the write",
         [](HookBench& b) { ASSERT_EQ(b.sim.control("fault-at 1 silent WS"), "ok"); }, kNow + 2 * kHour, 9},
        {"garbled read-back", [](HookBench& b) { ASSERT_EQ(b.sim.control("fault-at 2 corrupt WR"), "ok"); },
         kNow + 2 * kHour, 14},
        {"within the lead", [](HookBench&) {}, kNow + 3 * kMinute, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookBench b;
        c.fault(b);
        auto r = b.run(vdrCall(c.next, "Tatort", 1));
        EXPECT_EQ(r.exitCode, c.exit) << r.err << r.out;
        EXPECT_FALSE(b.halted());
        EXPECT_EQ(b.messages().rfind("MESG Rivomatic: Wakeup nicht programmiert, Rechner bleibt an: ", 0), 0u)
            << b.messages();
    }
}

TEST(MythTvHook, TakesTheTimeInTheFormatMythTvHandsOver) {
    struct Case {
        const char* format;    // RIVOMATIC_MYTHTV_FORMAT, "" for none
        std::string time;      // what MythTV puts for $time
        const char* wakeup;
    };
    const Case cases[] = {
        // MythTV's default "hh:mm yyyy-MM-dd", local time: two words.
        {"", "14:00 2027-06-15", "1B060F0E00"},
        {"", std::to_string(kNow + 2 * kHour + 30), "1B060F0E00"},  // time_t
        {"yyyy-MM-ddThh:mm:ss", "2027-06-15T14:10:00", "1B060F0E0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        HookBench b;
        if (*c.format) b.env.set("RIVOMATIC_MYTHTV_FORMAT", c.format);
        auto r = b.run(hook("mythtv-setwakeup") + " " + c.time);
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(b.wakeup(), c.wakeup);
    }
}

// A non-zero exit is how MythTV learns to abort the shutdown.
TEST(MythTvHook, FailsWhenTheReceiverIsGone) {
    HookBench b;
    ASSERT_EQ(b.sim.control("unplug"), "ok");
    auto r = b.run(hook("mythtv-setwakeup") + " 14:00 2027-06-15");
    EXPECT_EQ(r.exitCode, 3) << r.err;
}

TEST(EpochHook, SecondsSinceEpochInTheFirstArgument) {
    struct Case {
        std::string arg;
        std::function<void(HookBench&)> fault;
        int exit;
        const char* wakeup;
    };
    const Case cases[] = {
        {std::to_string(kNow + 2 * kHour), [](HookBench&) {}, 0, "1B060F0D37"},
        // Nothing ahead: the receiver is left alone.
        {"0", [](HookBench&) {}, 0, "0000000000"},
        {"morgen", [](HookBench&) {}, 2, "0000000000"},
        {std::to_string(kNow - kHour), [](HookBench&) {}, 15, "0000000000"},
        {std::to_string(kNow + 2 * kHour), [](HookBench& b) { ASSERT_EQ(b.sim.control("unplug"), "ok"); }, 3,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        HookBench b;
        c.fault(b);
        auto r = b.run(hook("wakeup-epoch") + " " + c.arg);
        EXPECT_EQ(r.exitCode, c.exit) << r.err << r.out;
        if (c.wakeup) EXPECT_EQ(b.wakeup(), c.wakeup);
    }
}

namespace {

// A fake systemctl that answers list-units and show from files in `dir`.
struct FakeTimers {
    explicit FakeTimers(const TempDir& dir) : dir_(dir) {
        writeScript(dir.file("systemctl"),
                    "d=$(dirname \"$0\")\n"
                    "case $1 in\n"
                    "  list-units) cat \"$d/units\" ;;\n"
                    "  show) for last; do :; done; cat \"$d/show-$last\" ;;\n"
                    "  *) exit 1 ;;\n"
                    "esac\n");
    }
    // A timer as list-units shows it and as show answers for it.
    void add(const std::string& unit, bool wakeSystem, const std::string& next, bool failed = false) {
        std::ofstream(dir_.file("units"), std::ios::app)
            << (failed ? "● " : "") << unit << " loaded " << (failed ? "failed failed" : "active waiting") << " "
            << unit << "\n";
        std::ofstream(dir_.file("show-" + unit))
            << "WakeSystem=" << (wakeSystem ? "yes" : "no") << "\nNextElapseUSecRealtime=" << next << "\n";
    }
    void none() { std::ofstream(dir_.file("units")) << ""; }
    const TempDir& dir_;
};

std::string at(std::int64_t t) { return "@" + std::to_string(t); }

}  // namespace

namespace {

struct SystemdCase {
    const char* name;
    const char* held;        // the receiver's wake-up before (hex)
    const char* remembered;  // what the hook set last time, "" for nothing
    bool timers;
    const char* after;       // the receiver's wake-up afterwards
    const char* rememberedAfter;
};

void PrintTo(const SystemdCase& c, std::ostream* os) { *os << c.name; }

const char* const kOurs1355 = "Wakeup-Timer: 15.06.2027 / 13:55";

const SystemdCase kSystemdCases[] = {
    {"NothingHeld", "0000000000", "", true, "1B060F0D37", kOurs1355},
    // Someone else's earlier wake-up that is still ahead stays ...
    {"EarlierForeignKept", "1B060F0C1E", "", true, "1B060F0C1E", ""},
    // ... a later one is brought forward, a past one replaced.
    {"LaterForeignBroughtForward", "1B060F0F00", "", true, "1B060F0D37", kOurs1355},
    {"PastForeignReplaced", "1B060F0B00", "", true, "1B060F0D37", kOurs1355},
    // Its own earlier wake-up is the hook's to move later.
    {"OwnEarlierMovedLater", "1B060F0C1E", "Wakeup-Timer: 15.06.2027 / 12:30", true, "1B060F0D37", kOurs1355},
    // Without a timer to wake for, only its own wake-up is switched off.
    {"OwnCleared", "1B060F0C1E", "Wakeup-Timer: 15.06.2027 / 12:30", false, "0000000000", ""},
    {"ForeignNotCleared", "1B060F0C1E", kOurs1355, false, "1B060F0C1E", kOurs1355},
};

}  // namespace

// The service runs the hook with StateDirectory= set; the fake timer list has
// the earliest WakeSystem= timer in the "pretty" form, an earlier one without
// WakeSystem=, a failed one and a later one.
class SystemdHook : public ::testing::TestWithParam<SystemdCase> {};

TEST_P(SystemdHook, PicksTheEarliestWakeSystemElapse) {
    const SystemdCase& c = GetParam();
    HookBench b(c.held);
    FakeTimers timers(b.dir);
    if (c.timers) {
        timers.add("logrotate.timer", false, at(kNow + 30 * kMinute));
        timers.add("aufnahme-krimi.timer", true, at(kNow + 3 * kHour));
        timers.add("aufnahme-tatort.timer", true, "Tue 2027-06-15 12:00:00 UTC");
        timers.add("epg.timer", true, "", true);
    } else {
        timers.none();
        timers.add("logrotate.timer", false, at(kNow + 30 * kMinute));
    }
    std::string stateDir = b.dir.file("state");
    ::mkdir(stateDir.c_str(), 0755);
    if (*c.remembered) std::ofstream(stateDir + "/systemd-wakeup") << c.remembered << "\n";
    b.env.set("STATE_DIRECTORY", stateDir);
    b.env.set("RIVOMATIC_SYSTEMCTL", b.dir.file("systemctl"));

    auto r = b.run(hook("systemd-wakeup"));
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(b.wakeup(), c.after);
    std::string remembered = readFile(stateDir + "/systemd-wakeup");
    if (!remembered.empty()) remembered.pop_back();
    EXPECT_EQ(remembered, c.rememberedAfter);
}

INSTANTIATE_TEST_SUITE_P(Timers, SystemdHook, ::testing::ValuesIn(kSystemdCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemdHookNoReceiver, FailsAndRemembersNothing) {
    HookBench b;
    FakeTimers timers(b.dir);
    timers.add("aufnahme-tatort.timer", true, at(kNow + 2 * kHour));
    b.env.set("STATE_DIRECTORY", b.dir.file("state"));
    b.env.set("RIVOMATIC_SYSTEMCTL", b.dir.file("systemctl"));
    ASSERT_EQ(b.sim.control("unplug"), "ok");
    auto r = b.run(hook("systemd-wakeup"));
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(readFile(b.dir.file("state/systemd-wakeup")), "");
}

// The units as shipped, with the hook from this tree in place of the
// installed one: systemd-analyze verify finds nothing to say.
TEST(SystemdUnits, PassSystemdAnalyzeVerify) {
    TempDir dir;
    std::vector<std::string> argv{"/usr/bin/systemd-analyze", "verify", "--man=no"};
    for (const char* unit : {"rivomatic-wakeup.service", "rivomatic-wakeup-sleep.service"}) {
        std::string text = readFile(RIVO_SOURCE_DATA_DIR "/../packaging/systemd/" + std::string(unit) + ".in");
        ASSERT_FALSE(text.empty()) << unit;
        for (auto p = text.find("@RIVO_HOOKS_DIR@"); p != std::string::npos; p = text.find("@RIVO_HOOKS_DIR@"))
            text.replace(p, 16, kHooks);
        std::ofstream(dir.file(unit)) << text;
        argv.push_back(dir.file(unit));
    }
    auto r = runProgram(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.err + r.out, "");
}
