// In wire-speed mode each byte takes as long as on a 9600-baud line, in both
// directions, so timings measured against the stand-in are honest.
#include <gtest/gtest.h>

#include <chrono>

#include "RawPort.h"
#include "SimProcess.h"

using namespace rivo::test;

TEST(SimWireSpeed, BlockReadTakesItsBytesTime) {
    SimProcess sim({"--wire-speed"});
    RawPort port(sim.link());
    port.readAll(20);
    auto start = std::chrono::steady_clock::now();
    port.write(bytes({'E', 'B', 0}));
    std::string reply = port.read(32, 500);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(reply.size(), 32u);
    // 3 bytes in and 32 out at 1.0417 ms each.
    EXPECT_GE(took, std::chrono::microseconds(35 * 1041 - 1000));
}

TEST(SimWireSpeed, RepliesStayCorrectAndInOrder) {
    SimProcess sim({"--wire-speed"});
    RawPort port(sim.link());
    port.write("VVVHVC");
    EXPECT_EQ(port.read(4, 500), bytes({18, 33, 1, 2}));
}
