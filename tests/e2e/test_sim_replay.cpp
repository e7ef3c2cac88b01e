// Key presses reach the program as raw captures (armed with "AA", counted
// with "AC", read with "AR") and as key codes while key-code capture is on.
#include <gtest/gtest.h>

#include <fstream>

#include "RawPort.h"
#include "SimProcess.h"

using namespace rivo::test;

// Key presses injected through the control socket wait until a capture is armed; before "AA" the
// count is 0.
TEST(SimReplay, CaptureIsServedOnlyAfterArming) {
    SimProcess sim;
    RawPort port(sim.link());
    // Values may be separated by commas or by spaces.
    ASSERT_EQ(sim.control("capture 10,20,30 40"), "ok");
    EXPECT_EQ(port.ask("AC", 1), bytes({0}));
    port.write("AA");
    // Arming takes the waiting press: its four lengths are counted and then read back.
    EXPECT_EQ(port.ask("AC", 1), bytes({4}));
    EXPECT_EQ(port.ask("AR", 4), bytes({10, 20, 30, 40}));
    // Re-arming without a new key press: nothing captured.
    port.write("AA");
    EXPECT_EQ(port.ask("AC", 1), bytes({0}));
    // A key pressed while armed shows up at the next poll.
    ASSERT_EQ(sim.control("capture 5,6"), "ok");
    // The capture stays armed after the empty re-arm, so this press is counted without another
    // "AA".
    EXPECT_EQ(port.ask("AC", 1), bytes({2}));
    EXPECT_EQ(port.ask("AR", 2), bytes({5, 6}));
}

TEST(SimReplay, CapturesFromFileInOrderWithCommentsAndRecordedLines) {
    TempDir dir;
    // A line starting with #, a blank line, a recorded JSON line whose "#" sits inside a string
    // and must not start a comment, and a trailing note after #.
    std::ofstream(dir.file("caps.txt")) << "# two presses\n"
                                         << "1, 2, 3\n"
                                         << "\n"
                                         << R"({"remote":"x#y","ticks":[7,8]})" << "\n"
                                         << "9 10 # trailing note\n";
    SimProcess sim({"--captures", dir.file("caps.txt")});
    RawPort port(sim.link());
    const std::string expected[] = {bytes({1, 2, 3}), bytes({7, 8}), bytes({9, 10})};
    // Each "AS" brings the next press from the file, in file order.
    for (const auto& e : expected) {
        port.write("AS");
        std::string count = port.ask("AC", 1);
        ASSERT_EQ(count, bytes({static_cast<int>(e.size())}));
        EXPECT_EQ(port.ask("AR", e.size()), e);
    }
    // After the file's three presses, "AB" finds nothing and the count stays 0.
    port.write("AB");
    EXPECT_EQ(port.ask("AC", 1), bytes({0}));
}

TEST(SimReplay, LongCaptureIsCutTo254Lengths) {
    SimProcess sim;
    std::string ticks;
    // These are 300 values from 1 to 200, so no length is zero.
    for (int i = 0; i < 300; ++i) ticks += (i ? "," : "") + std::to_string(i % 200 + 1);
    ASSERT_EQ(sim.control("capture " + ticks), "ok");
    RawPort port(sim.link());
    port.write("AA");
    EXPECT_EQ(port.ask("AC", 1), bytes({254}));
    // Asking for 300 bytes returns only the 254 that are there.
    EXPECT_EQ(port.ask("AR", 300).size(), 254u);
}

TEST(SimReplay, BadReplayFileStopsTheStartWithItsLine) {
    TempDir dir;
    // The second line holds "x", which is not a number, so the message must name caps.txt:2.
    std::ofstream(dir.file("caps.txt")) << "1,2\n3,x\n";
    FILE* p = popen(("timeout 60 " RIVO_SIM_PATH " --link " + dir.file("tty") + " --captures " +
                     dir.file("caps.txt") + " 2>&1")
                        .c_str(),
                    "r");
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(out.find("caps.txt:2"), std::string::npos) << out;
}

namespace {

// True once the stand-in's key-code capture is `on`: "G" and "LQJV" have no
// reply, their effect shows in the state.
bool keyCaptureBecomes(const SimProcess& sim, bool on) {
    const std::string wanted = std::string("\"key_capture\":") + (on ? "true" : "false");
    // Polls the control state until its JSON shows the wanted flag.
    return waitFor([&] { return sim.control("state").find(wanted) != std::string::npos; });
}

}  // namespace

TEST(SimReplay, KeyCodesFlowOnlyWhileCaptureIsOn) {
    SimProcess sim;
    RawPort port(sim.link());
    ASSERT_EQ(sim.control("keycode 0A1B2C3D4E5F"), "ok");
    // The queued code is not sent while capture is off; 150 ms of silence shows this.
    EXPECT_EQ(port.read(6, 150), "");
    port.write("GQJV");
    EXPECT_EQ(port.read(6), bytes({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    // The stop has no reply, so the test waits for the state to show capture off before queuing
    // the next code; otherwise that code could be sent before the stop is handled.
    port.write("LQJV");
    ASSERT_TRUE(keyCaptureBecomes(sim, false));
    ASSERT_EQ(sim.control("keycode FFFFFFFFFFFF"), "ok");
    // With capture off, the new code must not arrive within 400 ms.
    EXPECT_EQ(port.read(6, 400), "");
}

TEST(SimReplay, StartOfKeyCodeCaptureDependsOnFirmware) {
    TempDir dir;
    std::ofstream(dir.file("codes.txt")) << "# one press\n010203040506\n";
    struct Case {
        const char* firmware;
        const char* start;
        bool starts;
    };
    // Firmware 16 starts with "C" and 17 with "G"; 18 does not start with "G"; 33 starts with
    // "GQJV" but not with "C".
    const Case cases[] = {{"16", "C", true}, {"17", "G", true}, {"18", "G", false}, {"33", "GQJV", true},
                          {"33", "C", false}};
    for (const Case& c : cases) {
        SimProcess sim({"--firmware", c.firmware, "--codes", dir.file("codes.txt")});
        RawPort port(sim.link());
        port.write(c.start);
        // A start that fails is shown by 400 ms of silence.
        std::string got = port.read(6, c.starts ? kReplyGuardMs : 400);
        // The firmware and start text in the message tell which case failed.
        EXPECT_EQ(got, c.starts ? bytes({1, 2, 3, 4, 5, 6}) : "") << c.firmware << " " << c.start;
    }
}

TEST(SimReplay, StopCommandWorksOnFirmware16Too) {
    SimProcess sim({"--firmware", "16"});
    RawPort port(sim.link());
    port.write("C");
    // Firmware 16 starts capture with "C", yet it takes the same "LQJV" stop as later firmware.
    ASSERT_TRUE(keyCaptureBecomes(sim, true));
    port.write("LQJV");
    ASSERT_TRUE(keyCaptureBecomes(sim, false));
    ASSERT_EQ(sim.control("keycode 112233445566"), "ok");
    EXPECT_EQ(port.read(6, 400), "");
}

TEST(SimReplay, InputPinsAreReportedWhileReportingIsOn) {
    SimProcess sim;
    RawPort port(sim.link());
    ASSERT_EQ(sim.control("input 4"), "ok");
    // Pin 4 is not reported before "SPA" turns reporting on.
    EXPECT_EQ(port.read(1, 150), "");
    port.write("SPA");
    EXPECT_EQ(port.read(1), bytes({4}));
    // Reporting is turned off again with "SPD" before the test ends.
    port.write("SPD");
}
