// In wire-speed mode each byte takes as long as on a 9600-baud line, in both
// directions, so timings measured against the stand-in are honest.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RawPort.h"
#include "SimProcess.h"

using namespace rivo::test;

TEST(SimWireSpeed, BlockReadTakesItsBytesTime) {
    SimProcess sim({"--wire-speed"});
    RawPort port(sim.link());
    port.readAll(20);
    auto start = std::chrono::steady_clock::now();
    port.write(bytes({'E', 'B', 0}));
    std::string reply = port.read(32);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(reply.size(), 32u);
    // 3 bytes in and 32 out at 1.0417 ms each.
    EXPECT_GE(took, std::chrono::microseconds(35 * 1041 - 1000));
}

TEST(SimWireSpeed, RepliesStayCorrectAndInOrder) {
    SimProcess sim({"--wire-speed"});
    RawPort port(sim.link());
    port.write("VVVHVC");
    EXPECT_EQ(port.read(4), bytes({18, 33, 1, 2}));
}

namespace {

// CPU time (clock ticks) used so far by the process started with this link.
long cpuTicksOf(const std::string& link) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream cmd(entry.path() / "cmdline");
        std::string args((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
        if (args.find("rivomatic-sim") == std::string::npos || args.find(link) == std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return utime + stime;
    }
    return -1;
}

}  // namespace

TEST(SimWireSpeed, WaitingForKeyPressesDoesNotSpin) {
    for (bool wire : {false, true}) {
        // Full speed for the plain round: both ways of pacing must sleep.
        SimProcess sim(wire ? std::vector<std::string>{"--wire-speed"} : std::vector<std::string>{"--full-speed"});
        RawPort port(sim.link());
        ASSERT_EQ(sim.control("keycode 010203040506"), "ok");
        port.write("GQJV");
        ASSERT_EQ(port.read(6).size(), 6u);
        port.write("SPA");
        port.write("AA");
        pauseMs(50);
        long before = cpuTicksOf(sim.link());
        ASSERT_GE(before, 0);
        pauseMs(1000);
        long used = cpuTicksOf(sim.link()) - before;
        // A waiting device sleeps in poll(2); a spinning one burns ~100 ticks.
        EXPECT_LT(used, 20) << (wire ? "wire speed" : "plain");
    }
}

namespace {

// Milliseconds from sending "VC" to its one-byte reply.
double replyMs(RawPort& port) {
    auto start = std::chrono::steady_clock::now();
    port.write("VC");
    if (port.read(1).size() != 1) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(SimWireSpeed, ProcessingTimeHoldsBackEachReply) {
    SimProcess sim({"--reply-delay-ms", "30", "--reply-jitter-ms", "0"});
    RawPort port(sim.link());
    for (int i = 0; i < 3; ++i) EXPECT_GE(replyMs(port), 30.0 + 3 * 1.04);
}

// The random part spreads the replies over the whole 10 ms of a read call.
TEST(SimWireSpeed, JitterSpreadsTheReplies) {
    SimProcess sim({"--reply-delay-ms", "0", "--reply-jitter-ms", "10", "--seed", "4"});
    RawPort port(sim.link());
    double lo = 1e9, hi = 0;
    for (int i = 0; i < 20; ++i) {
        double ms = replyMs(port);
        ASSERT_GT(ms, 0);
        lo = std::min(lo, ms);
        hi = std::max(hi, ms);
    }
    EXPECT_GE(hi - lo, 5.0);
}

TEST(SimWireSpeed, FullSpeedOverridesTheDelays) {
    SimProcess sim({"--reply-delay-ms", "200", "--reply-jitter-ms", "0", "--full-speed"});
    RawPort port(sim.link());
    // Twenty round trips: a millisecond or so each at full speed (say 20 ms
    // each on a busy machine); with the processing time in force they would
    // take 20 x 200 ms, which the hang guard catches.
    double ms = timedMs([&] {
        for (int i = 0; i < 20; ++i) ASSERT_GT(replyMs(port), 0);
    });
    EXPECT_NO_HANG(ms, 20 * 20);
}
