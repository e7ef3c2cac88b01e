// Configuration memory, profile, settings and clock of the stand-in: what is
// written comes back, also after a restart, and commands framed for another
// firmware version are ignored as the device ignores them.
#include <gtest/gtest.h>

#include <ctime>

#include "RawPort.h"
#include "SimProcess.h"

using namespace rivo::test;

namespace {

std::string block(int seed) {
    std::string b;
    for (int i = 0; i < 32; ++i) b += static_cast<char>((seed * 37 + i * 11) & 0xFF);
    return b;
}

std::string writeBlock(int n, const std::string& data, bool guarded) {
    return bytes({'E', 'C', n}) + (guarded ? "QJV" : "") + data;
}

}  // namespace

TEST(SimMemory, WrittenBlocksAreAcknowledgedAndSurviveARestart) {
    SimProcess sim;
    {
        RawPort port(sim.link());
        for (int b = 0; b < 8; ++b) ASSERT_EQ(port.ask(writeBlock(b, block(b), true), 2), "OK") << b;
        for (int b = 0; b < 8; ++b) EXPECT_EQ(port.ask(bytes({'E', 'B', b}), 32), block(b)) << b;
    }
    std::string before = sim.control("eeprom");
    ASSERT_EQ(before.size(), 512u);
    sim.restart();
    EXPECT_EQ(sim.control("eeprom"), before);
    RawPort port(sim.link());
    for (int b = 0; b < 8; ++b) EXPECT_EQ(port.ask(bytes({'E', 'B', b}), 32), block(b)) << b;
}

TEST(SimMemory, BlockNumberBeyondTheMemoryIsNotAnswered) {
    SimProcess sim;
    RawPort port(sim.link());
    std::string before = sim.control("eeprom");
    EXPECT_EQ(port.ask(writeBlock(8, block(1), true), 2, 100), "");
    EXPECT_EQ(port.ask(bytes({'E', 'B', 8}), 32, 100), "");
    EXPECT_EQ(sim.control("eeprom"), before);
    // And the device is still in step afterwards.
    EXPECT_EQ(port.ask("VC", 1), bytes({2}));
}

TEST(SimMemory, ProfileLivesInTheConfigurationMemory) {
    SimProcess sim;
    RawPort port(sim.link());
    std::string protocol;
    for (int i = 0; i < 42; ++i) protocol += static_cast<char>(i + 1);
    ASSERT_TRUE(writeCarriedOut(port, sim, "FPSQJV" + protocol, "FPS"));
    ASSERT_TRUE(writeCarriedOut(port, sim, "FNSQJVWohnzimmer", "FNS"));
    EXPECT_EQ(port.ask("FPR", 42), protocol);
    EXPECT_EQ(port.ask("FNR", 16), std::string("Wohnzimmer\0\0\0\0\0\0", 16));
    // Block 1 holds protocol bytes 32 to 41 and then the name.
    std::string b1 = port.ask(bytes({'E', 'B', 1}), 32);
    EXPECT_EQ(b1.substr(0, 10), protocol.substr(32));
    EXPECT_EQ(b1.substr(10, 10), "Wohnzimmer");
}

TEST(SimMemory, ShorterNameClearsTheRestAndLongNameIsCut) {
    SimProcess sim;
    RawPort port(sim.link());
    // The name ends after 16 bytes; the rest starts no command and is dropped.
    ASSERT_TRUE(writeCarriedOut(port, sim, "FNSQJVABCDEFGHIJKLMNOPwxyz", "FNS"));
    EXPECT_EQ(port.ask("FNR", 16), "ABCDEFGHIJKLMNOP");
    ASSERT_TRUE(writeCarriedOut(port, sim, "FNSQJVxy", "FNS"));
    EXPECT_EQ(port.ask("FNR", 16), std::string("xy\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    ASSERT_TRUE(writeCarriedOut(port, sim, "FNSQJV", "FNS"));
    EXPECT_EQ(port.ask("FNR", 16), std::string(16, '\0'));
}

struct GuardCase {
    int firmware;
    const char* setting;  // "ES1" or "ES1QJV"
    bool accepted;
};

class SimGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(SimGuard, OtherSettingsWriteObeysTheGuardRule) {
    const GuardCase& c = GetParam();
    SimProcess sim({"--firmware", std::to_string(c.firmware)});
    RawPort port(sim.link());
    ASSERT_EQ(port.ask("ER1", 1), bytes({0}));
    port.write(std::string(c.setting) + "\x05");
    // Carried out, or ignored with the rest of its transmission: either way
    // the device listens again once the line has been quiet.
    ASSERT_TRUE(listensAgain(port));
    EXPECT_EQ(port.ask("ER1", 1), bytes({c.accepted ? 5 : 0}));
    // Whatever happened, the next command is understood.
    EXPECT_EQ(port.ask("VC", 1), bytes({2}));
}

INSTANTIATE_TEST_SUITE_P(Firmware, SimGuard,
                         ::testing::Values(GuardCase{16, "ES1", true}, GuardCase{16, "ES1QJV", false},
                                           GuardCase{17, "ES1", false}, GuardCase{17, "ES1QJV", true},
                                           GuardCase{33, "ES1", false}, GuardCase{33, "ES1QJV", true}));

TEST(SimMemory, BareBlockWriteOnFirmware16AndGuardedOnLater) {
    SimProcess old({"--firmware", "16"});
    RawPort port(old.link());
    EXPECT_EQ(port.ask(writeBlock(2, block(9), false), 2), "OK");
    EXPECT_EQ(port.ask(bytes({'E', 'B', 2}), 32), block(9));
    EXPECT_EQ(port.ask(writeBlock(3, block(4), true), 2, 100), "");

    SimProcess later({"--firmware", "32"});
    RawPort port2(later.link());
    EXPECT_EQ(port2.ask(writeBlock(2, block(9), false), 2, 100), "");
    EXPECT_EQ(port2.ask(writeBlock(2, block(9), true), 2), "OK");
}

TEST(SimMemory, ClockFollowsTheSetTimeAndCountsSecondsSinceSet) {
    SimProcess sim;
    RawPort port(sim.link());
    auto beforeSet = std::chrono::steady_clock::now();
    ASSERT_TRUE(writeCarriedOut(port, sim, "TSQJV2603050708091", "TS"));
    std::string clock = port.ask("TR", 6);
    std::string since = port.ask("TCL", 4);
    // The clock has run on from 07:08:09 for as long as the test took since.
    const int passed = secondsAtMostSince(beforeSet);
    ASSERT_EQ(clock.size(), 6u);
    EXPECT_EQ(clock.substr(0, 3), bytes({26, 3, 5}));
    const int set = 7 * 3600 + 8 * 60 + 9;
    const int shown = clock[3] * 3600 + clock[4] * 60 + clock[5];
    EXPECT_GE(shown, set);
    EXPECT_LE(shown, set + passed);
    ASSERT_EQ(since.size(), 4u);
    EXPECT_EQ(since.substr(0, 3), bytes({0, 0, 0}));
    EXPECT_LE(static_cast<unsigned char>(since[3]), passed);
}

TEST(SimMemory, CorrectionDaylightAndWakeupAreStored) {
    SimProcess sim;
    RawPort port(sim.link());
    // As the clock window sends them: correction, clock, daylight switch.
    port.write("TCSQJV-12");
    port.write("TSQJV2603050708090");
    ASSERT_TRUE(writeCarriedOut(port, sim, "TDSQJV1", "TDS"));
    EXPECT_EQ(port.ask("TCR", 4), bytes({0xFF, 0xFF, 0xFF, 0xF4}));
    EXPECT_EQ(port.ask("TDR", 1), bytes({1}));
    ASSERT_TRUE(writeCarriedOut(port, sim, "WSQJV2612241830", "WS"));
    EXPECT_EQ(port.ask("WR", 5), bytes({26, 12, 24, 18, 30}));
    sim.restart();
    RawPort again(sim.link());
    EXPECT_EQ(again.ask("TCR", 4), bytes({0xFF, 0xFF, 0xFF, 0xF4}));
    EXPECT_EQ(again.ask("WR", 5), bytes({26, 12, 24, 18, 30}));
    ASSERT_TRUE(writeCarriedOut(again, sim, "WSQJV0000000000", "WS"));
    EXPECT_EQ(again.ask("WR", 5), bytes({0, 0, 0, 0, 0}));
}

TEST(SimMemory, HardwareVersionWriteChangesIdentity) {
    SimProcess sim({"--firmware", "17"});
    RawPort port(sim.link());
    ASSERT_TRUE(writeCarriedOut(port, sim, std::string("EHQJV") + bytes({0x02, 0x10}), "EH"));
    EXPECT_EQ(port.ask("VV", 2), bytes({16, 17}));
}

TEST(SimMemory, ActionTableEntriesAndPinsRoundTrip) {
    SimProcess sim;
    RawPort port(sim.link());
    EXPECT_EQ(port.ask(std::string("SISQJV") + bytes({0x0F, 0}), 2), "OK");
    EXPECT_EQ(port.ask(std::string("SVSQJV") + bytes({0x30, 0}), 2), "OK");
    EXPECT_EQ(port.ask(std::string("SCSQJV") + bytes({3, 0}), 2), "OK");
    // On/off entry, code length 3: M = 3<<5 | 7.
    std::string onOff = bytes({0x67, 0x80, 0x11, 0x22, 0x33});
    // Output action with both delays, code length 2.
    std::string output = bytes({0x22, 0xFA, 5, 0x81, 0xAA, 0xBB});
    // Input event on pin 2, code length 6.
    std::string input = bytes({0x2E, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(port.ask(std::string("SASQJV") + bytes({0}) + onOff, 2), "OK");
    EXPECT_EQ(port.ask(std::string("SASQJV") + bytes({1}) + output, 2), "OK");
    EXPECT_EQ(port.ask(std::string("SASQJV") + bytes({2}) + input, 2), "OK");
    EXPECT_EQ(port.ask("SIR", 1), bytes({0x0F}));
    EXPECT_EQ(port.ask("SVR", 1), bytes({0x30}));
    EXPECT_EQ(port.ask("SCR", 1), bytes({3}));
    EXPECT_EQ(port.ask(bytes({'S', 'A', 'R', 0}), 10), onOff);
    EXPECT_EQ(port.ask(bytes({'S', 'A', 'R', 1}), 10), output);
    EXPECT_EQ(port.ask(bytes({'S', 'A', 'R', 2}), 10), input);
    // A smaller count drops the entries past it.
    EXPECT_EQ(port.ask(std::string("SCSQJV") + bytes({1, 0}), 2), "OK");
    EXPECT_EQ(port.ask(bytes({'S', 'A', 'R', 1}), 10, 100), "");
}

TEST(SimMemory, EntryWithImpossibleCodeLengthIsNotAcknowledged) {
    SimProcess sim;
    RawPort port(sim.link());
    ASSERT_EQ(port.ask(std::string("SCSQJV") + bytes({1, 0}), 2), "OK");
    // Output action claiming a one-byte code.
    EXPECT_EQ(port.ask(std::string("SASQJV") + bytes({0, 0x01, 0x80, 0x42}), 2, 100), "");
    EXPECT_EQ(port.ask(bytes({'S', 'A', 'R', 0}), 10, 100), "");
}
