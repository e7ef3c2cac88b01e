// Teach-in end to end with real captures of the development corpus: one
// remote for each reason teach-in used to fail on real remotes, through the
// stand-in and `rivomatic-cli teach`, to the protocol the stand-in stores.
// The keys are pressed as a person would: each key in turn during protocol
// detection, one key again and again for the toggle bit, the keys in turn
// for the system mask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TeachE2E.h"
#include "analysis/CodingMatch.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"

using namespace rivo;
using namespace rivo::test;
namespace fs = std::filesystem;

namespace {

const char* kDetection = "Erkennung der Fernbedienung";
const char* kToggle = "Erkennung des Toggle-Bits";
const char* kMask = "Erkennung der System-Maske";

fs::path corpusDir() {
    if (const char* env = std::getenv("RIVO_CORPUS_DIR"); env && *env) return env;
    return RIVO_CORPUS_DIR;
}

using Press = std::vector<std::uint8_t>;

// The presses of a remote, one per key, in file order.
std::vector<Press> pressesOf(const fs::path& file) {
    std::vector<Press> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["ticks"].get<Press>());
    return out;
}

void add(std::string& captures, const Press& p) { addTicks(captures, std::vector<int>(p.begin(), p.end())); }

struct Cause {
    const char* why;
    const char* file;
    std::uint8_t modulation;
    const char* protocol;  // name of the definition taken
    int bits;
};

void PrintTo(const Cause& c, std::ostream* os) { *os << c.file; }

class TeachRealRemote : public ::testing::TestWithParam<Cause> {};

TEST_P(TeachRealRemote, IsLearnedThroughTheStandIn) {
    const Cause c = GetParam();
    const fs::path file = corpusDir() / c.file;
    if (!fs::exists(file)) GTEST_SKIP() << "no corpus at " << corpusDir() << " (set RIVO_CORPUS_DIR)";
    const auto keys = pressesOf(file);
    ASSERT_GE(keys.size(), 3u);
    const int detection = detectionFrames(keys);
    ASSERT_GT(detection, 0) << c.why << ": the analysis does not learn " << c.file;

    std::string captures;
    for (int i = 0; i < detection; ++i) add(captures, keys[static_cast<std::size_t>(i) % keys.size()]);
    for (int i = 0; i < 6; ++i) add(captures, keys[1]);
    for (int i = 0; i < 40; ++i) add(captures, keys[static_cast<std::size_t>(i) % keys.size()]);

    TeachRun run = runTeach(captures, "Echt", {"--yes"});
    ASSERT_EQ(run.cli.exitCode, 0) << c.why << "\n" << run.cli.out << run.cli.err;
    std::cout << "[ frames ] " << c.file << ": detection " << run.frames[kDetection] << ", toggle "
              << run.frames[kToggle] << ", mask " << run.frames[kMask] << "\n";
    EXPECT_EQ(run.frames[kDetection], detection) << c.why;
    EXPECT_EQ(run.stored.Modulation, c.modulation) << c.why;
    EXPECT_EQ(run.stored.Bits, c.bits) << c.why;
    analysis::AnalysisState defs;
    ASSERT_TRUE(analysis::readProtocolDefinitions(defs, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
    EXPECT_EQ(analysis::codingName(defs, run.stored.Coding), c.protocol) << c.why;
    EXPECT_EQ(run.storedName, "Echt");
    // The same key each time: a code that never changes has no toggle bit.
    EXPECT_EQ(run.stored.ToggleBit, 0) << c.why;
    // The keys differ in the mask's bits; the system code keeps none of them.
    EXPECT_NE(run.stored.Mask, analysis::T6ByteArray{}) << c.why;
    for (int b = 0; b < 6; ++b) EXPECT_EQ(run.stored.System[b] & run.stored.Mask[b], 0) << b;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, TeachRealRemote,
    ::testing::Values(
        Cause{"frames that no definition lists agree", "Projectors/NEC/NEC_RU_M124.jsonl", analysis::PDM,
              "Unbekannt (Pulsabstand)", 16},
        Cause{"a capture holds a frame and its repetition", "Vacuum_Cleaners/iLife/iLife_V3_V5_V8_X5.jsonl",
              analysis::PDM, "Unbekannt (Pulsabstand)", 8},
        Cause{"a stretched length opened a cluster of its own", "Miscellaneous/OREI HDMI Switcher/OREI HD-401MV.jsonl",
              analysis::SERIAL, "NEC", 49},
        Cause{"pulse width with a constant bit period", "Toys/Brio/BRIO_WORLD_IR102_Train_ChA.jsonl", analysis::PWM,
              "Unbekannt (Pulsbreite)", 8},
        Cause{"a 48-bit frame is no bit-serial NEC frame", "Fans/Domo/DOMO_DO8149.jsonl", analysis::SERIAL,
              "Unbekannt (Bit-Seriell)", 73}),
    [](const auto& info) {
        std::string n = fs::path(info.param.file).stem().string();
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// RC5 without the standard settings: the toggle phase finds the toggle bit
// at bit 12 of the code, where the definition has it.
TEST(TeachRc5, DeclinedTemplateFindsToggleBit12) {
    std::string captures;
    addScript(captures, "RC5", 5, "6d,6s,40d");
    // Standard template: "Einstellungen neu Ermitteln".
    TeachRun run = runTeach(captures, "RC5", {}, "2\n");
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    EXPECT_EQ(run.frames[kToggle], 6);
    EXPECT_EQ(run.stored.ToggleBit, 12);
    EXPECT_NE(run.cli.out.find("Bit 12 wurde als Togglebit erkannt."), std::string::npos);
    EXPECT_EQ(run.stored.System[1] & 0x10, 0);
}

}  // namespace
