// The update mode: entered by command or control, binary packets for flash
// program memory, and the way back to normal operation.
#include <gtest/gtest.h>

#include "RawPort.h"
#include "SimProcess.h"

using namespace rivo::test;

namespace {

std::string erase(int low, int high, int upper) { return bytes({0x03, 0x40, low, high, upper}); }

std::string write32(int low, int high, int upper, const std::string& data) {
    return bytes({0x02, 0x20, low, high, upper}) + data;
}

std::string readProgram(int n, int low, int high, int upper) { return bytes({0x06, n, low, high, upper}); }

std::string pattern(int seed) {
    std::string s;
    for (int i = 0; i < 32; ++i) s += static_cast<char>((seed + i * 3) & 0xFF);
    return s;
}

// The device restarts before it answers: a probe that reaches the stand-in
// together with the restarting command is cleared with it. So the probe
// goes once the stand-in's state shows the mode it restarted into.
std::string probeAfterRestart(const SimProcess& sim, RawPort& port, bool updateMode, std::size_t replyLength) {
    const std::string mode = std::string("\"update_mode\":") + (updateMode ? "true" : "false");
    if (!waitFor([&] { return sim.control("state").find(mode) != std::string::npos; })) return "(no restart)";
    return port.ask(bytes({0xFE}), replyLength);
}

}  // namespace

TEST(SimUpdate, GuardedCommandEntersUpdateModeAndProbeSaysSo) {
    SimProcess sim({"--edition", "2"});
    RawPort port(sim.link());
    port.write("EFQJV");
    EXPECT_EQ(probeAfterRestart(sim, port, true, 2), bytes({1, 2}));
    // Letters mean nothing to the bootloader, and the port setup's stop
    // command must not disturb it.
    EXPECT_EQ(port.ask("LQJVVC", 1, 100), "");
    EXPECT_EQ(port.ask(bytes({0xFE}), 2), bytes({1, 2}));
}

TEST(SimUpdate, Firmware16EntersWithBareCommand) {
    SimProcess sim({"--firmware", "16"});
    RawPort port(sim.link());
    port.write("EF");
    EXPECT_EQ(probeAfterRestart(sim, port, true, 2), bytes({1, 1}));
}

TEST(SimUpdate, EraseWriteReadAndStateKeptAcrossRestart) {
    SimProcess sim;
    ASSERT_EQ(sim.control("bootloader"), "ok");
    {
        RawPort port(sim.link());
        EXPECT_EQ(port.ask(erase(0x00, 0x08, 0), 1), "f");
        EXPECT_EQ(port.ask(erase(0x40, 0x08, 0), 1), "f");
        EXPECT_EQ(port.ask(write32(0x00, 0x08, 0, pattern(1)), 1), "f");
        EXPECT_EQ(port.ask(write32(0x20, 0x08, 0, pattern(2)), 1), "f");
        EXPECT_EQ(port.ask(readProgram(32, 0x00, 0x08, 0), 32), pattern(1));
        EXPECT_EQ(port.ask(readProgram(32, 0x20, 0x08, 0), 32), pattern(2));
        // Never written: erased flash.
        EXPECT_EQ(port.ask(readProgram(4, 0x40, 0x08, 0), 4), std::string(4, '\xFF'));
    }
    sim.restart();
    RawPort port(sim.link());
    EXPECT_EQ(port.ask(bytes({0xFE}), 2), bytes({1, 1}));
    EXPECT_EQ(port.ask(readProgram(32, 0x00, 0x08, 0), 32), pattern(1));
}

TEST(SimUpdate, WriteWithoutEraseOnlyClearsBits) {
    SimProcess sim;
    ASSERT_EQ(sim.control("bootloader"), "ok");
    RawPort port(sim.link());
    ASSERT_EQ(port.ask(write32(0, 0x10, 0, std::string(32, '\x0F')), 1), "f");
    ASSERT_EQ(port.ask(write32(0, 0x10, 0, std::string(32, '\x3C')), 1), "f");
    EXPECT_EQ(port.ask(readProgram(2, 0, 0x10, 0), 2), std::string(2, '\x0C'));
    ASSERT_EQ(port.ask(erase(0, 0x10, 0), 1), "f");
    ASSERT_EQ(port.ask(write32(0, 0x10, 0, std::string(32, '\x3C')), 1), "f");
    EXPECT_EQ(port.ask(readProgram(2, 0, 0x10, 0), 2), std::string(2, '\x3C'));
}

TEST(SimUpdate, HardwareVersionPacketAndVersionRead) {
    SimProcess sim;
    ASSERT_EQ(sim.control("bootloader"), "ok");
    RawPort port(sim.link());
    EXPECT_EQ(port.ask(bytes({0x06, 0x01, 0x01, 0x00, 0x20}), 1), bytes({18}));
    port.write(bytes({0x02, 0x08, 0x00, 0x00, 0x20, 0x02, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(port.read(1), "f");
    EXPECT_EQ(port.ask(bytes({0x06, 0x01, 0x01, 0x00, 0x20}), 1), bytes({16}));
}

TEST(SimUpdate, ConfigurationReadAndResetSequenceReturnToNormal) {
    SimProcess sim;
    RawPort port(sim.link());
    // The whole block, so that none of it is left on the line for the next read.
    std::string first = port.ask(bytes({'E', 'B', 0}), 32).substr(0, 10);
    ASSERT_EQ(first.size(), 10u);
    ASSERT_EQ(sim.control("bootloader"), "ok");
    EXPECT_EQ(port.ask(bytes({0x04, 0x0A, 0x00}), 10), first);
    // Leaving: four bytes answered by one, then the restart byte.
    EXPECT_EQ(port.ask(bytes({0x05, 0x01, 0xFE, 0x00}), 1), "f");
    port.write(bytes({0xFF}));
    EXPECT_EQ(probeAfterRestart(sim, port, false, 1), bytes({2}));
    EXPECT_EQ(port.ask("R", 2), "OK");
    EXPECT_EQ(sim.control("state").find("\"update_mode\":false") != std::string::npos, true);
}

TEST(SimUpdate, IncompletePacketIsDroppedAfterSilenceSoARetryWorks) {
    SimProcess sim;
    ASSERT_EQ(sim.control("bootloader"), "ok");
    RawPort port(sim.link());
    // Half a write packet, as when the link broke off mid-way.
    port.write(write32(0, 0x09, 0, pattern(5)).substr(0, 20));
    EXPECT_EQ(port.read(1, 200), "");
    EXPECT_EQ(port.ask(write32(0, 0x09, 0, pattern(5)), 1), "f");
    EXPECT_EQ(port.ask(readProgram(32, 0, 0x09, 0), 32), pattern(5));
}
