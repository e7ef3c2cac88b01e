/*
 * Exercises the capture analysis helpers that sort measured pulse and space lengths into clusters,
 * each holding a running mean in Laenge and its members in Buffer. Each cluster's fate depends on
 * the tolerance in AnalysisState and on arrival order. loadLengths fills the header and data
 * tables from a capture, and the biphase counters read those tables back. The byte-level helpers
 * are checked at their edges: the bit shifts of code and raw images, dropping an IR_Buffer entry,
 * and comparing stored raw frames.
 */
#include <gtest/gtest.h>

#include "DetectFixtures.h"
#include "analysis/Capture.h"

using namespace rivo::analysis;
using rivo::test::loadLengths;

namespace {
// Feeds the lengths in order through DecodeBits, starting from a table with one default entry. The
// results show the first length fills that entry, so no extra cluster is left behind.
ADecode tableOf(AnalysisState& s, std::initializer_list<int> lengths) {
    ADecode t{TDecode{}};
    for (int l : lengths) DecodeBits(s, t, static_cast<std::uint8_t>(l));
    return t;
}
}  // namespace

// Trace at tolerance 2: 20 opens a cluster; 22 joins it, giving mean 21; 24 is 3 away, so it opens
// a second cluster; 21 joins the first, whose mean stays 21. In the second order 24 and 22 give
// mean 23, which leaves 20 outside.
TEST(Clustering, ArrivalOrderAndMovingMean) {
    AnalysisState s;  // tolerance 2
    const ADecode t = tableOf(s, {20, 22, 24, 21});
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].Laenge, 21);
    EXPECT_EQ(t[0].Buffer, (TByteArray{20, 22, 21}));
    EXPECT_EQ(t[1].Laenge, 24);
    EXPECT_EQ(t[1].Buffer, (TByteArray{24}));
    // Another order gives other clusters: 24 first pulls 22 away from 20.
    const ADecode u = tableOf(s, {24, 22, 20});
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(u[0].Laenge, 23);
    EXPECT_EQ(u[1].Laenge, 20);
}

// Even 255, 255, 254 averages to 255 without passing the byte range. An empty list gives 0.
TEST(Clustering, MeanRoundsHalfUp) {
    EXPECT_EQ(makeAverage({20, 21}), 21);
    EXPECT_EQ(makeAverage({20, 20, 21}), 20);  // 20.33
    EXPECT_EQ(makeAverage({20, 21, 21}), 21);  // 20.67
    EXPECT_EQ(makeAverage({255, 255, 254}), 255);
    EXPECT_EQ(makeAverage({}), 0);
}

// The lengths differ by 2, so they are joined only when the tolerance at insert time is at least
// 2.
TEST(Clustering, ToleranceAtInsertTimeDecides) {
    AnalysisState s;
    s.Tolerance = 1;
    EXPECT_EQ(tableOf(s, {20, 22}).size(), 2u);
    s.Tolerance = 2;
    EXPECT_EQ(tableOf(s, {20, 22}).size(), 1u);
}

// Lengths match when they differ by at most the tolerance, counted in int so that 0 against 2 or
// 255 against 253 cannot wrap.
TEST(CompareBitLength, IntegerBoundsWithoutWrap) {
    AnalysisState s;
    EXPECT_TRUE(compareBitLength(s, 3, 1));  // lower bound -1 not clipped
    EXPECT_TRUE(compareBitLength(s, 0, 2));
    EXPECT_FALSE(compareBitLength(s, 0, 3));
    EXPECT_TRUE(compareBitLength(s, 255, 253));
    EXPECT_FALSE(compareBitLength(s, 255, 252));
    EXPECT_TRUE(compareBitLength(s, 253, 255));
}

// Indices count in ascending Laenge order, and an index outside the table gives 0. A lookup gives
// the sorted index of the cluster within tolerance, or 255 when there is none: 31 finds 30 at
// index 2.
TEST(SortedAccess, OutOfRangeAndEmptyTables) {
    AnalysisState s;
    ADecode t{{30, {30}}, {10, {10}}, {20, {20}}};
    EXPECT_EQ(getSortedBitLength(t, 0), 10);
    EXPECT_EQ(getSortedBitLength(t, 2), 30);
    EXPECT_EQ(getSortedBitLength(t, 3), 0);
    EXPECT_EQ(getSortedBitLength(t, -1), 0);
    EXPECT_EQ(getBitByLength(s, t, 31), 2);
    EXPECT_EQ(getBitByLength(s, t, 9), 0);
    EXPECT_EQ(getBitByLength(s, t, 25), 255);
    EXPECT_EQ(getBitByLength(s, ADecode{}, 25), 255);
}

// Largest max-minus-min within a cluster: 15 - 12 = 3 beats 22 - 20 = 2. A cluster without members
// adds nothing.
TEST(SortedAccess, SpreadOfClusters) {
    ADecode t{{21, {20, 22, 21}}, {40, {}}, {13, {12, 15}}};
    EXPECT_EQ(calcEPS(t), 3);
    EXPECT_EQ(calcEPS(ADecode{}), 0);
}

// A zero length, or one within tolerance of an existing entry, is not added. Otherwise a new entry
// with that Laenge and no members is appended.
TEST(InsertLength, SkipsZeroAndMatching) {
    AnalysisState s;
    ADecode t{{20, {20}}};
    InsertLengthToTable(s, t, 0);
    InsertLengthToTable(s, t, 22);
    EXPECT_EQ(t.size(), 1u);
    InsertLengthToTable(s, t, 40);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], (TDecode{40, {}}));
}

// The first pair, 213 and 106, matches no data length and so goes to the header tables. The data
// spaces form clusters at 13 and 40.
TEST(DecodeIRBuffer, RealHeaderKeptInHeaderTables) {
    AnalysisState s;
    loadLengths(s, {213, 106, 13, 13, 13, 40, 13, 13, 13});
    ASSERT_EQ(s.HeaderPulseLengths.size(), 1u);
    EXPECT_EQ(s.HeaderPulseLengths[0].Laenge, 213);
    EXPECT_EQ(s.HeaderSpaceLengths[0].Laenge, 106);
    EXPECT_EQ(s.PulseLengths.size(), 1u);
    EXPECT_EQ(s.SpaceLengths.size(), 2u);
}

// A first pair with the data's lengths is counted as data, adding a fourth pulse and a second 40
// space.
TEST(DecodeIRBuffer, FirstPairMatchingDataIsNoHeader) {
    AnalysisState s;
    loadLengths(s, {13, 40, 13, 13, 13, 40, 13});
    EXPECT_TRUE(s.HeaderPulseLengths.empty());
    EXPECT_TRUE(s.HeaderSpaceLengths.empty());
    ASSERT_EQ(s.PulseLengths.size(), 1u);
    EXPECT_EQ(s.PulseLengths[0].Buffer.size(), 4u);  // three data pulses and the pair's
    ASSERT_EQ(s.SpaceLengths.size(), 2u);
    EXPECT_EQ(s.SpaceLengths[1].Buffer.size(), 2u);
}

// The announced length of 254 is larger than the 128 stored entries, so reading stops at 128,
// giving 128 × 20 ticks in all.
TEST(DecodeIRBuffer, AnnouncedLengthBeyondStoredStopsAt128) {
    AnalysisState s;
    std::vector<int> t(128, 20);
    loadLengths(s, t, 254);
    std::size_t members = 0;
    for (const auto& e : s.PulseLengths) members += e.Buffer.size();
    for (const auto& e : s.SpaceLengths) members += e.Buffer.size();
    EXPECT_EQ(members, 128u);  // the header pair joins the data: 126 + 2
    EXPECT_EQ(countFrameLength(s), 128 * 20);
}

// The six bytes act as one 48-bit value shifted up by one. Byte 0's top bit carries into byte 1,
// the new bit enters at bit 0, and bit 47 is lost. The raw image carries from byte 30 into byte 31
// in the same way.
TEST(ShiftBuffer, CarriesAcrossBytesAndDropsBit47) {
    T6ByteArray c{0x80, 0, 0, 0, 0, 0};
    shiftBuffer(c, 1);
    EXPECT_EQ(c, (T6ByteArray{0x01, 0x01, 0, 0, 0, 0}));
    T6ByteArray top{0, 0, 0, 0, 0, 0x80};
    shiftBuffer(top, 7);  // any non-zero value is a 1
    EXPECT_EQ(top, (T6ByteArray{1, 0, 0, 0, 0, 0}));
    T32ByteArray image{};
    image[30] = 0x80;
    shiftRawBuffer(image, 0);
    EXPECT_EQ(image[31], 1);
    EXPECT_EQ(image[30], 0);
}

// Dropping entry 1 moves every later entry down one place and leaves the last value where it was.
// Index 127 or -1 changes nothing.
TEST(PopBuffer, MovesDownAndKeepsLast) {
    CaptureTables c;
    for (int i = 0; i < 128; ++i) c.IR_Buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    popIR_Buffer(c, 1);
    EXPECT_EQ(c.IR_Buffer[0], 0);
    EXPECT_EQ(c.IR_Buffer[1], 2);
    EXPECT_EQ(c.IR_Buffer[126], 127);
    EXPECT_EQ(c.IR_Buffer[127], 127);
    const auto before = c.IR_Buffer;
    popIR_Buffer(c, 127);
    popIR_Buffer(c, -1);
    EXPECT_EQ(c.IR_Buffer, before);
}

// With no raw bytes set the count is 1. A byte at index 9 of frame 3 raises it to 10 and makes
// byte 9 differ between frames. Index 32 lies outside an image and compares false.
TEST(RawImages, ByteCountAndComparisons) {
    AnalysisState s;
    EXPECT_EQ(countRawByteCount(s), 1);
    s.RawFrames[3][9] = 4;
    s.RawFrames[5][20] = 1;  // the working image does not count
    EXPECT_EQ(countRawByteCount(s), 10);
    EXPECT_TRUE(compareByteInRawBuffer(s, 8));
    EXPECT_FALSE(compareByteInRawBuffer(s, 9));
    EXPECT_FALSE(compareByteInRawBuffer(s, 32));
    EXPECT_TRUE(compareRawArray(s.RawFrames[0], s.RawFrames[1]));
    EXPECT_FALSE(compareRawArray(s.RawFrames[3], s.RawFrames[4]));
}

// Lengths near the short cluster count one half, and those near twice it count two.
TEST(BiphaseBitcount, CountsHalvesPerType) {
    AnalysisState s;
    // Halves: 1 short pulse, then lengths of 1,2,1,2,1 halves from position 2.
    loadLengths(s, {21, 20, 21, 40, 21, 20, 41});
    // Plain from position 2: 1+2+1+1+2 = 7 halves -> 4 bits.
    EXPECT_EQ(getBiphaseBitcount(s, kBiphasePlain), 4);
    // RC5 from position 0 with the invisible first half: 1+1+1+1+2+1+1+2 = 10 -> 5.
    EXPECT_EQ(getBiphaseBitcount(s, kBiphaseRC5), 5);
    // Sonavis from position 0 without it: 9 -> 5.
    EXPECT_EQ(getBiphaseBitcount(s, kBiphaseSonavis), 5);
}

// The header pair of 100s is skipped. Each 60 counts three halves, giving an odd total of 12
// rather than 10.
TEST(BiphaseBitcount, UnknownLengthsCountThreeHalves) {
    AnalysisState s;
    // Pulse clusters 10, 20, 60: 60 is neither of the two smallest.
    loadLengths(s, {100, 100, 10, 10, 20, 10, 60, 10, 60});
    // 1 + 1 + 2 + 1 + 3 + 1 + 3 = 12 halves -> 6 bits (5 if 60 counted as long).
    EXPECT_EQ(getBiphaseBitcount(s, kBiphasePlain), 6);
}
