// The toggle-bit calculator on a table of code sets.
#include <gtest/gtest.h>

#include "actions/KeyCode.h"
#include "remote/ToggleCalculator.h"
#include "util/Text.h"

using namespace rivo;

namespace {

analysis::T6ByteArray code(const std::string& text) { return *actions::codeFromText(text); }

}  // namespace

TEST(ToggleCalculator, TableOfCases) {
    struct Case {
        const char* what;
        std::vector<std::string> codes;
        std::uint8_t storedToggle;
        std::string storedMask;
        std::vector<int> differing;
        int toggle, used;
        std::string mask, system;
        std::vector<std::string> reported;
        bool oneCode;
    };
    const std::vector<Case> cases{
        {"toggle bit 12", {"011000000000", "010000000000"}, 0, "000000000000", {12}, 12, 12,
         "000000000000", "010000000000", {"010000000000", "010000000000"}, true},
        {"toggling back and forth", {"011000000000", "010000000000", "011000000000"}, 0, "000000000000", {12}, 12,
         12, "000000000000", "010000000000", {"010000000000", "010000000000", "010000000000"}, true},
        {"equal codes keep the stored toggle bit", {"0A0800000000", "0A0800000000"}, 11, "FF0000000000", {}, 0, 11,
         "FF0000000000", "000000000000", {"0A0000000000", "0A0000000000"}, true},
        {"two bits: no toggle bit, the key field", {"080000000000", "001000000000"}, 0, "000000000000", {3, 12},
         255, 0, "F81F00000000", "000000000000", {"080000000000", "001000000000"}, false},
        {"different bits from press to press", {"000000000000", "200000000000", "200200000000"}, 0,
         "000000000000", {5, 9}, 255, 0, "E00300000000", "000000000000",
         {"000000000000", "200000000000", "200200000000"}, false},
        {"system code without mask and toggle bit", {"123456789ABC", "122456789ABC"}, 0, "FF0000000000", {12},
         12, 12, "FF0000000000", "002456789ABC", {"122456789ABC", "122456789ABC"}, true},
        {"bit 0 cannot be a toggle bit", {"010000000000", "000000000000"}, 0, "000000000000", {0}, 0, 0,
         "010000000000", "000000000000", {"010000000000", "000000000000"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        analysis::TProtocol stored;
        stored.ToggleBit = c.storedToggle;
        stored.Mask = code(c.storedMask);
        std::vector<analysis::T6ByteArray> codes;
        for (const auto& t : c.codes) codes.push_back(code(t));
        const auto r = remote::calculateToggle(codes, stored);
        EXPECT_EQ(r.differingBits, c.differing);
        EXPECT_EQ(r.toggleBit, c.toggle);
        EXPECT_EQ(r.usedToggleBit, c.used);
        EXPECT_EQ(util::codeText(r.systemMask), c.mask);
        EXPECT_EQ(util::codeText(r.systemCode), c.system);
        std::vector<std::string> reported;
        for (const auto& x : r.reported) reported.push_back(util::codeText(x));
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(r.oneReportedCode, c.oneCode);
    }
}

TEST(ToggleCalculator, ParsingTheTypedCodes) {
    auto ok = remote::parseToggleCodes({" 011000000000 ", "", "01100000000a"});
    EXPECT_FALSE(ok.error);
    ASSERT_EQ(ok.codes.size(), 2u);
    EXPECT_EQ(util::codeText(ok.codes[1]), "01100000000A");

    auto shortCode = remote::parseToggleCodes({"011000000000", "12345"});
    ASSERT_TRUE(shortCode.error);
    EXPECT_EQ(*shortCode.error, "\"12345\" ist kein gültiger Code: ein Code besteht aus 12 Hex-Zeichen (0-9, A-F).");
    EXPECT_TRUE(remote::parseToggleCodes({"01100000000G", "011000000000"}).error);
    EXPECT_TRUE(remote::parseToggleCodes({"011000000000"}).error);
}

TEST(ToggleCalculator, ReportLines) {
    analysis::TProtocol stored;
    const auto r = remote::calculateToggle({code("011000000000"), code("010000000000")}, stored);
    const auto lines = remote::toggleReportLines(r);
    EXPECT_EQ(lines.front(), "Unterschiedliche Bits: Bit 12");
    EXPECT_EQ(lines[1], "ToggleBit: Bit 12");
    EXPECT_EQ(lines.back(), "Das Gerät meldet für diese Taste immer denselben Code.");
    EXPECT_EQ(remote::bitListText({3, 12, 15}), "Bits 3, 12 und 15");
}
