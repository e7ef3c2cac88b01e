// The toggle-bit calculator on a table of code sets.
#include <gtest/gtest.h>

#include "actions/KeyCode.h"
#include "remote/ToggleCalculator.h"
#include "util/Text.h"

using namespace rivo;

namespace {

// Turns a 12-hex-character text into a six-byte code; every text this file passes to it has that
// form.
analysis::T6ByteArray code(const std::string& text) { return *actions::codeFromText(text); }

}  // namespace

// The receiver clears the toggle bit its profile stores, not the one the
// codes suggest: the reported codes follow the stored bit.
TEST(ToggleCalculator, TableOfCases) {
    // One row: the stored profile (toggle bit and mask), what the codes alone show (differing
    // bits, toggle bit, mask), and what the receiver reports when it applies the stored bit.
    struct Case {
        const char* what;
        std::vector<std::string> codes;
        std::uint8_t storedToggle;
        std::string storedMask;
        std::vector<int> differing;
        int toggle;
        std::string foundMask, system;
        std::vector<std::string> reported;
        bool oneCode;
    };
    // Bits count from the low bit of the first byte, so "0A0800000000" has bit 11 set; with 11
    // stored it is cleared and both presses report "0A0000000000". The table expects 255 as the
    // toggle bit where two bits differ, and 0 where none or only bit 0 differs.
    const std::vector<Case> cases{
        {"toggle bit 12 stored", {"011000000000", "010000000000"}, 12, "000000000000", {12}, 12, "000000000000",
         "010000000000", {"010000000000", "010000000000"}, true},
        {"toggle bit 12 found but none stored", {"8C1200000000", "8C0200000000"}, 0, "000000000000", {12}, 12,
         "000000000000", "8C1200000000", {"8C1200000000", "8C0200000000"}, false},
        {"toggling back and forth", {"011000000000", "010000000000", "011000000000"}, 12, "000000000000", {12}, 12,
         "000000000000", "010000000000", {"010000000000", "010000000000", "010000000000"}, true},
        {"equal codes keep the stored toggle bit", {"0A0800000000", "0A0800000000"}, 11, "FF0000000000", {}, 0,
         "000000000000", "000000000000", {"0A0000000000", "0A0000000000"}, true},
        {"another bit stored than found", {"011000000000", "010000000000"}, 11, "000000000000", {12}, 12,
         "000000000000", "011000000000", {"011000000000", "010000000000"}, false},
        {"two bits: no toggle bit, the key field", {"080000000000", "001000000000"}, 0, "000000000000", {3, 12},
         255, "F81F00000000", "080000000000", {"080000000000", "001000000000"}, false},
        {"different bits from press to press", {"000000000000", "200000000000", "200200000000"}, 0,
         "000000000000", {5, 9}, 255, "E00300000000", "000000000000",
         {"000000000000", "200000000000", "200200000000"}, false},
        {"system code without mask and toggle bit", {"123456789ABC", "122456789ABC"}, 12, "FF0000000000", {12},
         12, "000000000000", "002456789ABC", {"122456789ABC", "122456789ABC"}, true},
        {"bit 0 cannot be a toggle bit", {"010000000000", "000000000000"}, 0, "000000000000", {0}, 0,
         "010000000000", "010000000000", {"010000000000", "000000000000"}, false},
    };
    // A profile is passed in every row, so profileKnown must be true and the stored values must
    // come back unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        analysis::TProtocol stored;
        stored.ToggleBit = c.storedToggle;
        stored.Mask = code(c.storedMask);
        std::vector<analysis::T6ByteArray> codes;
        for (const auto& t : c.codes) codes.push_back(code(t));
        // The reported codes follow the stored toggle bit, not the one found: in "another bit
        // stored than found", bit 11 is cleared but the codes differ in bit 12, so two codes
        // remain.
        const auto r = remote::calculateToggle(codes, stored);
        EXPECT_EQ(r.differingBits, c.differing);
        EXPECT_EQ(r.toggleBit, c.toggle);
        EXPECT_EQ(util::codeText(r.systemMask), c.foundMask);
        EXPECT_TRUE(r.profileKnown);
        EXPECT_EQ(r.storedToggleBit, c.storedToggle);
        EXPECT_EQ(util::codeText(r.storedMask), c.storedMask);
        EXPECT_EQ(util::codeText(r.systemCode), c.system);
        std::vector<std::string> reported;
        for (const auto& x : r.reported) reported.push_back(util::codeText(x));
        EXPECT_EQ(reported, c.reported);
        // oneReportedCode holds when all reported codes are equal; in "toggling back and forth"
        // three presses collapse to one.
        EXPECT_EQ(r.oneReportedCode, c.oneCode);
    }
}

// Without the stored profile the differing bits and the toggle bit the codes
// show are still worked out; what the receiver reports is not claimed.
TEST(ToggleCalculator, WithoutAProfileOnlyWhatTheCodesTell) {
    // std::nullopt stands for a receiver whose stored profile could not be read.
    const auto r = remote::calculateToggle({code("8C1200000000"), code("8C0200000000")}, std::nullopt);
    EXPECT_EQ(r.differingBits, std::vector<int>{12});
    EXPECT_EQ(r.toggleBit, 12);
    EXPECT_FALSE(r.profileKnown);
    EXPECT_TRUE(r.reported.empty());
    // The first line lists the differing bits, the last says nothing can be said about the device,
    // and no line claims what the device reports.
    const auto lines = remote::toggleReportLines(r);
    EXPECT_EQ(lines.front(), "Unterschiedliche Bits: Bit 12");
    EXPECT_NE(lines.back().find("lässt sich nicht sagen"), std::string::npos) << lines.back();
    for (const auto& l : lines) EXPECT_EQ(l.find("meldet für diese Taste"), std::string::npos) << l;
}

TEST(ToggleCalculator, ParsingTheTypedCodes) {
    // Surrounding spaces are trimmed, an empty entry is skipped, and lowercase hex is read, so
    // three entries give two codes, shown in upper case.
    auto ok = remote::parseToggleCodes({" 011000000000 ", "", "01100000000a"});
    EXPECT_FALSE(ok.error);
    ASSERT_EQ(ok.codes.size(), 2u);
    EXPECT_EQ(util::codeText(ok.codes[1]), "01100000000A");

    // A code of the wrong length fails with a message quoting it; a non-hex character or a single
    // code fails as well.
    auto shortCode = remote::parseToggleCodes({"011000000000", "12345"});
    ASSERT_TRUE(shortCode.error);
    EXPECT_EQ(*shortCode.error, "\"12345\" ist kein gültiger Code: ein Code besteht aus 12 Hex-Zeichen (0-9, A-F).");
    EXPECT_TRUE(remote::parseToggleCodes({"01100000000G", "011000000000"}).error);
    EXPECT_TRUE(remote::parseToggleCodes({"011000000000"}).error);
}

TEST(ToggleCalculator, ReportLines) {
    // The finding: a profile without toggle bit, codes that differ in bit 12.
    analysis::TProtocol stored;
    const auto r = remote::calculateToggle({code("8C1200000000"), code("8C0200000000")}, stored);
    // The report ends by saying that storing bit 12 as the toggle bit would make the device report
    // one code for this key.
    const auto lines = remote::toggleReportLines(r);
    const std::vector<std::string> expected{
        "Unterschiedliche Bits: Bit 12",
        "ToggleBit aus den Codes: Bit 12",
        "System-Maske aus den Codes: 000000000000",
        "Gespeichertes Profil: ToggleBit keines, System-Maske 000000000000",
        "Das Gerät verwendet das gespeicherte ToggleBit (keines), nicht das aus den Codes (Bit 12).",
        "System-Code: 8C1200000000",
        "Codes, wie das Gerät sie meldet:",
        "  8C1200000000 -> 8C1200000000",
        "  8C0200000000 -> 8C0200000000",
        "Das Gerät meldet für diese Taste verschiedene Codes.",
        "Mit Bit 12 als ToggleBit im Profil meldete das Gerät für diese Taste einen Code.",
    };
    EXPECT_EQ(lines, expected);
    // Two or more bits are joined with commas, with "und" before the last.
    EXPECT_EQ(remote::bitListText({3, 12, 15}), "Bits 3, 12 und 15");
}
