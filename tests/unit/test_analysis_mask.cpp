/*
 * Tests the bit helpers for six-byte codes, where bit n is bit n%8 of byte n/8. findToggleBit
 * locates a single differing bit between two codes. calcSystemMask turns the differences across a
 * list of frames into a mask, and calcSystemCode copies Code into System with the mask bits
 * cleared. codeText prints the bytes in array order as hex, which is how most results are
 * compared.
 */
#include <gtest/gtest.h>

#include "analysis/CodeBits.h"
#include "util/Text.h"

using namespace rivo::analysis;
using rivo::util::codeText;

namespace {

// Builds an entry with only Code set; every other field keeps its default.
TProtocol withCode(T6ByteArray code) {
    TProtocol p;
    p.Code = code;
    return p;
}

}  // namespace

struct ToggleCase {
    T6ByteArray a, b;
    int expected;
};

class FindToggleBit : public ::testing::TestWithParam<ToggleCase> {};

// The result must be the same whichever code comes first.
TEST_P(FindToggleBit, ReportsTheOnlyDifferingPosition) {
    const auto& c = GetParam();
    EXPECT_EQ(findToggleBit(c.a, c.b), c.expected);
    EXPECT_EQ(findToggleBit(c.b, c.a), c.expected);
}

// 0x10 in byte 1 is bit 12. A difference in bit 0 returns 0, the same as no difference, and it is
// not counted, so the fourth case still gives 12. Two counted differences, such as bits 3 and 12,
// give 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindToggleBit,
    ::testing::Values(ToggleCase{{0x01, 0x10}, {0x01, 0x00}, 12},
                      ToggleCase{{0x03}, {0x01}, 1},
                      ToggleCase{{0x01}, {0x00}, 0},                          // position 0 is invisible
                      ToggleCase{{0x01, 0x10}, {0x00, 0x00}, 12},             // ... and not counted
                      ToggleCase{{0x08, 0x10}, {0x00, 0x00}, 255},            // bits 3 and 12
                      ToggleCase{{0x12, 0x34, 0, 0, 0, 0x80}, {0x12, 0x34, 0, 0, 0, 0}, 47},
                      ToggleCase{{0x55, 0x55}, {0x55, 0x55}, 0}));

// The frames differ in bits 0, 1 and 5. The mask covers everything from the lowest to the highest
// differing bit, bits 0 to 5, which is 0x3F.
TEST(SystemMask, DifferencesAreFilledToOneField) {
    AProtocol frames = {withCode({0x00}), withCode({0x01}), withCode({0x02}), withCode({0x20})};
    TProtocol current;
    EXPECT_EQ(codeText(calcSystemMask(frames, current)), "3F0000000000");
}

TEST(SystemMask, DifferenceBetweenLaterFramesCounts) {
    // Frames 1 and 2 differ in bit 9, which frame 0 shares with frame 1.
    AProtocol frames = {withCode({0x00, 0x02}), withCode({0x00, 0x02}), withCode({0x00, 0x00})};
    EXPECT_EQ(codeText(calcSystemMask(frames, TProtocol{})), "000200000000");
}

// The frames differ in bits 8 to 15, so the mask keeps 0xFF in byte 1 even though the toggle bit
// 11 lies inside it. calcSystemCode then clears all of byte 1 from Code and keeps 0x33 in byte 2.
TEST(SystemMask, ToggleBitInsideTheRangeIsSetAgainButClearedInSystem) {
    AProtocol frames = {withCode({0x00, 0x00}), withCode({0x00, 0xFF})};
    TProtocol current;
    current.ToggleBit = 11;
    current.Code = {0x00, 0xFF, 0x33};
    current.Mask = calcSystemMask(frames, current);
    EXPECT_EQ(codeText(current.Mask), "00FF00000000");
    calcSystemCode(current);
    EXPECT_EQ(codeText(current.System), "000033000000");
}

TEST(SystemMask, ToggleBitAloneIsNotAKeyField) {
    // Two presses differing only in the toggle bit leave no key bits.
    AProtocol frames = {withCode({0x00, 0x08}), withCode({0x00, 0x00})};
    // Bit 11, the only difference, is the toggle bit, so the mask stays empty.
    TProtocol current;
    current.ToggleBit = 11;
    EXPECT_EQ(codeText(calcSystemMask(frames, current)), "000000000000");
}

// With fewer than two frames there is nothing to compare, and the existing mask comes back
// unchanged.
TEST(SystemMask, SingleFrameGivesTheKnownMask) {
    TProtocol current;
    current.Mask = {0x7F, 0x00, 0x00, 0x00, 0x00, 0x01};
    AProtocol frames = {withCode({0x12, 0x34})};
    EXPECT_EQ(calcSystemMask(frames, current), current.Mask);
    EXPECT_EQ(calcSystemMask(AProtocol{}, current), current.Mask);
}

// Bits 0 and 2 differ, so the filled range is 0x07. The known bit 0x80 in byte 5 is then added to
// it.
TEST(SystemMask, KnownMaskIsJoinedAfterTheFill) {
    AProtocol frames = {withCode({0x01}), withCode({0x04})};
    TProtocol current;
    current.Mask = {0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(codeText(calcSystemMask(frames, current)), "070000000080");
}

TEST(SystemCode, MaskBitsCleared) {
    TProtocol p;
    p.Code = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    p.Mask = {0xFF, 0, 0, 0, 0, 0};
    calcSystemCode(p);
    EXPECT_EQ(codeText(p.System), "003456789ABC");
}

// setBitInByte sets the bit for a nonzero third argument (7 here) and clears it for 0. setCodeBit
// and codeBit treat positions 48 and above as outside the code.
TEST(CodeBitHelpers, ByteAndPositionAccess) {
    EXPECT_EQ(setBitInByte(0x00, 3, 7), 0x08);
    EXPECT_EQ(setBitInByte(0xFF, 0, 0), 0xFE);
    EXPECT_TRUE(getBitFromByte(0x80, 7));
    T6ByteArray c{};
    setCodeBit(c, 47, true);
    setCodeBit(c, 48, true);  // outside the code: ignored
    EXPECT_EQ(codeText(c), "000000000080");
    EXPECT_TRUE(codeBit(c, 47));
    EXPECT_FALSE(codeBit(c, 48));
    EXPECT_TRUE(compare6ByteArray(c, T6ByteArray{0, 0, 0, 0, 0, 0x80}));
}
