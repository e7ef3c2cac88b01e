/*
 * Unit tests for the text helpers: version bytes as two nibbles, hex digit values, splitting on a
 * separator, bytes as hex text, and UTF-8 to code page 1252 and back.
 */
#include <gtest/gtest.h>

#include "util/Codec1252.h"
#include "util/Text.h"

using namespace rivo::util;

TEST(VersionText, NibblesJoinedByPoint) {
    EXPECT_EQ(versionText(16), "1.0");
    EXPECT_EQ(versionText(18), "1.2");
    EXPECT_EQ(versionText(33), "2.1");
    // 0xFA splits into 15 and 10, and each nibble is printed as a decimal number.
    EXPECT_EQ(versionText(0xFA), "15.10");
}

TEST(HexDigit, BothCasesAndTheNeighboursOfEachRange) {
    // Each digit range is checked at its ends and at the characters just outside it; '\xC4' is a
    // byte above 0x7F.
    const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                                          {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1},
                                          {' ', -1}, {'\xC4', -1}};
    for (auto [c, v] : cases) {
        EXPECT_EQ(hexDigitValue(c), v) << c;
        EXPECT_EQ(isHexDigit(c), v >= 0) << c;
    }
}

TEST(Explode, SplitsAndKeepsEmptyParts) {
    // Empty parts are kept, and an empty input still yields one part.
    EXPECT_EQ(Explode("", ";"), std::vector<std::string>{""});
    EXPECT_EQ(Explode("a;;b", ";"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Explode("a;", ";"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(Explode("x<>y", "<>"), (std::vector<std::string>{"x", "y"}));
}

TEST(CodeText, ByteZeroFirstUpperCase) {
    EXPECT_EQ(codeText({0x0a, 0xf5, 0, 0, 0x10, 0xff}), "0AF5000010FF");
}

TEST(Codec1252, UmlautsAndEuroRoundTrip) {
    auto bytes = toCp1252("Wohnzimmer ä€");
    ASSERT_TRUE(bytes);
    // 'Wohnzimmer ' is 11 bytes long, so indexes 11 and 12 show that the umlaut and the euro sign
    // each become one byte.
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[11]), 0xE4);
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[12]), 0x80);
    EXPECT_EQ(fromCp1252(*bytes), "Wohnzimmer ä€");
}

TEST(Codec1252, RefusesCharactersWithoutAByte) {
    EXPECT_FALSE(toCp1252("Kanal \xE2\x86\x92"));  // an arrow
    EXPECT_FALSE(toCp1252("\xC3"));                 // cut UTF-8
}
