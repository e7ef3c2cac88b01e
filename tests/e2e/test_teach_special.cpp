// Teach-in end to end for the remotes that leave the main road: an NRC17
// remote whose first packet never changes, and a remote no definition knows.
#include <gtest/gtest.h>

#include <regex>

#include "DetectFixtures.h"
#include "TeachE2E.h"

using namespace rivo;
using namespace rivo::test;

namespace {

const char* kDetection = "Erkennung der Fernbedienung";
const char* kDetectionRaw = "Erkennung der Fernbedienung (RAW-Modus)";

int printedNumber(const std::string& out, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(label + ": (\\d+)"))) return -1;
    return std::stoi(m[1]);
}

TEST(TeachNrc17, SameStartPacketSwitchesToSecondPacketCapture) {
    std::string captures;
    // What the receiver sees of five presses before the second packet is asked for...
    addScript(captures, "NRC17", 0x12, "5d", 1, 0);
    // ...and from then on (armed with "AB").
    addScript(captures, "NRC17", 0x12, "30d", 1, 1, 11);
    TeachRun run = runTeach(captures, "Nokia", {"--yes"});
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    std::cout << "[ frames ] NRC17: detection " << run.frames[kDetection] << "\n";
    EXPECT_NE(run.cli.err.find("Entweder Sie drücken immer die gleiche Taste oder es handelt sich um einen NRC17-Code."),
              std::string::npos);
    EXPECT_TRUE(logHas(run, "Es wird immer der gleiche Code empfangen --> prüfe auf NRC17-Mode"));
    EXPECT_TRUE(logHas(run, "Wieder der gleiche Code empfangen --> aktiviere NRC17-Mode"));
    EXPECT_EQ(run.stored.Coding, 14);
    // The device skips the first packet of every press from now on.
    EXPECT_EQ(run.stored.NRC17, 1);
    EXPECT_EQ(run.storedName, "Nokia");
}

// Pulse-distance frames with timings no definition has.
std::string unknownRemote(int presses) {
    std::string captures;
    for (int k = 0; k < presses; ++k)
        addTicks(captures, pulseDistanceTicks(150, 75, 20, 20, 60, 0x5A00u | static_cast<unsigned>(k * 3), 16));
    return captures;
}

// Frames that never decode: four pulse and three space lengths; the
// middle pulse differs from press to press, so the RAW images do too.
std::string undecodableRemote(int presses) {
    std::string captures;
    for (int k = 0; k < presses; ++k) addTicks(captures, {10, 12, 30, 20, k % 2 ? 75 : 45, 28, 60, 35, 10});
    return captures;
}

TEST(TeachUnknown, UndecodableFramesGiveUpAfterSixAndStoreRaw) {
    // Give-up dialog: "RAW-Modus".
    TeachRun run = runTeach(undecodableRemote(20), "Unbekannt", {}, "3\n");
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    std::cout << "[ frames ] undecodable: detection " << run.frames[kDetection] << ", RAW "
              << run.frames[kDetectionRaw] << "\n";
    // Each undecodable frame is a failure: the question comes after the sixth.
    EXPECT_EQ(run.frames[kDetection], 6);
    EXPECT_EQ(run.frames[kDetectionRaw], 5);
    EXPECT_NE(run.cli.err.find("Es konnte kein konsistentes Signal empfangen werden"), std::string::npos);
    int undecoded = 0;
    for (const auto& l : run.log) undecoded += l == "!!!--- Das Protokoll konnte nicht dekodiert werden! ---!!!" ? 1 : 0;
    EXPECT_EQ(undecoded, 6);

    EXPECT_EQ(run.stored.Modulation, analysis::RAW);
    EXPECT_EQ(run.stored.NRC17, 0);
    EXPECT_EQ(run.stored.Mode, printedNumber(run.cli.out, "Bits am Anfang ignorieren"));
    EXPECT_EQ(run.stored.EPS, printedNumber(run.cli.out, "Fehler-Toleranz"));
    EXPECT_GT(run.stored.Bits, 0);
    EXPECT_EQ(run.storedName, "Unbekannt");
}

TEST(TeachUnknown, AbortInTheGiveUpDialogStoresNothing) {
    TeachRun run = runTeach(undecodableRemote(20), "Unbekannt", {}, "2\n");
    EXPECT_EQ(run.cli.exitCode, 1);
    EXPECT_EQ(run.frames[kDetection], 6);
    EXPECT_NE(run.cli.err.find("Anlernen abgebrochen."), std::string::npos);
    EXPECT_NE(run.storedName, "Unbekannt");
}

// A remote whose consistent frames no definition lists is learned with the
// lengths it sends.
TEST(TeachUnknown, UnlistedRemoteIsLearnedWithItsLengths) {
    // The first frame also passes as bit-serial; the second, of another
    // length, is pulse distance and starts detection afresh: seven frames.
    std::string captures = unknownRemote(7);
    for (int i = 0; i < 6; ++i)
        addTicks(captures, pulseDistanceTicks(150, 75, 20, 20, 60, 0x5A77u, 16));
    captures += unknownRemote(40);
    TeachRun run = runTeach(captures, "Unbekannt", {"--yes"});
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    EXPECT_EQ(run.frames[kDetection], 7);
    EXPECT_EQ(run.stored.Modulation, analysis::PDM);
    EXPECT_EQ(run.stored.Bits, 16);
    EXPECT_EQ(run.stored.Header, (analysis::TBit{150, 75}));
    EXPECT_EQ(run.stored.Zero, (analysis::TBit{20, 20}));
    EXPECT_EQ(run.stored.One.Space, 60);
    EXPECT_NE(run.stored.Coding, 0);
    EXPECT_NE(run.cli.out.find("Unbekannt (Pulsabstand)"), std::string::npos) << run.cli.out;
    // The keys differ in the seven bits sent first, the code's high byte.
    EXPECT_EQ(run.stored.Mask[0], 0x00);
    EXPECT_EQ(run.stored.Mask[1], 0xFE);
    EXPECT_EQ(run.storedName, "Unbekannt");
}

// A header mark longer than 255 ticks reaches the program as the byte 0xFF:
// a length like any other, so every press arrives whole and is learned.
TEST(TeachUnknown, HeaderMarkOf255TicksArrivesWhole) {
    std::vector<std::vector<std::uint8_t>> keys;
    for (unsigned k = 1; k <= 8; ++k) keys.push_back(bytes(pulseDistanceTicks(255, 100, 20, 20, 60, 0x5A00u | k * 5, 16)));
    const int detection = detectionFrames(keys);
    ASSERT_GT(detection, 0);
    // Keys in turn for detection, one key for the toggle bit, keys in turn
    // for the system mask.
    std::string captures;
    auto press = [&](std::size_t k) { addTicks(captures, std::vector<int>(keys[k].begin(), keys[k].end())); };
    for (int i = 0; i < detection; ++i) press(static_cast<std::size_t>(i) % keys.size());
    for (int i = 0; i < 6; ++i) press(1);
    for (std::size_t i = 0; i < 40; ++i) press(i % keys.size());
    const int presses = detection + 46;
    TeachRun run = runTeach(captures, "Langer Kopf", {"--yes"});
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    // Every press taken from the stand-in reached the analysis whole.
    int analysed = 0;
    for (const auto& [page, frames] : run.frames) analysed += frames;
    EXPECT_EQ(analysed + run.queuedAfter, presses) << run.cli.out;
    EXPECT_EQ(run.cli.out.find("Unvollständiges Signal"), std::string::npos) << run.cli.out;
    EXPECT_EQ(run.stored.Modulation, analysis::PDM);
    EXPECT_EQ(run.stored.Bits, 16);
    EXPECT_EQ(run.stored.Header, (analysis::TBit{255, 100}));
    EXPECT_EQ(run.storedName, "Langer Kopf");
}

TEST(TeachUnknown, RawFlagLearnsFromFiveFrames) {
    TeachRun run = runTeach(unknownRemote(10), "Roh", {"--raw", "--yes"});
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    EXPECT_EQ(run.frames.count(kDetection), 0u);
    EXPECT_EQ(run.frames[kDetectionRaw], 5);
    EXPECT_EQ(run.stored.Modulation, analysis::RAW);
    EXPECT_EQ(run.queuedAfter, 5);
}

}  // namespace
