// Commands that only read the device, through the terminal program at line
// speed with one reply lost, garbled or never coming: what they print, save
// to a file or base a verdict on must be what the device holds, so a fault
// ends with a message and a non-zero exit code, prints nothing as the
// device's state, leaves a file as it was and the device untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "CliRunner.h"
#include "ExchangeFixtures.h"
#include "ProblemKeyFixtures.h"
#include "actions/ActionDocument.h"
#include "device/WriteCheck.h"
#include "maintenance/ConfigTransfer.h"
#include "remote/ProfileFile.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::test;

namespace {

constexpr const char* kOldFile = "the previous file, to be kept";

struct ReadRow {
    const char* fault;
    // "FILE" stands for a file with kOldFile in it, "LIRC" for a lircd.conf
    // with two keys and no codes yet.
    std::vector<std::string> command;
    int exitCode;
    const char* said;                  // in stderr
    bool keyPresses = false;           // the stand-in's remote presses one key (problem-key)
};

std::ostream& operator<<(std::ostream& os, const ReadRow& r) {
    os << r.fault << " |";
    for (const auto& w : r.command) os << " " << w;
    return os;
}

std::string put(const TempDir& dir, const std::string& name, const std::string& bytes) {
    EXPECT_EQ(util::writeFileAtomically(dir.file(name), bytes), std::nullopt);
    return dir.file(name);
}

// NEC remote at address 0x40, as the stand-in's key presses send it.
constexpr std::uint32_t kAddress = 0x40;

std::vector<std::string> simArgs(const ReadRow& row) {
    if (!row.keyPresses) return {};
    return {"--protocol", "NEC", "--address", std::to_string(kAddress), "--script", "12s", "--seed", "3"};
}

// A profile, an action table with two power entries and one output action,
// pins 2 and 7 inputs and pin 1 inverted, a wake-up time: every read below
// has something to garble.
void prepare(const SimProcess& sim, const TempDir& dir, bool necProfile) {
    auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", sim.link(), "--yes"});
        auto r = runCli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    };
    analysis::TProtocol p = necProfile ? learnedProfile("NEC", kAddress) : necLikeProtocol(13);
    cli({"profile", "load", put(dir, "flur.rcc", remote::profileFileBytes("Flur", p, 33))});
    actions::ActionTable t;
    t.PinDirections = 0b01000010;
    t.PinInvert = 0b00000001;
    t.OnOffActions = {{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, 3, 0x05}, {{0x12, 0x34, 0, 0, 0, 0}, 2, 0x08}};
    t.OutputActions = {{{0x01, 0x02, 0x03, 0x04, 0, 0}, 0, 0, 1, 2, 2, 1, 5, 255}};
    cli({"actions", "load", put(dir, "table.json", actions::actionDocumentText(t))});
    cli({"wakeup", "set", "2030-12-24 18:30"});
}

class DisplayReads : public ::testing::TestWithParam<ReadRow> {};

// "info_dropreply_VN_at1": the command, the fault, the step.
std::string rowName(const ::testing::TestParamInfo<ReadRow>& info) {
    const ReadRow& r = info.param;
    std::string name;
    for (const auto& w : r.command) {
        bool code = w.size() == 12 && std::all_of(w.begin(), w.end(), [](char c) {
                        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                    });
        if (w == "FILE" || w == "LIRC" || w.starts_with("-") || code) continue;
        name += w + "_";
    }
    std::string fault = r.fault;  // "fault-at N kind NAME"
    std::istringstream words(fault.substr(std::string("fault-at ").size()));
    std::string step, kind, command;
    words >> step >> kind >> command;
    name += kind + "_" + command + "_at" + step;
    std::string clean;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') clean += c;
    return clean + "_" + std::to_string(info.index);
}

TEST_P(DisplayReads, AFaultIsNeverPrintedOrSavedAsTheDevicesState) {
    const ReadRow& row = GetParam();
    SimProcess sim(simArgs(row));
    TempDir dir;
    prepare(sim, dir, row.keyPresses);
    const std::string file = put(dir, "old", kOldFile);
    const std::string lircd = dir.file("lircd.conf");
    ASSERT_EQ(runCli({"lirc", "new", lircd, "--keys", "KEY_POWER,KEY_1"}).exitCode, 0);
    const auto lircdBefore = util::readWholeFile(lircd);
    ASSERT_TRUE(lircdBefore);
    std::vector<std::string> args{"--port", sim.link(), "--yes"};
    for (const auto& w : row.command) args.push_back(w == "FILE" ? file : w == "LIRC" ? lircd : w);
    const std::string before = simStoredState(sim);

    ASSERT_EQ(sim.control(row.fault), "ok");
    auto r = runCli(args);
    ASSERT_TRUE(simFaultStruck(sim)) << "the fault never struck";
    EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
    EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    // Nothing of the device's state, and no word of success.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("erfolgreich"), std::string::npos) << r.err;
    EXPECT_EQ(util::readWholeFile(file), std::string(kOldFile));
    EXPECT_EQ(util::readWholeFile(lircd), lircdBefore);
    // A command that only reads leaves the device as it was (a silent or
    // unplugged stand-in still answers its control socket).
    EXPECT_EQ(simStoredState(sim), before);
}

using device::kNoAnswer;
using device::kReadsDiffer;
constexpr int kLost = 9;
constexpr int kDiffer = 14;

// The connection's own reads and the clock, as `info` and `status` print them.
INSTANTIATE_TEST_SUITE_P(Connection, DisplayReads,
                         ::testing::Values(ReadRow{"fault-at 1 silent VV", {"info"}, kLost, kNoAnswer},
                                           ReadRow{"fault-at 1 drop-reply VN", {"info"}, kDiffer, kReadsDiffer},
                                           ReadRow{"fault-at 1 corrupt VH", {"info"}, kDiffer, kReadsDiffer},
                                           ReadRow{"fault-at 1 corrupt WR", {"info"}, kDiffer, kReadsDiffer},
                                           ReadRow{"fault-at 1 corrupt TR", {"info"}, kDiffer, kReadsDiffer},
                                           ReadRow{"fault-at 1 silent TR", {"info"}, kLost, kNoAnswer},
                                           ReadRow{"fault-at 1 corrupt TR", {"status"}, kDiffer, kReadsDiffer}),
                         rowName);

// The clock window's values and the profile, printed.
INSTANTIATE_TEST_SUITE_P(
    Printed, DisplayReads,
    ::testing::Values(ReadRow{"fault-at 1 drop-reply TCL", {"clock", "show"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 1 corrupt TCR", {"clock", "show"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 1 silent TDR", {"clock", "show"}, kLost, kNoAnswer},
                      ReadRow{"fault-at 2 drop-reply WR", {"wakeup", "show"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 2 corrupt WR", {"wakeup", "show"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 2 silent WR", {"wakeup", "show"}, kLost, kNoAnswer},
                      ReadRow{"fault-at 1 drop-reply FPR", {"profile", "show"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 1 corrupt FNR", {"profile", "show"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 1 silent FPR", {"profile", "show"}, kLost, kNoAnswer},
                      ReadRow{"fault-at 1 corrupt FPR", {"toggle", "0000000040BF", "0000000041BE"}, kDiffer,
                              kReadsDiffer},
                      ReadRow{"fault-at 1 drop-reply FPR", {"toggle", "0000000040BF", "0000000041BE"}, kDiffer,
                              kReadsDiffer},
                      ReadRow{"fault-at 2 corrupt SAR", {"power", "list"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 1 drop-reply SIR", {"actions", "show"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 1 corrupt SVR", {"actions", "show"}, kDiffer, kReadsDiffer},
                      ReadRow{"fault-at 3 corrupt SAR", {"actions", "show"}, kDiffer, kReadsDiffer}),
    rowName);

// Reads that go into a file, and a verdict drawn from key presses.
INSTANTIATE_TEST_SUITE_P(
    Kept, DisplayReads,
    ::testing::Values(
        // Block 0 is read once by the connection's blank check; the
        // backup's reads follow.
        ReadRow{"fault-at 3 corrupt EB", {"backup", "FILE"}, 13, kReadsDiffer},
        ReadRow{"fault-at 1 corrupt FNR", {"lirc", "write", "LIRC"}, kDiffer, kReadsDiffer},
        ReadRow{"fault-at 1 drop-reply FNR", {"lirc", "write", "LIRC"}, kDiffer, kReadsDiffer},
        ReadRow{"fault-at 1 corrupt FPR", {"lirc", "write", "--config-strings", "LIRC"}, kDiffer, kReadsDiffer},
        ReadRow{"fault-at 2 corrupt SAR", {"lirc", "write", "--config-strings", "LIRC"}, kDiffer, kReadsDiffer},
        ReadRow{"fault-at 1 corrupt FPR", {"problem-key", "--timeout", "10"}, kDiffer, kReadsDiffer, true},
        ReadRow{"fault-at 1 drop-reply SAR", {"problem-key", "--timeout", "10"}, kDiffer, kReadsDiffer, true},
        // Gone after the third poll: three presses at most came of ten.
        ReadRow{"fault-at 3 silent AC", {"problem-key", "--timeout", "10"}, kLost, kNoAnswer, true}),
    rowName);

}  // namespace
