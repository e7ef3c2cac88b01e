// The stand-in's synthesized remote (--protocol): a key press reaches the
// program through the usual capture commands, as the synthesizer built it.
#include <gtest/gtest.h>

#include "KeyPressScript.h"
#include "RawPort.h"
#include "SimProcess.h"
#include "Synth.h"

using namespace rivo::test;

namespace {

// Arms a capture and polls until a press arrived (the stand-in lets a
// synthesized key be pressed some time after arming).
std::string captureOnce(RawPort& port, const std::string& arm = "AA") {
    port.write(arm);
    for (int poll = 0; poll < 20; ++poll) {
        std::string count = port.ask("AC", 1);
        if (count.size() == 1 && count[0] != 0)
            return port.ask("AR", static_cast<unsigned char>(count[0]));
        pauseMs(100);
    }
    return {};
}

std::string asBytes(const std::vector<std::uint8_t>& ticks) { return std::string(ticks.begin(), ticks.end()); }

}  // namespace

TEST(SimSynth, ScriptedPressesArriveAsSynthesized) {
    SimProcess sim({"--protocol", "SIRC", "--address", "1", "--script", "1d,2s", "--seed", "5", "--jitter", "1"});
    RawPort port(sim.link());
    ASSERT_TRUE(port.ok());

    auto presses = rivo::sim::scriptKeyPresses("SIRC", 1, *rivo::sim::parseScript("1d,2s"));
    rivo::sim::FrameSynthesizer reference(5, {1});
    for (const auto& p : *presses) EXPECT_EQ(captureOnce(port), asBytes(reference.capture(p)->ticks));
}

TEST(SimSynth, UnknownProtocolStopsTheStart) {
    FILE* p = popen("timeout 60 " RIVO_SIM_PATH " --link /nonexistent-dir/tty --protocol Morse 2>&1", "r");
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(out.find("Morse"), std::string::npos) << out;
    EXPECT_NE(out.find("NEC"), std::string::npos) << "the known protocols are listed: " << out;
}

// "AB" arms for an NRC17 remote: the receiver skips the start packet that is
// the same for every key and delivers the key's own packet; "AA" still
// delivers the first packet.
TEST(SimSynth, ArmingWithABDeliversTheSecondPacket) {
    SimProcess sim({"--protocol", "NRC17", "--address", "3", "--script", "3d", "--seed", "9", "--jitter", "0"});
    RawPort port(sim.link());
    ASSERT_TRUE(port.ok());

    auto presses = rivo::sim::scriptKeyPresses("NRC17", 3, *rivo::sim::parseScript("3d"));
    ASSERT_EQ(presses->size(), 3u);
    rivo::sim::FrameSynthesizer reference(9);
    rivo::sim::CaptureOptions first{0, rivo::sim::JitterShape::Stepped, 0};
    rivo::sim::CaptureOptions second{0, rivo::sim::JitterShape::Stepped, 1};
    std::string startPacket = asBytes(reference.capture((*presses)[0], first)->ticks);
    EXPECT_EQ(captureOnce(port, "AA"), startPacket);
    std::string keyPacket = asBytes(reference.capture((*presses)[1], second)->ticks);
    EXPECT_NE(keyPacket, startPacket);
    EXPECT_EQ(captureOnce(port, "AB"), keyPacket);
    EXPECT_EQ(captureOnce(port, "AA"), asBytes(reference.capture((*presses)[2], first)->ticks));
}
