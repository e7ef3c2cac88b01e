// The stand-in answers the identification as a receiver of the given
// identity, keeps that identity in its state file and refuses a damaged one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "RawPort.h"
#include "SimProcess.h"

using namespace rivo::test;

// Each ask expects exactly the given reply length, so any extra byte would show up in the readAll
// below.
TEST(SimIdentity, DefaultDeviceAnswersProbeAndIdentity) {
    SimProcess sim;
    RawPort port(sim.link());
    ASSERT_TRUE(port.ok());
    EXPECT_EQ(port.ask(bytes({0xFE}), 1), bytes({2}));
    EXPECT_EQ(port.ask("R", 2), "OK");
    EXPECT_EQ(port.ask("VC", 1), bytes({2}));
    EXPECT_EQ(port.ask("VV", 2), bytes({18, 33}));
    EXPECT_EQ(port.ask("VH", 1), bytes({1}));
    // 0x0D is 13, the length of "Rivomatic USB", so the reply is that length byte followed by the
    // name, 14 bytes in all.
    EXPECT_EQ(port.ask("VN", 14), "\x0dRivomatic USB");
    // Nothing more than the announced bytes follows.
    EXPECT_EQ(port.readAll(50), "");
}

TEST(SimIdentity, GivenIdentityIsUsedAndNameSentAsWindows1252) {
    // Each flag replaces one default: hardware and firmware come back as the two "VV" bytes, and
    // edition 0 as the "VH" byte.
    SimProcess sim({"--hardware", "16", "--firmware", "17", "--edition", "0", "--name", "Küche"});
    RawPort port(sim.link());
    EXPECT_EQ(port.ask("VV", 2), bytes({16, 17}));
    EXPECT_EQ(port.ask("VH", 1), bytes({0}));
    // In Windows-1252 "ü" is the single byte 0xFC, so the five-character name gives a length byte
    // of 5 and six bytes in all.
    EXPECT_EQ(port.ask("VN", 6), bytes({5, 'K', 0xFC, 'c', 'h', 'e'}));
}

TEST(SimIdentity, BlankMemoryReadsAllFF) {
    SimProcess sim({"--blank"});
    RawPort port(sim.link());
    // With --blank, block 0 of the configuration memory reads as 32 bytes of 0xFF.
    EXPECT_EQ(port.ask(bytes({'E', 'B', 0}), 32), std::string(32, '\xFF'));
}

TEST(SimIdentity, FreshMemoryIsInitialisedLikeTheProgramDoes) {
    SimProcess sim;
    RawPort port(sim.link());
    std::string block1 = port.ask(bytes({'E', 'B', 1}), 32);
    ASSERT_EQ(block1.size(), 32u);
    // Block 1 covers addresses 32 to 63, so offset 10 is address 42; the text is padded with zero
    // bytes up to 16.
    EXPECT_EQ(block1.substr(10, 16), std::string("not configured\0\0", 16));
    std::string block7 = port.ask(bytes({'E', 'B', 7}), 32);
    ASSERT_EQ(block7.size(), 32u);
    // Block 7 starts at address 224 (7 times 32), so address 243 is offset 19 and address 250 is
    // offset 26.
    EXPECT_EQ(block7.substr(243 - 224, 2), bytes({2, 1}));
    // These four bytes are kept least significant first; the TCR reply below gives the same bytes
    // in reverse order.
    EXPECT_EQ(block7.substr(250 - 224, 4), bytes({0x54, 0xFA, 0xFF, 0xFF}));
    // The clock correction is that value, most significant byte first.
    EXPECT_EQ(port.ask("TCR", 4), bytes({0xFF, 0xFF, 0xFA, 0x54}));
}

TEST(SimIdentity, StoredIdentityWinsUnlessAFlagIsGivenAgain) {
    SimProcess sim({"--firmware", "32", "--blank"});
    {
        RawPort port(sim.link());
        ASSERT_EQ(port.ask("VV", 2), bytes({18, 32}));
    }
    sim.restart();
    {
        RawPort port(sim.link());
        // The firmware still reads 32 after the restart, taken from the stored identity.
        EXPECT_EQ(port.ask("VV", 2), bytes({18, 32}));
        // --blank of the first start does not erase what is stored.
        EXPECT_EQ(port.ask(bytes({'E', 'B', 0}), 32), std::string(32, '\xFF'));
    }
}

TEST(SimIdentity, ExplicitFlagOverridesStoredIdentity) {
    TempDir dir;
    std::string state = dir.file("state.json");
    // The same state file is used for two starts, with firmware 33 and then 16; the file ending up
    // with 16 shows that a flag given again replaces the stored value.
    for (const char* fw : {"33", "16"}) {
        std::string ready;
        // The expected announcement is "ready" followed by the link path.
        int pid = spawnUntilReady({RIVO_SIM_PATH, "--link", dir.file("tty"), "--state", state, "--firmware", fw}, ready);
        EXPECT_EQ(ready, "ready " + dir.file("tty"));
        // The stop must end with exit status 0; the firmware value in the failure message tells
        // which run broke.
        int status = endChild(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fw;
    }
    std::ifstream in(state);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search is for the exact text, with no spaces around the colon.
    EXPECT_NE(text.find("\"firmware\":16"), std::string::npos) << text;
}

namespace {

// Runs the stand-in on a given state file; returns exit status and stderr.
std::pair<int, std::string> runOnState(const TempDir& dir, const std::string& content) {
    std::string state = dir.file("state.json");
    std::ofstream(state) << content;
    std::string cmd = "timeout 60 " RIVO_SIM_PATH " --link " + dir.file("tty") + " --state " + state + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    // A failed popen and a child that did not exit normally both give status -1.
    int status = p ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace

TEST(SimIdentity, DamagedStateFileIsReportedNotUsed) {
    // Text that is not JSON, a top-level array, a format field alone, and the unknown format 99.
    const std::string cases[] = {
        "{not json",
        "[]",
        R"({"format":1})",
        R"({"format":99,"hardware":18})",
    };
    for (const auto& content : cases) {
        TempDir dir;
        auto [status, out] = runOnState(dir, content);
        EXPECT_EQ(status, 1) << content;
        EXPECT_NE(out.find("is damaged"), std::string::npos) << out;
        // A refused state file means the link is never made.
        EXPECT_FALSE(std::filesystem::exists(dir.file("tty"))) << content;
    }
}

TEST(SimIdentity, StopRemovesLinkAndSocketAndKeepsState) {
    SimProcess sim;
    ASSERT_TRUE(std::filesystem::is_symlink(sim.link()));
    ASSERT_TRUE(std::filesystem::exists(sim.controlSocket()));
    int status = sim.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // symlink_status does not follow the link, so this checks that the link itself is gone, not
    // only its target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.link())));
    EXPECT_FALSE(std::filesystem::exists(sim.controlSocket()));
    // The state file stays in place for the next start.
    EXPECT_TRUE(std::filesystem::exists(sim.stateFile()));
}

TEST(SimIdentity, StaleLinkIsReplacedButARealFileIsNot) {
    TempDir dir;
    std::filesystem::create_symlink("/nonexistent/pts", dir.file("tty"));
    std::string ready;
    int pid = spawnUntilReady({RIVO_SIM_PATH, "--link", dir.file("tty")}, ready);
    std::error_code ec;
    // The link is read before endChild because stopping removes it; the error_code overload gives
    // an empty path on failure instead of throwing, and the check below then fails.
    std::string target = std::filesystem::read_symlink(dir.file("tty"), ec).string();
    endChild(pid);
    EXPECT_EQ(ready, "ready " + dir.file("tty"));
    EXPECT_EQ(target.rfind("/dev/pts/", 0), 0u) << target;

    // A regular file at the link path must be refused with exit 1 and left untouched.
    std::ofstream(dir.file("file")) << "keep";
    auto [status, out] = [&] {
        FILE* q = popen(("timeout 60 " RIVO_SIM_PATH " --link " + dir.file("file") + " 2>&1").c_str(), "r");
        std::string o;
        char buf[256];
        while (fgets(buf, sizeof buf, q)) o += buf;
        int st = pclose(q);
        return std::pair{WEXITSTATUS(st), o};
    }();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("not a link"), std::string::npos) << out;
    std::ifstream in(dir.file("file"));
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}
