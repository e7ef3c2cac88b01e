// Reads whose content goes somewhere (back into the device with a change, or
// into a file) and writes the device does not acknowledge, through the
// terminal program at line speed with one reply lost or garbled: what was
// read must come whole and twice the same before anything is written, a
// write is read back before success is said, and a file that cannot be
// written from a good read keeps its old bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CliRunner.h"
#include "ExchangeFixtures.h"
#include "actions/ActionDocument.h"
#include "analysis/Protocol.h"
#include "device/WriteCheck.h"
#include "remote/ProfileFile.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::test;

namespace {

std::string stored(const SimProcess& sim) { return simStoredState(sim); }

std::vector<std::string> history(const SimProcess& sim) { return simHistory(sim); }

int count(const std::vector<std::string>& h, const std::string& command) {
    return static_cast<int>(std::count(h.begin(), h.end(), command));
}

bool struck(const SimProcess& sim) { return simFaultStruck(sim); }

std::string put(const TempDir& dir, const std::string& name, const std::string& bytes) {
    EXPECT_EQ(util::writeFileAtomically(dir.file(name), bytes), std::nullopt);
    return dir.file(name);
}

CliResult cli(const SimProcess& sim, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", sim.link(), "--yes"});
    return runCli(args);
}

analysis::TProtocol someProtocol() {
    analysis::TProtocol p = necLikeProtocol(13);
    p.RepeatDelay = 30;
    p.RepeatInterval = 7;
    return p;
}

// A device with a profile ("Flur") and a table of two power entries, one
// output action and pins 2 and 7 as inputs, pin 1 inverted.
void prepare(const SimProcess& sim, const TempDir& dir) {
    auto r = cli(sim, {"profile", "load", put(dir, "flur.rcc", remote::profileFileBytes("Flur", someProtocol(), 33))});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    actions::ActionTable t;
    t.PinDirections = 0b01000010;
    t.PinInvert = 0b00000001;
    t.OnOffActions = {{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, 3, 0x05}, {{0x12, 0x34, 0, 0, 0, 0}, 2, 0x08}};
    t.OutputActions = {{{0x01, 0x02, 0x03, 0x04, 0, 0}, 0, 0, 1, 2, 2, 1, 5, 255}};
    r = cli(sim, {"actions", "load", put(dir, "table.json", actions::actionDocumentText(t))});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

struct FaultCase {
    const char* fault;
    std::vector<std::string> command;  // "FILE" stands for the file the command writes
};

// Every case on a prepared device with a good file in place; the fault
// strikes during the command, which must fail, leave the device as it was,
// write nothing to it after the fault and leave the file byte for byte.
void expectNothingLost(const std::vector<FaultCase>& cases, int expectedWrites = 0) {
    for (const FaultCase& c : cases) {
        std::string context = c.fault;
        for (const auto& w : c.command) context += " " + w;
        SCOPED_TRACE(context);
        SimProcess sim;
        TempDir dir;
        prepare(sim, dir);
        const std::string file = put(dir, "old", "the previous file, to be kept");
        std::vector<std::string> args = c.command;
        std::replace(args.begin(), args.end(), std::string("FILE"), file);
        const std::string before = stored(sim);
        const auto mark = history(sim).size();
        ASSERT_EQ(sim.control(c.fault), "ok");
        auto r = cli(sim, args);
        EXPECT_NE(r.exitCode, 0) << r.err;
        EXPECT_TRUE(struck(sim)) << "the fault never struck";
        EXPECT_EQ(stored(sim), before);
        auto h = history(sim);
        std::vector<std::string> after(h.begin() + static_cast<std::ptrdiff_t>(mark), h.end());
        int writes = 0;
        for (const char* w : {"FPS", "FNS", "SIS", "SVS", "SCS", "SAS", "EC"}) writes += count(after, w);
        EXPECT_EQ(writes, expectedWrites) << r.err;
        EXPECT_EQ(util::readWholeFile(file), std::string("the previous file, to be kept"));
    }
}

// The profile into a file: both replies are checked whole and read twice,
// so a lost reply (a protocol body of 0xFF) or a garbled byte never
// replaces a good file.
TEST(CheckedReads, ProfileSaveAndTeachBackupKeepTheFileOnABadRead) {
    expectNothingLost({
        {"fault-at 1 drop-reply FNR", {"profile", "save", "FILE"}},
        {"fault-at 1 drop-reply FPR", {"profile", "save", "FILE"}},
        {"fault-at 2 corrupt FPR", {"profile", "save", "FILE"}},
        {"fault-at 1 corrupt FNR", {"profile", "save", "FILE"}},
        {"fault-at 2 unplug FPR", {"profile", "save", "FILE"}},
        // Teach-in saves the device's profile first; the question's default
        // is to save it, and a failed save stops before any key press.
        {"fault-at 1 drop-reply FPR", {"teach", "--name", "Neu", "--backup", "FILE", "--timeout", "1"}},
        {"fault-at 3 corrupt FNR", {"teach", "--name", "Neu", "--backup", "FILE", "--timeout", "1"}},
    });
}

// The table goes back whole with one entry more or less, or into a file:
// a pin direction, inversion, count or entry lost or garbled in either of
// the two reads writes nothing.
TEST(CheckedReads, ActionTableIsReadTwiceBeforeItGoesBackOrIntoAFile) {
    expectNothingLost({
        {"fault-at 1 drop-reply SIR", {"power", "add", "C0FFEE", "--on"}},
        {"fault-at 2 corrupt SIR", {"power", "add", "C0FFEE", "--on"}},
        {"fault-at 1 drop-reply SVR", {"power", "add", "C0FFEE", "--on"}},
        {"fault-at 4 corrupt SAR", {"power", "add", "C0FFEE", "--on"}},
        {"fault-at 1 corrupt SCR", {"power", "remove", "1"}},
        {"fault-at 2 drop-reply SIR", {"power", "remove", "2"}},
        {"fault-at 1 drop-reply SVR", {"actions", "save", "FILE"}},
        {"fault-at 2 corrupt SVR", {"actions", "save", "FILE"}},
        {"fault-at 3 corrupt SAR", {"actions", "save", "FILE"}},
    });
}

// The table written is read back: an "OK" only says that a command came.
// A garbled read-back is a failure that says the device may hold a part.
TEST(CheckedReads, ActionTableWrittenIsReadBack) {
    SimProcess sim;
    TempDir dir;
    prepare(sim, dir);
    // Two reads before the write, the read-back third.
    ASSERT_EQ(sim.control("fault-at 3 corrupt SIR"), "ok");
    auto r = cli(sim, {"power", "add", "C0FFEE", "--on"});
    EXPECT_NE(r.exitCode, 0) << r.err;
    EXPECT_TRUE(struck(sim));
    EXPECT_NE(r.err.find(device::kPartialWrite), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("C0FFEE"), std::string::npos) << r.out;
}

// What a profile file or the device read does not carry keeps the device's
// values (an older file's repeat times): read twice, so a lost reply does
// not send 0xFF to the device.
TEST(CheckedReads, ProfileLoadReadsWhatItKeepsTwice) {
    std::string old = remote::profileFileBytes("Alt", someProtocol(), 33);
    old = std::string(remote::kProfileHeaderV10) + old.substr(remote::kProfileHeaderLength);
    old.resize(remote::kProfileBodyOffset + 40);  // the oldest body: no repeat times
    for (const char* fault : {"fault-at 1 drop-reply FPR", "fault-at 2 corrupt FPR"}) {
        SCOPED_TRACE(fault);
        SimProcess sim;
        TempDir dir;
        prepare(sim, dir);
        const std::string file = put(dir, "alt.rcc", old);
        const std::string before = stored(sim);
        ASSERT_EQ(sim.control(fault), "ok");
        auto r = cli(sim, {"profile", "load", file});
        EXPECT_NE(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(device::kReadsDiffer), std::string::npos) << r.err;
        EXPECT_EQ(stored(sim), before);
    }
}

// A protocol body of 0xFF bytes is what a device that did not answer reads
// as; no device stores it, so such a file is refused before anything is
// sent.
TEST(CheckedReads, ProfileFileWithABodyOfFFIsRefused) {
    std::string bytes = remote::profileFileBytes("Leer", someProtocol(), 33);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(remote::kProfileBodyOffset), bytes.end(), '\xFF');
    SimProcess sim;
    TempDir dir;
    prepare(sim, dir);
    const std::string before = stored(sim);
    const auto mark = history(sim).size();
    auto r = cli(sim, {"profile", "load", put(dir, "leer.rcc", bytes)});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("0xFF"), std::string::npos) << r.err;
    auto h = history(sim);
    std::vector<std::string> after(h.begin() + static_cast<std::ptrdiff_t>(mark), h.end());
    EXPECT_EQ(count(after, "FPS") + count(after, "FNS"), 0);
    EXPECT_EQ(stored(sim), before);
}

// Renaming is read back and compared: a lost or garbled read-back, or a
// device pulled before it took the name, is never shown as done.
TEST(CheckedReads, RenameIsReadBackAndCompared) {
    struct Case {
        const char* fault;
        int exitCode;
        const char* said;
    } cases[] = {
        {"fault-at 1 drop-reply FNR", 9, device::kNoAnswer},
        {"fault-at 1 corrupt FNR", 14, device::kNotTaken},
        {"fault-at 1 unplug FNS", 9, device::kNoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SimProcess sim;
        ASSERT_EQ(sim.control(c.fault), "ok");
        auto r = cli(sim, {"profile", "rename", "Wohnzimmer"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Name:"), std::string::npos) << r.out;
        EXPECT_TRUE(struck(sim));
    }
}

}  // namespace
