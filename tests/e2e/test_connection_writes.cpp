// What the connection itself may write: a fresh configuration over a blank
// memory and a hardware version for a device that does not know its own.
// Through the terminal program at line speed:
// - a command that only reads never writes, whatever the device holds and
//   however the questions would be answered by default;
// - a command that writes asks, and writes only on an answer read from
//   stdin or with --init: a closed input and --yes answer "no";
// - a "VV" reply lost on the way is not taken for a device without a
//   hardware version, and the hardware version written is read back;
// - a fresh configuration cut short stops the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "CliRunner.h"
#include "cli/TerminalPrompter.h"
#include "device/Device.h"
#include "device/WriteCheck.h"

using namespace rivo;
using namespace rivo::test;
using Json = nlohmann::json;

namespace {

constexpr int kExitUnsupported = 7;
constexpr int kExitNotInitialised = 10;
constexpr int kExitReadsDiffer = 14;

Json stored(const SimProcess& sim) { return Json::parse(simStoredState(sim)); }

std::vector<std::string> history(const SimProcess& sim) { return simHistory(sim); }

// The commands that change what the device holds.
std::vector<std::string> writesIn(const std::vector<std::string>& h) {
    static const std::set<std::string> kWrites{"TS",  "TCS", "TDS", "WS",  "EC",  "EH",  "ES1",
                                               "EF",  "FNS", "FPS", "SIS", "SVS", "SCS", "SAS"};
    std::vector<std::string> out;
    std::copy_if(h.begin(), h.end(), std::back_inserter(out), [](const std::string& c) { return kWrites.contains(c); });
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + " ";
    return out;
}

// ---- a command that only reads ----

struct ReadOnlyCase {
    const char* device;  // for the test's name
    std::vector<std::string> simArgs;
    const char* fault;   // sent to the stand-in before the run, or nullptr
    std::vector<std::string> command;
    int exitCode;
};

std::vector<ReadOnlyCase> readOnlyCases() {
    const std::vector<std::vector<std::string>> commands = {
        {"power", "list"}, {"info"}, {"status"}, {"profile", "show"}, {"clock", "show"}};
    struct Device {
        const char* name;
        std::vector<std::string> simArgs;
        const char* fault;
        int exitCode;
    };
    const Device devices[] = {
        {"blank", {"--blank"}, nullptr, kExitNotInitialised},
        {"noHardwareVersion", {"--hardware", "0", "--edition", "0"}, nullptr, kExitUnsupported},
        // A Basic 1.0 whose first "VV" reply is lost: read as 255 255, it
        // looks like a device without a hardware version.
        {"versionReplyLost", {"--hardware", "16", "--edition", "0"}, "fault-at 1 drop-reply VV", 0},
        // A garbled "VV" reads as a hardware version nobody supports: read
        // twice more, the device is what it is.
        {"versionReplyGarbled", {"--hardware", "16", "--edition", "0"}, "fault-at 1 corrupt VV", 0},
        // A firmware this program does not support, said twice over; and
        // the same device whose second look comes garbled: a read fault,
        // not a verdict on the device.
        {"unsupportedFirmware", {"--firmware", "34"}, nullptr, kExitUnsupported},
        {"unsupportedFirmwareGarbledSecondLook", {"--firmware", "34"}, "fault-at 2 corrupt VV", kExitReadsDiffer},
    };
    std::vector<ReadOnlyCase> out;
    for (const auto& d : devices)
        for (const auto& c : commands) out.push_back({d.name, d.simArgs, d.fault, c, d.exitCode});
    return out;
}

class ReadOnlyCommand : public ::testing::TestWithParam<ReadOnlyCase> {};

// Run as a script would, with --yes and a closed stdin: everything that
// could make a question write is there.
TEST_P(ReadOnlyCommand, NeverWritesWhateverTheDeviceHolds) {
    const ReadOnlyCase& c = GetParam();
    SimProcess sim(c.simArgs);
    const Json before = stored(sim);
    if (c.fault) ASSERT_EQ(sim.control(c.fault), "ok");
    std::vector<std::string> args{"--port", sim.link(), "--yes"};
    args.insert(args.end(), c.command.begin(), c.command.end());
    auto r = runCli(args);
    EXPECT_EQ(writesIn(history(sim)), std::vector<std::string>{}) << joined(history(sim));
    EXPECT_EQ(stored(sim), before);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode == kExitNotInitialised) EXPECT_NE(r.err.find(cli::kReadOnlyCommand), std::string::npos) << r.err;
    if (c.fault) EXPECT_TRUE(simFaultStruck(sim)) << "the fault never struck";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyCommand, ::testing::ValuesIn(readOnlyCases()),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& info) {
                             std::string name = info.param.device;
                             for (const auto& w : info.param.command) name += "_" + w;
                             return name;
                         });

// ---- a command that writes ----

std::vector<unsigned char> freshImage(int hardware, int firmware) {
    auto cfg = device::Device::freshConfiguration(hardware, firmware);
    return {cfg.begin(), cfg.end()};
}

struct Answer {
    const char* name;
    std::vector<std::string> options;  // before the command
    std::string input;                 // stdin
    bool writes;
};

const Answer kAnswers[] = {
    {"closedInput", {}, "", false},
    {"yes", {"--yes"}, "", false},
    {"emptyLine", {}, "\n\n\n", false},
    {"typedNo", {}, "2\n", false},
    {"typedOk", {}, "1\n", true},
    {"initOption", {"--init"}, "", true},
};

// A blank memory before "power add": the fresh image only on a typed "OK"
// or --init; otherwise nothing at all is written and the exit code says
// why, with how to initialise on purpose.
TEST(WritingCommand, InitialisesABlankMemoryOnlyWhenSomebodySaysSo) {
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.name);
        SimProcess sim({"--blank", "--hardware", "18", "--firmware", "33"});
        const Json before = stored(sim);
        std::vector<std::string> args{"--port", sim.link()};
        args.insert(args.end(), a.options.begin(), a.options.end());
        args.insert(args.end(), {"power", "add", "0A1B2C3D4E5F", "--on"});
        auto r = runCli(args, a.input);
        if (a.writes) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(simEeprom(sim), freshImage(18, 33));
            EXPECT_EQ(stored(sim)["action_count"], 1);
        } else {
            EXPECT_EQ(r.exitCode, kExitNotInitialised) << r.err;
            EXPECT_EQ(writesIn(history(sim)), std::vector<std::string>{}) << joined(history(sim));
            EXPECT_EQ(stored(sim), before);
            if (std::string(a.name) != "typedNo")
                EXPECT_NE(r.err.find(cli::kNothingWrittenUnasked), std::string::npos) << r.err;
        }
    }
}

// The fresh image cut short after its first block: the memory is neither
// blank nor configured. The command stops there and says that the device
// may hold a part of it, instead of going on as if it were configured.
TEST(WritingCommand, AnInitialisationCutShortStopsAndSaysSo) {
    for (const char* fault : {"fault-at 2 drop-reply EC", "fault-at 2 silent EC", "fault-at 2 unplug EC"}) {
        SCOPED_TRACE(fault);
        SimProcess sim({"--blank", "--hardware", "18", "--firmware", "33"});
        ASSERT_EQ(sim.control(fault), "ok");
        auto r = runCli({"--port", sim.link(), "--init", "power", "add", "0A1B2C3D4E5F", "--on"});
        EXPECT_NE(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(device::kPartialWrite), std::string::npos) << r.err;
        EXPECT_TRUE(simFaultStruck(sim)) << "the fault never struck";
        auto h = history(sim);
        EXPECT_EQ(std::count(h.begin(), h.end(), "SAS"), 0) << joined(h);
    }
}

// A Basic device without a hardware version before "power add": the list
// offers v1.0 and v1.2; only a typed choice and "OK", or --init (which
// takes the suggested v1.2), write one.
TEST(WritingCommand, WritesAHardwareVersionOnlyWhenSomebodyChoosesIt) {
    const Answer answers[] = {
        {"closedInput", {}, "", false},
        {"yes", {"--yes"}, "", false},
        {"choiceWithoutOk", {}, "1\n", false},
        {"typedChoiceAndOk", {}, "1\n1\n", true},
        {"initOption", {"--init"}, "", true},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        SimProcess sim({"--hardware", "0", "--edition", "0"});
        std::vector<std::string> args{"--port", sim.link()};
        args.insert(args.end(), a.options.begin(), a.options.end());
        args.insert(args.end(), {"power", "add", "0A1B2C3D4E5F", "--on"});
        auto r = runCli(args, a.input);
        auto hardware = stored(sim)["hardware"].get<int>();
        if (a.writes) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            // Typed: "1" = v1.0; --init: the suggested, last one.
            EXPECT_EQ(hardware, a.options.empty() ? 16 : 18);
        } else {
            EXPECT_EQ(r.exitCode, kExitUnsupported) << r.err;
            EXPECT_EQ(writesIn(history(sim)), std::vector<std::string>{}) << joined(history(sim));
            EXPECT_EQ(hardware, 0);
        }
    }
}

// A lost "VV" reply reads as 255 255. Before anything is asked or written
// the versions are read twice more, so even --init writes nothing to a
// device that knows its version.
TEST(WritingCommand, ALostVersionReplyIsNotTakenForAMissingHardwareVersion) {
    SimProcess sim({"--hardware", "16", "--edition", "0"});
    ASSERT_EQ(sim.control("fault-at 1 drop-reply VV"), "ok");
    auto r = runCli({"--port", sim.link(), "--init", "power", "add", "0A1B2C3D4E5F", "--on"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto h = history(sim);
    EXPECT_EQ(std::count(h.begin(), h.end(), "EH"), 0) << joined(h);
    EXPECT_EQ(stored(sim)["hardware"], 16);
    EXPECT_EQ(stored(sim)["action_count"], 1);
}

// The hardware version is not acknowledged: it is read back, and a
// read-back that is garbled or lost leaves the device unidentified, so the
// command does not go on with a version the device may not hold. The
// fourth "VV" is the read-back (one at the connection, two to confirm).
TEST(WritingCommand, TheHardwareVersionWrittenIsReadBack) {
    struct Case {
        const char* fault;
        const char* said;
    } cases[] = {
        {"fault-at 4 corrupt VV", device::kNotTaken},
        {"fault-at 4 drop-reply VV", device::kNoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SimProcess sim({"--hardware", "0", "--edition", "0"});
        ASSERT_EQ(sim.control(c.fault), "ok");
        auto r = runCli({"--port", sim.link(), "power", "add", "0A1B2C3D4E5F", "--on"}, "2\n1\n");
        EXPECT_EQ(r.exitCode, kExitUnsupported) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        auto h = history(sim);
        EXPECT_EQ(std::count(h.begin(), h.end(), "SAS"), 0) << joined(h);
        EXPECT_TRUE(simFaultStruck(sim)) << "the fault never struck";
    }
}

}  // namespace
