// Teaching remotes of known protocols through the terminal against the
// stand-in: what each phase needs, what the device ends up holding.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TeachE2E.h"
#include "analysis/CodeBits.h"
#include "analysis/Definitions.h"
#include "app/DataFiles.h"

using namespace rivo;
using namespace rivo::test;
using analysis::T6ByteArray;

namespace {

const char* kDetection = "Erkennung der Fernbedienung";
const char* kToggle = "Erkennung des Toggle-Bits";
const char* kMask = "Erkennung der System-Maske";

T6ByteArray codeFromText(const std::string& hex) {
    T6ByteArray c{};
    for (std::size_t i = 0; i < 6 && 2 * i + 1 < hex.size(); ++i)
        c[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return c;
}

const analysis::TCoding& definition(int nummer) {
    static analysis::AnalysisState defs = [] {
        analysis::AnalysisState s;
        auto file = app::findDataFile(analysis::kDefinitionsFileName, RIVO_SOURCE_DATA_DIR);
        if (file) analysis::readProtocolDefinitions(s, *file);
        return s;
    }();
    return defs.Codings.at(static_cast<std::size_t>(analysis::getCodingIndex(defs, nummer)));
}

// The learned code the terminal reported (the device never stores it).
T6ByteArray reportedCode(const TeachRun& run) {
    auto j = nlohmann::json::parse(run.json, nullptr, false);
    if (!j.is_object()) return {};
    return codeFromText(j["protocol"].value("Code", std::string()));
}

// The system code is the learned code without the mask bits and the toggle bit.
void expectSystemFromCode(const TeachRun& run) {
    T6ByteArray expected = reportedCode(run);
    for (int b = 0; b < 6; ++b) expected[b] &= static_cast<std::uint8_t>(~run.stored.Mask[b]);
    if (run.stored.ToggleBit != 0) analysis::setCodeBit(expected, run.stored.ToggleBit, false);
    EXPECT_EQ(run.stored.System, expected);
}

// A known protocol with its definition's standard settings taken (--yes).
struct StandardCase {
    const char* protocol;
    std::uint32_t address;
    int coding;                // the definition the frames match
    const char* protocolName;  // as the terminal names it
};

void PrintTo(const StandardCase& c, std::ostream* os) { *os << c.protocol; }

class TeachStandard : public ::testing::TestWithParam<StandardCase> {};

TEST_P(TeachStandard, DefinitionsSettingsTakenAndStored) {
    const auto& c = GetParam();
    std::string captures;
    addScript(captures, c.protocol, c.address, "30d");
    TeachRun run = runTeach(captures, "Wohnzimmer", {"--yes"});
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    std::cout << "[ frames ] " << c.protocol << ": detection " << run.frames[kDetection] << "\n";
    EXPECT_EQ(run.frames.count(kToggle), 0u) << "phase 2 must be skipped";
    EXPECT_EQ(run.frames.count(kMask), 0u) << "phase 3 must be skipped";
    EXPECT_GE(run.frames[kDetection], 6);
    EXPECT_NE(run.cli.out.find("Protokoll: " + std::string(c.protocolName)), std::string::npos) << run.cli.out;

    const auto& def = definition(c.coding);
    EXPECT_EQ(run.stored.Coding, c.coding);
    EXPECT_EQ(run.stored.Modulation, def.Protocol.Modulation);
    EXPECT_EQ(run.stored.Mask, def.Protocol.Mask);
    EXPECT_EQ(run.stored.ToggleBit, def.Protocol.ToggleBit);
    EXPECT_EQ(run.stored.Mode, def.Protocol.Mode);
    // Firmware 2.1 keeps the repeat settings (the defaults of a new record) in bytes 34 and 35.
    EXPECT_EQ(run.stored.RepeatDelay, 54);
    EXPECT_EQ(run.stored.RepeatInterval, 16);
    EXPECT_EQ(run.storedName, "Wohnzimmer");
    expectSystemFromCode(run);

    EXPECT_TRUE(logHas(run, "Anlernen eines neuen Profils gestartet."));
    EXPECT_TRUE(logHas(run, "gleiches Protokoll wie zuvor empfangen (5/5)"));
    EXPECT_TRUE(logHas(run, "Protokoll wurde erfolgreich erkannt: " + std::string(c.protocolName)));
    EXPECT_TRUE(logHas(run, "Erkennung erfolgreich abgeschlossen, Protokoll wird in das Gerät übertragen..."));
}

INSTANTIATE_TEST_SUITE_P(Remotes, TeachStandard,
                         ::testing::Values(StandardCase{"NEC", 0x40, 2, "NEC"},
                                           StandardCase{"RC5", 5, 4, "RC5"},
                                           StandardCase{"SIRC", 1, 5, "Sony SIRC 12 Bit"},
                                           StandardCase{"RC6", 4, 3, "RC6"},
                                           StandardCase{"MCE", 0x0F04, 18, "MCE"}),
                         [](const auto& info) { return std::string(info.param.protocol); });

}  // namespace

namespace {

// An MCE remote with the standard settings declined: phase 2 finds the toggle
// bit inside the code, phase 3 the key bits around it.
TEST(TeachMce, DeclinedTemplateFindsToggleBitAndMask) {
    std::string captures;
    addScript(captures, "MCE", 0x0F04, "7d,6s,40d");
    // Standard template: "Einstellungen neu Ermitteln".
    TeachRun run = runTeach(captures, "MCE", {}, "2\n");
    ASSERT_EQ(run.cli.exitCode, 0) << run.cli.out << run.cli.err;
    std::cout << "[ frames ] MCE declined: detection " << run.frames[kDetection] << ", toggle "
              << run.frames[kToggle] << ", mask " << run.frames[kMask] << "\n";
    EXPECT_NE(run.cli.err.find("Ihre Fernbedienung scheint ein MCE-Protokoll zu verwenden."), std::string::npos);
    EXPECT_EQ(run.frames[kToggle], 6);
    EXPECT_EQ(run.frames[kMask], 26) << run.cli.out;
    EXPECT_EQ(run.stored.Coding, 18);
    EXPECT_EQ(run.stored.ToggleBit, 15);
    EXPECT_NE(run.cli.out.find("Bit 15 wurde als Togglebit erkannt."), std::string::npos);
    // The command byte changes from key to key; the toggle bit lies in the mask's
    // range only when it is joined to the key bits, never in the system code.
    EXPECT_EQ(run.stored.Mask[0], 0xFF);
    EXPECT_EQ(run.stored.System[1] & 0x80, 0);
    expectSystemFromCode(run);
    EXPECT_TRUE(logHas(run, "Starte Toggle-Bit-Erkennung!"));
    EXPECT_TRUE(logHas(run, "Erkennung des ToggleBits abgeschlossen. Bit 15 wurde als Togglebit erkannt."));
    EXPECT_TRUE(logHas(run, "Starte Erkennung der System-Maske!"));
    EXPECT_TRUE(logHas(run, "System-Maske wurde erfolgreich ermittelt: Maske="));
}

}  // namespace
