// The stand-in's interpreters driven directly with a hand-held clock: guard
// token rule per firmware, payload ends, split input, garbage and the state
// file format.
#include <gtest/gtest.h>

#include <random>

#include "ControlCommands.h"
#include "KeyPressSource.h"
#include "Receiver.h"
#include "SimState.h"

using namespace rivo::sim;
using namespace std::chrono_literals;

namespace {

class NoLink : public LinkControl {
public:
    bool plugged() const override { return true; }
    std::string unplug() override { return "not here"; }
    std::string replug() override { return "not here"; }
};

std::string str(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// One receiver with its own clock; every send is followed by a short pause.
struct Device {
    explicit Device(std::uint8_t firmware = 33) {
        Identity id;
        id.firmware = firmware;
        state = SimState::fresh(id, false, 1000);
    }
    SimState state;
    ReplayQueue queue;
    Receiver rx{state, queue, [] { return std::int64_t{1'700'000'000}; }};
    TimePoint now = TimePoint{} + 1h;
    NoLink link;

    std::string send(const std::string& bytes, milliseconds after = 1ms) {
        rx.receive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), now);
        return wait(after);
    }
    std::string wait(milliseconds d) {
        now += d;
        rx.tick(now);
        return rx.takeOutput();
    }
    // Sends a command and lets the line go quiet, as the program's flush does.
    std::string command(const std::string& bytes) {
        std::string out = send(bytes);
        return out + wait(200ms);
    }
    std::string report() const { return stateReport(rx, const_cast<NoLink&>(link)); }
};

}  // namespace

// --- guard token ------------------------------------------------------------

struct GuardRow {
    const char* name;
    std::string bare, guarded;
    int firmware;
    bool bareAccepted, guardedAccepted;
};

class SimGuardRule : public ::testing::TestWithParam<GuardRow> {};

TEST_P(SimGuardRule, CommandTakenOnlyInTheFormItsFirmwareKnows) {
    const GuardRow& r = GetParam();
    for (bool guarded : {false, true}) {
        Device d(static_cast<std::uint8_t>(r.firmware));
        std::string before = d.report();
        d.command(guarded ? r.guarded : r.bare);
        bool changed = d.report() != before;
        EXPECT_EQ(changed, guarded ? r.guardedAccepted : r.bareAccepted)
            << r.name << " firmware " << r.firmware << (guarded ? " guarded" : " bare");
        // The device is in step afterwards.
        if (!d.rx.inUpdateMode()) {
            EXPECT_EQ(d.command("VC"), str({2})) << r.name;
        }
    }
}

namespace {

std::vector<GuardRow> guardRows() {
    struct Cmd {
        const char* name;
        std::string letters, beforeToken, payload;
        int kind;  // 0: bare only at 16; 1: bare up to 16; 2: bare up to 17; 3: always guarded
    };
    const Cmd cmds[] = {
        {"FNS", "FNS", "", "Abc", 0},
        {"FPS", "FPS", "", std::string(42, '\x11'), 0},
        {"SIS", "SIS", "", str({1, 0}), 0},
        {"SCS", "SCS", "", str({2, 0}), 0},
        {"SAS", "SAS", "", str({0, 0x67, 0x80, 1, 2, 3}), 0},
        {"EF", "EF", "", "", 0},
        {"TS", "TS", "", "2603050708091", 0},
        {"TCS", "TCS", "", "123", 0},
        {"TDS", "TDS", "", "1", 0},
        {"WS", "WS", "", "2612241830", 1},
        {"EC", "EC", str({1}), std::string(32, '\x33'), 1},
        {"EH", "EH", "", str({2, 0x10}), 1},
        {"ES1", "ES1", "", str({7}), 1},
        {"G", "G", "", "", 2},
        {"SVS", "SVS", "", str({0x30, 0}), 3},
    };
    std::vector<GuardRow> rows;
    for (const Cmd& c : cmds) {
        for (int fw : {16, 17, 18, 33}) {
            bool tokenNeeded = c.kind == 0   ? fw != 16
                               : c.kind == 1 ? fw > 16
                               : c.kind == 2 ? fw > 17
                                             : true;
            std::string bare = c.letters + c.beforeToken + c.payload;
            std::string guarded = c.letters + c.beforeToken + "QJV" + c.payload;
            rows.push_back({c.name, bare, guarded, fw, !tokenNeeded, tokenNeeded});
        }
    }
    return rows;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Commands, SimGuardRule, ::testing::ValuesIn(guardRows()),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_fw" + std::to_string(info.param.firmware);
                         });

TEST(SimReceiver, StopCommandCarriesTheTokenOnEveryFirmware) {
    for (int fw : {16, 17, 33}) {
        Device d(static_cast<std::uint8_t>(fw));
        d.command(fw == 16 ? "C" : fw == 17 ? "G" : "GQJV");
        ASSERT_TRUE(d.rx.keyCapture()) << fw;
        d.command("LQJV");
        EXPECT_FALSE(d.rx.keyCapture()) << fw;
        // Nothing of the token is left to be misread as a command.
        EXPECT_EQ(d.command("VV"), str({18, fw})) << fw;
    }
}

// --- payload ends and split input ------------------------------------------

TEST(SimReceiver, NameEndsWhenTheLineGoesQuiet) {
    Device d;
    d.send("FNSQJVAb", 2ms);
    d.send("c", 2ms);  // still the same transmission
    d.wait(20ms);
    EXPECT_EQ(d.send("FNR").substr(0, 4), std::string("Abc\0", 4));
}

TEST(SimReceiver, CorrectionEndsAtTheNextCommand) {
    Device d;
    std::string out = d.send("TCSQJV-1452TDR");
    EXPECT_EQ(out, str({0}));
    EXPECT_EQ(d.state.correction(), -1452);
    d.command("TCSQJV+77");
    EXPECT_EQ(d.state.correction(), 77);
    d.command("TCSQJV");  // no number: nothing changes
    EXPECT_EQ(d.state.correction(), 77);
}

TEST(SimReceiver, EveryCommandAnswersTheSameWhenItsBytesArriveOneByOne) {
    const std::string commands[] = {
        str({0xFE}), "R", "VC", "VV", "VH", "VN", "VB", "TR", "WR", "TCR", "TCL", "TDR", str({'E', 'B', 1}),
        "ER1", "SIR", "SVR", "SCR", "FNR", "FPR", "AA", "AC", "AR",
        std::string("ECQJV").insert(2, 1, '\x02') + std::string(32, '\x5A'),
        "FPSQJV" + std::string(42, '\x21'), std::string("SASQJV") + str({0, 0x22, 0xFA, 5, 0x81, 0xAA, 0xBB}),
        "TSQJV2603050708091", "WSQJV2612241830", "ES1QJV\x03", "TDSQJV1",
    };
    Device whole, split;
    for (const auto& c : commands) {
        std::string a = whole.command(c);
        std::string b;
        for (char ch : c) b += split.send(std::string(1, ch), 3ms);
        b += split.wait(200ms);
        EXPECT_EQ(a, b) << c;
    }
    EXPECT_EQ(whole.report(), split.report());
}

// The control socket's "commands" count what was carried out, the probe
// (no text) under its hex name, and only complete commands.
TEST(SimReceiver, CommandsAreCounted) {
    Device d;
    d.command(str({0xFE}));
    d.command("FNR");
    d.command("FNR");
    d.send("FP", 1ms);
    d.wait(150ms);  // forgotten after the silence: no command
    NoLink link;
    EXPECT_EQ(runControl("commands", d.rx, link), R"({"0xFE":1,"FNR":2})");
}

TEST(SimReceiver, IncompleteCommandIsForgottenAfterSilence) {
    Device d;
    d.send("E", 1ms);
    d.wait(150ms);
    // Had the "E" been kept, this would read as "EB" and answer 32 bytes.
    EXPECT_EQ(d.command(str({'B'})), "");
    EXPECT_EQ(d.command("VC"), str({2}));
}

TEST(SimReceiver, GarbageInBothModesNeverBreaksTheDevice) {
    std::mt19937 rng(99);
    Device d;
    for (int round = 0; round < 3000; ++round) {
        std::string junk;
        int n = static_cast<int>(rng() % 64) + 1;
        for (int i = 0; i < n; ++i) junk += static_cast<char>(rng() & 0xFF);
        d.send(junk, milliseconds(rng() % 12));
        if (round % 500 == 0) d.queue.pushCapture(Capture(300, 7));
        ASSERT_LE(d.rx.captureCount(), 254);
    }
    d.rx.leaveUpdateMode();
    d.rx.setSilent(false);
    d.wait(200ms);
    d.command("LQJVSPD");
    EXPECT_EQ(d.command(str({0xFE})), str({2}));
    // Whatever the junk wrote, the state still saves and loads.
    auto again = fromJson(toJson(d.state));
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(toJson(*again), toJson(d.state));
}

TEST(SimReceiver, SilentDeviceKeepsKeyPressesWithoutAskingForTicks) {
    Device d;
    d.command("GQJV");
    d.rx.setSilent(true);
    d.rx.queueKeyCode(KeyCode{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(d.wait(300ms), "");
    auto next = d.rx.nextDeadline(d.now);
    EXPECT_TRUE(!next || *next > d.now);
    d.rx.setSilent(false);
    EXPECT_EQ(d.wait(1ms), str({1, 2, 3, 4, 5, 6}));
    // Nothing more is pending, so nothing is due.
    next = d.rx.nextDeadline(d.now);
    EXPECT_TRUE(!next || *next > d.now);
}

TEST(SimReceiver, KeyCodeReportSplitOrCutOnRequest) {
    Device d;
    d.command("GQJV");
    EXPECT_EQ(runControl("keycode 0A1B2C3D4E5F split 2", d.rx, d.link), "ok");
    EXPECT_EQ(d.wait(1ms), str({0x0A, 0x1B}));
    // The rest is due one poll tick later, and comes then and not before.
    auto next = d.rx.nextDeadline(d.now);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next - d.now, 200ms);
    EXPECT_EQ(d.wait(199ms), "");
    EXPECT_EQ(d.wait(1ms), str({0x2C, 0x3D, 0x4E, 0x5F}));
    // Only the next report is split; a cut one never completes.
    EXPECT_EQ(runControl("keycode 010203040506 cut 3", d.rx, d.link), "ok");
    EXPECT_EQ(d.wait(100ms), str({1, 2, 3}));
    EXPECT_EQ(d.wait(1000ms), "");
    EXPECT_EQ(runControl("keycode 010203040506", d.rx, d.link), "ok");
    EXPECT_EQ(d.wait(1ms), str({1, 2, 3, 4, 5, 6}));
    for (const char* bad : {"keycode 010203040506 split 6", "keycode 010203040506 split", "keycode 010203040506 half 2"})
        EXPECT_EQ(runControl(bad, d.rx, d.link).rfind("error", 0), 0u) << bad;
}

// "press" is a key the user presses when the program listens: one per start
// of key-code capture, however long capture stays on ("keycode" sends the
// next one 250 ms later).
TEST(SimReceiver, PressesWaitForTheProgramToListen) {
    Device d;
    for (const char* c : {"press 0A0A0A0A0A0A", "press 0B0B0B0B0B0B"}) EXPECT_EQ(runControl(c, d.rx, d.link), "ok");
    EXPECT_EQ(d.wait(1000ms), "");
    EXPECT_EQ(d.command("GQJV"), std::string(6, '\x0A'));
    EXPECT_EQ(d.wait(1000ms), "");
    // Held back, nothing is due: the loop sleeps rather than spins.
    auto next = d.rx.nextDeadline(d.now);
    EXPECT_TRUE(!next || *next > d.now);
    d.command("LQJV");
    EXPECT_EQ(d.command("GQJV"), std::string(6, '\x0B'));
    // Listening with nothing reported since the start: a press goes at once,
    // and a "keycode" behind it keeps its own pace.
    d.command("LQJV");
    EXPECT_EQ(d.command("GQJV"), "");
    EXPECT_EQ(runControl("press 0C0C0C0C0C0C", d.rx, d.link), "ok");
    EXPECT_EQ(runControl("keycode 0D0D0D0D0D0D", d.rx, d.link), "ok");
    EXPECT_EQ(d.wait(1ms), std::string(6, '\x0C'));
    EXPECT_EQ(d.wait(250ms), std::string(6, '\x0D'));
    EXPECT_EQ(runControl("press 0102", d.rx, d.link).rfind("error", 0), 0u);
}

TEST(SimReceiver, DropsTheNthOk) {
    using namespace std::string_literals;
    Device d;
    EXPECT_EQ(runControl("drop-ok 3", d.rx, d.link), "ok");
    EXPECT_EQ(d.command("SISQJV\x01\x00"s), "OK");
    EXPECT_EQ(d.command("SISQJV\x01\x00"s), "OK");
    EXPECT_EQ(d.command("SISQJV\x01\x00"s), "");
    EXPECT_EQ(d.command("SISQJV\x01\x00"s), "OK");
    EXPECT_EQ(runControl("drop-ok 0", d.rx, d.link).rfind("error", 0), 0u);
}

// "fault-at N ...": the third command below is a pin-direction write; what
// each fault leaves of it, of its "OK" and of what follows.
struct StepFaultCase {
    const char* fault;
    const char* thirdReply;  // what the program hears for the write
    std::uint8_t stored;     // pin directions afterwards
    bool unplugged, silentAfter;
};

class SimStepFault : public ::testing::TestWithParam<StepFaultCase> {};

TEST_P(SimStepFault, HitsExactlyTheNthCommand) {
    using namespace std::string_literals;
    const auto& c = GetParam();
    Device d;
    ASSERT_EQ(runControl("fault-at 3 "s + c.fault, d.rx, d.link), "ok");
    EXPECT_EQ(d.command("VC"), str({2}));
    EXPECT_EQ(d.command("SIR"), str({0}));
    EXPECT_EQ(d.command("SISQJV\x05\x00"s), c.thirdReply);
    EXPECT_EQ(d.state.pinDirections, c.stored);
    EXPECT_EQ(d.rx.takeUnplugRequest(), c.unplugged);
    EXPECT_EQ(d.rx.silent(), c.silentAfter);
    // Only that command is hit: the next one is heard as usual (or not at all
    // by a hung device).
    EXPECT_EQ(d.command("SIR"), c.silentAfter ? "" : str({c.stored}));
    EXPECT_EQ(d.rx.stepFault(), StepFault::None);
    EXPECT_EQ(runControl("history", d.rx, d.link),
              c.silentAfter ? R"(["VC","SIR","SIS"])" : R"(["VC","SIR","SIS","SIR"])");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimStepFault,
    ::testing::Values(StepFaultCase{"unplug", "", 0, true, false}, StepFaultCase{"silent", "", 0, false, true},
                      StepFaultCase{"drop-reply", "", 5, false, false},
                      StepFaultCase{"corrupt", "\x15K", 5, false, false}),
    [](const auto& info) {
        std::string n = info.param.fault;
        std::erase(n, '-');
        return n;
    });

TEST(SimReceiver, StepFaultCountsUpdateModePacketsByNameIfGiven) {
    Device d;
    d.rx.enterUpdateMode();
    ASSERT_EQ(runControl("fault-at 2 drop-reply", d.rx, d.link), "ok");
    EXPECT_EQ(d.command(str({0x03, 0x40, 0x00, 0x10, 0x00})), "f");
    EXPECT_EQ(d.command(str({0x03, 0x40, 0x40, 0x10, 0x00})), "");
    // Counting only the erases: the write in between is not hit.
    ASSERT_EQ(runControl("fault-at 2 drop-reply 0x03", d.rx, d.link), "ok");
    EXPECT_EQ(d.command(str({0x03, 0x40, 0x80, 0x10, 0x00})), "f");
    EXPECT_EQ(d.command(str({0x02, 0x01, 0x00, 0x10, 0x00, 0x00})), "f");
    EXPECT_EQ(d.command(str({0x03, 0x40, 0xC0, 0x10, 0x00})), "");
    EXPECT_EQ(d.rx.commandsDone(), 5u);
    EXPECT_EQ(runControl("history", d.rx, d.link), R"(["0x03","0x03","0x03","0x02","0x03"])");
    for (const char* bad : {"fault-at", "fault-at 0 unplug", "fault-at 2", "fault-at 2 melt", "fault-at x unplug"})
        EXPECT_EQ(runControl(bad, d.rx, d.link).rfind("error", 0), 0u) << bad;
    ASSERT_EQ(runControl("fault-at 1 silent", d.rx, d.link), "ok");
    ASSERT_EQ(runControl("fault-at off", d.rx, d.link), "ok");
    EXPECT_EQ(d.command(str({0xFE})), str({1, 1}));
}

// --- update mode ----------------------------------------------------------------

TEST(SimReceiver, UpdateModeProbeReadsAndLeavesViaRestartByte) {
    Device d;
    d.rx.enterUpdateMode();
    EXPECT_EQ(d.command(str({0xFE})), str({1, 1}));
    EXPECT_EQ(d.command(str({0x03, 0x40, 0x00, 0x10, 0x00})), "f");
    EXPECT_EQ(d.command(str({0x02, 0x04, 0x3E, 0x10, 0x00, 1, 2, 3, 4})), "f");
    // A write that crosses a page boundary lands in both pages.
    EXPECT_EQ(d.command(str({0x06, 0x04, 0x3E, 0x10, 0x00})), str({1, 2, 3, 4}));
    EXPECT_EQ(d.command(str({0x05, 0x01, 0xFE, 0x00})), "f");
    d.command(str({0xFF}));
    EXPECT_FALSE(d.rx.inUpdateMode());
    EXPECT_EQ(d.command(str({0xFE})), str({2}));
}

TEST(SimReceiver, RestartReportsTheVersionTheWrittenImageCarries) {
    Device d(32);
    d.rx.enterUpdateMode();
    d.command(str({0xFF}));
    // No image written: the version stays.
    EXPECT_EQ(d.command("VV"), str({18, 32}));
    d.rx.enterUpdateMode();
    d.command(str({0x03, 0x40, 0xC0, 0x7F, 0x00}));
    std::string page(32, '\x00');
    page[31] = 0x21;
    EXPECT_EQ(d.command(str({0x02, 0x20, 0xE0, 0x7F, 0x00}) + page), "f");
    d.command(str({0xFF}));
    EXPECT_EQ(d.command("VV"), str({18, 0x21}));
}

// --- state file -------------------------------------------------------------------

TEST(SimStateFile, RoundTripKeepsEverything) {
    Identity id{16, 17, 0, "K\xFC" "che"};
    SimState s = SimState::fresh(id, true, 123);
    s.otherSettings = 5;
    s.pinDirections = 0xF0;
    s.pinInvert = 3;
    s.actionCount = 2;
    s.actions[1] = {0x22, 0xFA, 5, 0x81, 0xAA, 0xBB};
    s.clock = {-3600, 99, true, true, {26, 12, 24, 18, 30}};
    s.updateMode = true;
    s.setProgramByte(0x0840, 0x12);
    s.setProgramByte(0x7FFF, 0x34);
    s.setCorrection(-12);
    auto back = fromJson(toJson(s));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(toJson(*back), toJson(s));
    EXPECT_EQ(back->identity.name, "K\xFC" "che");
    EXPECT_EQ(back->programByte(0x0840), 0x12);
    EXPECT_EQ(back->programByte(0x0841), 0xFF);
    EXPECT_EQ(back->correction(), -12);
}

TEST(SimStateFile, DamagedFieldsAreNamed) {
    std::string good = toJson(SimState::fresh(Identity{}, false, 1));
    struct Case {
        std::string from, to, field;
    };
    const Case cases[] = {
        {"\"hardware\":18", "\"hardware\":300", "hardware"},
        {"\"firmware\":33", "\"firmware\":\"x\"", "firmware"},
        {"\"eeprom\":\"", "\"eeprom\":\"00", "eeprom"},
        {"\"program\":{}", "\"program\":{\"000801\":\"00\"}", "program"},
        {"\"actions\":{}", "\"actions\":{\"999\":\"0102\"}", "action"},
        {"\"update_mode\":false", "\"update_mode\":0", "update_mode"},
        {"\"wakeup\":\"0000000000\"", "\"wakeup\":\"00\"", "wakeup"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        auto s = fromJson(text);
        ASSERT_FALSE(s.has_value()) << c.to;
        EXPECT_NE(s.error().find(c.field), std::string::npos) << s.error();
    }
}

TEST(SimReplayText, CapturesAndCodesAreCheckedStrictly) {
    EXPECT_EQ(parseCapture("1, 2 ,3\t4").value(), (Capture{1, 2, 3, 4}));
    EXPECT_FALSE(parseCapture("").has_value());
    EXPECT_FALSE(parseCapture("1,256").has_value());
    EXPECT_FALSE(parseCapture("1,-2").has_value());
    EXPECT_FALSE(parseCapture("0001000").has_value());
    EXPECT_EQ(parseKeyCode("0a1B2c3D4e5F").value(), (KeyCode{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    EXPECT_FALSE(parseKeyCode("0A1B2C3D4E5").has_value());
    EXPECT_FALSE(parseKeyCode("0A1B2C3D4E5G").has_value());
}
