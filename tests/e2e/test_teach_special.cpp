// Teach-in end to end for the remotes that leave the main road: an NRC17
// remote whose first packet never changes, and a remote no definition knows.
#include <gtest/gtest.h>

#include <regex>

#include "IrFrames.h"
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
        addTicks(captures, rivo::testing::pdmFrame(150, 75, 20, 20, 60,
                                                   rivo::testing::lsbFirst(0x5A00u | static_cast<unsigned>(k * 3), 16)));
    return captures;
}

TEST(TeachUnknown, GivesUpAfterTwentyFramesAndStoresRaw) {
    // Give-up dialog: "RAW-Modus".
    TeachRun run = runTeach(unknownRemote(40), "Unbekannt", {}, "3\n");
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    std::cout << "[ frames ] unknown: detection " << run.frames[kDetection] << ", RAW " << run.frames[kDetectionRaw]
              << "\n";
    EXPECT_EQ(run.frames[kDetection], 20);
    EXPECT_EQ(run.frames[kDetectionRaw], 5);
    EXPECT_NE(run.cli.err.find("Es konnte kein konsistentes Signal empfangen werden"), std::string::npos);
    // Every frame without a definition counts as a first one.
    int firsts = 0;
    for (const auto& l : run.log) firsts += l == "erster Code, warte auf weitere..." ? 1 : 0;
    EXPECT_EQ(firsts, 20);

    EXPECT_EQ(run.stored.Modulation, analysis::RAW);
    EXPECT_EQ(run.stored.NRC17, 0);
    EXPECT_EQ(run.stored.Mode, printedNumber(run.cli.out, "Bits am Anfang ignorieren"));
    EXPECT_EQ(run.stored.EPS, printedNumber(run.cli.out, "Fehler-Toleranz"));
    EXPECT_GT(run.stored.Bits, 0);
    EXPECT_EQ(run.storedName, "Unbekannt");
}

TEST(TeachUnknown, AbortInTheGiveUpDialogStoresNothing) {
    TeachRun run = runTeach(unknownRemote(30), "Unbekannt", {}, "2\n");
    EXPECT_EQ(run.cli.exitCode, 1);
    EXPECT_EQ(run.frames[kDetection], 20);
    EXPECT_NE(run.cli.err.find("Anlernen abgebrochen."), std::string::npos);
    EXPECT_NE(run.storedName, "Unbekannt");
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
