// Faults injected through the control socket, and input the stand-in must
// survive: split commands and garbage.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <filesystem>
#include <random>

#include "RawPort.h"
#include "SimProcess.h"

using namespace rivo::test;

TEST(SimFaults, UnplugHangsUpTheOpenPortAndReplugBringsItBack) {
    SimProcess sim;
    RawPort port(sim.link());
    ASSERT_EQ(port.ask(bytes({0xFE}), 1), bytes({2}));
    ASSERT_EQ(sim.control("unplug"), "ok");
    pollfd p{port.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    EXPECT_TRUE(p.revents & POLLHUP);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.link())));
    EXPECT_EQ(sim.control("unplug").rfind("error", 0), 0u);

    ASSERT_EQ(sim.control("replug"), "ok");
    EXPECT_TRUE(std::filesystem::is_symlink(sim.link()));
    RawPort again(sim.link());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.ask(bytes({0xFE}), 1), bytes({2}));
}

TEST(SimFaults, ClosingThePortIsNoHangUpAndLeavesItOpenable) {
    SimProcess sim;
    {
        RawPort port(sim.link());
        // The program opens its port exclusively.
        ASSERT_EQ(ioctl(port.fd(), TIOCEXCL), 0);
        ASSERT_EQ(port.ask("VC", 1), bytes({2}));
    }
    // The stand-in clears the flag once it has seen the port closed. (The
    // tests run as root, whom the flag does not keep out, so it is read.)
    auto exclusiveFlag = [&] {
        RawPort probe(sim.link());
        int exclusive = -1;
        return probe.ok() && ioctl(probe.fd(), TIOCGEXCL, &exclusive) == 0 ? exclusive : -1;
    };
    EXPECT_TRUE(waitFor([&] { return exclusiveFlag() == 0; }));
    RawPort port(sim.link());
    ASSERT_TRUE(port.ok());
    EXPECT_EQ(port.ask("VC", 1), bytes({2}));
}

TEST(SimFaults, SilentDeviceAnswersNothingUntilSwitchedBack) {
    SimProcess sim;
    RawPort port(sim.link());
    ASSERT_EQ(sim.control("silent on"), "ok");
    EXPECT_EQ(port.ask(bytes({0xFE}), 1, 300), "");
    EXPECT_EQ(port.ask("TR", 6, 300), "");
    ASSERT_EQ(sim.control("silent off"), "ok");
    EXPECT_EQ(port.ask(bytes({0xFE}), 1), bytes({2}));
}

TEST(SimFaults, ForeignDeviceModes) {
    SimProcess sim;
    RawPort port(sim.link());
    ASSERT_EQ(sim.control("foreign on"), "ok");
    EXPECT_EQ(port.ask(bytes({0xFE}), 1), bytes({0}));
    EXPECT_EQ(port.ask("VC", 1), bytes({0}));
    ASSERT_EQ(sim.control("foreign ok"), "ok");
    EXPECT_EQ(port.ask(bytes({0xFE}), 1), bytes({2}));
    EXPECT_EQ(port.ask("R", 2), "NO");
    ASSERT_EQ(sim.control("foreign vc"), "ok");
    EXPECT_EQ(port.ask("R", 2), "OK");
    EXPECT_EQ(port.ask("VC", 1), bytes({0}));
    ASSERT_EQ(sim.control("foreign off"), "ok");
    EXPECT_EQ(port.ask("VC", 1), bytes({2}));
    EXPECT_EQ(sim.control("foreign maybe").rfind("error", 0), 0u);
}

TEST(SimFaults, DropOkLosesExactlyOneAcknowledgementButStoresTheBlock) {
    SimProcess sim;
    RawPort port(sim.link());
    std::string data(32, '\x42');
    ASSERT_EQ(sim.control("drop-ok"), "ok");
    EXPECT_EQ(port.ask(bytes({'E', 'C', 4}) + "QJV" + data, 2, 200), "");
    EXPECT_EQ(port.ask(bytes({'E', 'B', 4}), 32), data);
    EXPECT_EQ(port.ask(bytes({'E', 'C', 4}) + "QJV" + data, 2), "OK");
}

TEST(SimFaults, CorruptChangesOnlyTheNextReplyByte) {
    SimProcess sim;
    RawPort port(sim.link());
    ASSERT_EQ(sim.control("corrupt"), "ok");
    std::string reply = port.ask("VV", 2);
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_NE(reply[0], static_cast<char>(18));
    EXPECT_EQ(reply[1], static_cast<char>(33));
    EXPECT_EQ(port.ask("VV", 2), bytes({18, 33}));
}

TEST(SimFaults, CommandBytesSplitAcrossWritesAreJoined) {
    SimProcess sim;
    RawPort port(sim.link());
    std::string protocol(42, '\x07');
    // In pieces, split inside the letters, the token and the payload. (At
    // line speed the device takes every byte on its own anyway; the writes
    // follow each other at once, as a pause of this busy machine longer
    // than the device's 100 ms for an incomplete command would end it.)
    for (const auto& piece : std::vector<std::string>{"FP", "SQJ", "V" + protocol.substr(0, 20), protocol.substr(20)})
        port.write(piece);
    EXPECT_EQ(port.ask("FPR", 42), protocol);
    port.readAll(5);
    for (const auto& piece : std::vector<std::string>{"E", "B", bytes({1})}) port.write(piece);
    EXPECT_EQ(port.read(32).substr(0, 10), protocol.substr(32));
}

TEST(SimFaults, GarbageNeverStopsTheDevice) {
    // Full speed: 8000 bytes of junk would take eight seconds on the line and
    // still be arriving when the clean start-up sequence is sent.
    SimProcess sim({"--full-speed"});
    RawPort port(sim.link());
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        std::string junk;
        for (int i = 0; i < 200; ++i) junk += static_cast<char>(rng() & 0xFF);
        port.write(junk);
        pauseMs(2);
        port.readAll(1);
    }
    // Whatever the junk switched on, a clean start-up sequence recovers. On
    // a busy machine the stand-in may still be taking junk in when it
    // starts, so it is tried until the device answers.
    auto recovered = [&] {
        if (sim.control("normal") != "ok" || sim.control("silent off") != "ok") return false;
        port.readAll(50);
        port.write("LQJV");
        port.readAll(50);
        return port.ask(bytes({0xFE}), 1, 300) == bytes({2}) && port.ask("R", 2, 300) == "OK";
    };
    EXPECT_TRUE(waitFor(recovered));
    EXPECT_TRUE(sim.running());
    EXPECT_NE(sim.control("state").find("\"plugged\":true"), std::string::npos);
}

TEST(SimFaults, UnknownControlCommandIsAnError) {
    SimProcess sim;
    EXPECT_EQ(sim.control("explode").rfind("error", 0), 0u);
    EXPECT_EQ(sim.control("capture 1,2,999").rfind("error", 0), 0u);
    EXPECT_EQ(sim.control("keycode 12345").rfind("error", 0), 0u);
    EXPECT_EQ(sim.control("silent"), "error usage: silent on|off");
}
