/*
 * Tests how decoded frames are matched with coding definitions and with each other.
 * compareCodingWithTemplate scores a frame against a template: one point for each field the
 * template checks and the frame agrees with, and 0 once any checked field disagrees. calcCoding
 * uses those scores to pick a definition from AnalysisState::Codings. compareCoding decides
 * whether two frames are one coding, and may rewrite the second frame's coding, modulation and
 * lengths. The remaining tests cover combineCodings, the length lookups and clearProtocolArray,
 * each working on the AnalysisState the fixture provides.
 */
#include <gtest/gtest.h>

#include "DetectFixtures.h"
#include "analysis/CodingMatch.h"

using namespace rivo::analysis;
using rivo::test::RecordingLog;
using rivo::test::tmpl;

namespace {

// A decoded pulse-distance frame: 32 bits, header 213/106, a 0 of 13/13 and a 1 whose space is 40,
// two symbols. One's pulse stays zero, so no test checks it.
TProtocol necLike() {
    TProtocol d;
    d.Modulation = PDM;
    d.Bits = 32;
    d.Header = {213, 106};
    d.Zero = {13, 13};
    d.One = {0, 40};
    d.CodeCount = 2;
    return d;
}

// Sends the analysis log to a RecordingLog, so tests can look for the messages calcCoding writes.
struct Match : ::testing::Test {
    AnalysisState s;
    RecordingLog log;
    void SetUp() override { s.Log = &log; }
};

}  // namespace

TEST_F(Match, EveryCheckedFieldCountsOnePoint) {
    TProtocol t = tmpl(PDM);
    t.Bits = 32;
    t.Header = {213, 106};
    t.Zero = {13, 13};
    // One.Pulse is left unset, so only One.Space is checked: the seven points are modulation,
    // bits, header pulse and space, Zero pulse and space, and One space.
    t.One.Space = 40;
    // Modulation, Bits, two header lengths, three symbol lengths.
    EXPECT_EQ(compareCodingWithTemplate(s, necLike(), t), 7);
    t.CodeCount = 2;
    EXPECT_EQ(compareCodingWithTemplate(s, necLike(), t), 8);
    // An all-zero template checks nothing and scores nothing.
    EXPECT_EQ(compareCodingWithTemplate(s, necLike(), tmpl(0)), 0);
}

// One parameterised case: a label printed on failure, an edit made to the template and/or the
// decoded frame, and the expected score.
struct FieldCase {
    const char* what;
    void (*change)(TProtocol& tmpl, TProtocol& decoded);
    int expected;
};

class TemplateField : public ::testing::TestWithParam<FieldCase> {};

// tmpl(PDM) by itself scores 1 (the modulation), so each expected value is that point plus the
// fields a case makes checked and equal. A disagreeing field gives 0.
TEST_P(TemplateField, ChecksAsDocumented) {
    AnalysisState s;
    TProtocol t = tmpl(PDM);
    TProtocol d = necLike();
    GetParam().change(t, d);
    EXPECT_EQ(compareCodingWithTemplate(s, d, t), GetParam().expected) << GetParam().what;
}

// Header tolerance in numbers: 207 is within 3 % of 213 and 206 is not; 57 against 60 is 5 % off
// and fails. The frame's Seven.Space is zero, so a template space of 90 disagrees. Mode 255 in the
// template accepts any mode and scores nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateField,
    ::testing::Values(
        FieldCase{"other modulation", [](TProtocol& t, TProtocol&) { t.Modulation = PWM; }, 0},
        FieldCase{"bits equal, not within tolerance", [](TProtocol& t, TProtocol&) { t.Bits = 33; }, 0},
        FieldCase{"header within tolerance", [](TProtocol& t, TProtocol&) { t.Header = {211, 108}; }, 3},
        FieldCase{"header pulse within 3 % of a long one", [](TProtocol& t, TProtocol&) { t.Header = {207, 106}; }, 3},
        FieldCase{"header outside 3 %", [](TProtocol& t, TProtocol&) { t.Header = {206, 106}; }, 0},
        FieldCase{"a short header keeps the tolerance", [](TProtocol& t, TProtocol& d) { t.Header = {60, 20}; d.Header = {57, 20}; }, 0},
        FieldCase{"NRC17 template needs an NRC17 frame", [](TProtocol& t, TProtocol&) { t.NRC17 = 1; }, 0},
        FieldCase{"NRC17 frame, not counted",
                  [](TProtocol& t, TProtocol& d) { t.NRC17 = 1; d.NRC17 = 2; }, 1},
        FieldCase{"separator must be equal", [](TProtocol& t, TProtocol& d) { t.Separator = 80; d.Separator = 81; }, 0},
        FieldCase{"toggle bit equal counts", [](TProtocol& t, TProtocol& d) { t.ToggleBit = 12; d.ToggleBit = 12; }, 2},
        FieldCase{"symbol 7 space checked", [](TProtocol& t, TProtocol&) { t.Seven.Space = 90; }, 0},
        FieldCase{"a symbol length the template does not name",
                  [](TProtocol& t, TProtocol& d) { t.Zero = {13, 13}; t.One.Space = 40; d.Two.Space = 47; d.CodeCount = 3; }, 0},
        FieldCase{"symbols a template names are all the frame has",
                  [](TProtocol& t, TProtocol&) { t.Zero = {13, 13}; t.One.Space = 40; }, 4},
        FieldCase{"mode 255 matches any", [](TProtocol&, TProtocol& d) { d.Mode = 6; }, 1},
        FieldCase{"mode 0 is checked too", [](TProtocol& t, TProtocol& d) { t.Mode = 0; d.Mode = 6; }, 0},
        FieldCase{"mode equal, not counted", [](TProtocol& t, TProtocol& d) { t.Mode = 6; d.Mode = 6; }, 1},
        FieldCase{"code and mask are not compared",
                  [](TProtocol& t, TProtocol& d) { t.Code = {1}; t.Mask = {0xFF}; d.Code = {2}; }, 1}));

// Codings 2 and 4 hold the same template, so both score 2. The lower index is returned and named
// in the log.
TEST_F(Match, EqualScoresTheEarlierDefinitionWins) {
    s.Codings = rivo::test::emptyCodings(6);
    TProtocol a = tmpl(PDM);
    a.Bits = 32;
    s.Codings[2] = rivo::test::coding(2, "A", a);
    s.Codings[4] = rivo::test::coding(4, "B", a);
    EXPECT_EQ(calcCoding(s, necLike()), 2);
    EXPECT_TRUE(log.has("Passendes Coding in den Templates gefunden: A"));
}

// The scores are weak 1 (Bits 0 is not checked), mid 2 and strong 3. An assigned coding is kept
// only when its score is within one point of the best. Slot 5 is an empty definition, so the best
// (3) is returned.
TEST_F(Match, AssignedCodingStaysWithinOnePointOfTheBest) {
    s.Codings = rivo::test::emptyCodings(6);
    TProtocol weak = tmpl(PDM);  // 1 point
    weak.Bits = 0;
    TProtocol mid = tmpl(PDM);   // 2 points
    mid.Bits = 32;
    TProtocol strong = mid;      // 3 points
    strong.Header.Pulse = 213;
    s.Codings[1] = rivo::test::coding(1, "weak", weak);
    s.Codings[2] = rivo::test::coding(2, "mid", mid);
    s.Codings[3] = rivo::test::coding(3, "strong", strong);

    TProtocol d = necLike();
    EXPECT_EQ(calcCoding(s, d), 3);
    d.Coding = 2;  // one point below the best: kept
    EXPECT_EQ(calcCoding(s, d), 2);
    d.Coding = 1;  // two points below: the best wins
    EXPECT_EQ(calcCoding(s, d), 3);
    d.Coding = 5;  // a coding that does not match at all is not kept
    EXPECT_EQ(calcCoding(s, d), 3);
}

// With no definitions the result is 0, and no match is logged.
TEST_F(Match, NoDefinitionsNoCoding) {
    EXPECT_EQ(calcCoding(s, necLike()), 0);
    EXPECT_FALSE(log.hasPrefix("Passendes Coding"));
}

// Bit counts differ by 3 here and are rejected. In the next step they differ by 2 and are
// accepted, the same margin isBitlengthInArray shows below.
TEST_F(Match, BitCountsMustMatchAsLengths) {
    TProtocol a = necLike(), b = necLike();
    a.Bits = 24;
    b.Bits = 27;
    EXPECT_FALSE(compareCoding(s, a, b));
    b.Bits = 26;
    EXPECT_TRUE(compareCoding(s, a, b));
}

TEST_F(Match, PulseDistanceFramesMergeTheirSpaces) {
    TProtocol a = necLike(), b = necLike();
    a.Zero = {10, 20};
    a.One = {0, 60};
    b.Zero = {10, 20};
    b.One = {0, 61};
    a.Coding = 1;  // different codings: header and modulation decide
    b.Coding = 0;
    ASSERT_TRUE(compareCoding(s, a, b));
    EXPECT_EQ(b.Zero.Space, 20);
    EXPECT_EQ(b.One.Space, 60);
    EXPECT_EQ(b.Zero.Pulse, 10);
    EXPECT_EQ(b.One.Pulse, 0);
    EXPECT_EQ(b.CodeCount, 2);
}

// One frame pair: the codings of a and b, whether compareCoding accepts them, and the coding b
// should have afterwards.
struct PairCase {
    const char* what;
    std::uint8_t codingA, codingB;
    bool same;
    std::uint8_t codingAfter;
};

class Rc6MceMerge : public ::testing::TestWithParam<PairCase> {};

// Codings 18 and 3 in either order, or 19 with either of them, give 19 in b. Codings 5 with 3, or
// 2 with 4, do not merge, and b keeps its own coding. b's symbol lengths are left as they were in
// every case.
TEST_P(Rc6MceMerge, GivesTheMergedCodingWithoutMergingLengths) {
    AnalysisState s;
    TProtocol a, b;
    a.Modulation = b.Modulation = RC6;
    a.Bits = b.Bits = 22;
    a.Coding = GetParam().codingA;
    b.Coding = GetParam().codingB;
    a.Zero = {10, 9};
    b.Zero = {11, 9};
    b.One = {21, 20};
    EXPECT_EQ(compareCoding(s, a, b), GetParam().same) << GetParam().what;
    EXPECT_EQ(b.Coding, GetParam().codingAfter) << GetParam().what;
    EXPECT_EQ(b.Zero.Pulse, 11) << GetParam().what;  // lengths untouched
}

INSTANTIATE_TEST_SUITE_P(Cases, Rc6MceMerge,
                         ::testing::Values(PairCase{"RC6 after MCE", 18, 3, true, 19},
                                           PairCase{"MCE after RC6", 3, 18, true, 19},
                                           PairCase{"RC6 after merged", 19, 3, true, 19},
                                           PairCase{"MCE after merged", 19, 18, true, 19},
                                           PairCase{"RC6 after other", 5, 3, false, 3},
                                           PairCase{"two RC5 codings", 2, 4, false, 4}));

// The capture holds only the lengths 10 and 30, so a header of 10/30 is taken as data lengths. A
// header pulse of 100 occurs nowhere in the capture.
TEST_F(Match, HeaderOfDataLengthsCountsAsSameHeader) {
    // B's "header" lengths are data lengths of the current capture.
    rivo::test::loadCapture(s, rivo::test::Ticks{10, 10, 10, 30, 10, 10, 10, 30, 10});
    TProtocol a = necLike(), b = necLike();
    a.Coding = 1;
    b.Header = {10, 30};
    EXPECT_TRUE(compareCoding(s, a, b));
    // A new frame: the one that agreed took over a's coding.
    b = necLike();
    b.Header = {100, 30};
    EXPECT_FALSE(compareCoding(s, a, b));
}

// The PWDM frame's pulses of 8 and 13 fit the PDM frame, so the two merge. Pulses of 30 and 40 do
// not fit.
TEST_F(Match, MixedPulseFamiliesCompareThroughTheWiderCoding) {
    TProtocol pdm = necLike(), pwdm = necLike();
    pdm.Coding = 1;
    pwdm.Coding = 2;
    pwdm.Modulation = PWDM;
    pwdm.Zero = {8, 13};
    pwdm.One = {13, 40};
    EXPECT_TRUE(compareCoding(s, pdm, pwdm));
    TProtocol pwdm2 = pwdm;
    pwdm2.Zero.Pulse = 30;
    pwdm2.One.Pulse = 40;
    EXPECT_FALSE(compareCoding(s, pdm, pwdm2));
    // PDM after PWDM: the combined entry becomes PWDM.
    TProtocol later = necLike();
    later.Coding = 3;
    ASSERT_TRUE(compareCoding(s, pwdm, later));
    EXPECT_EQ(later.Modulation, PWDM);
    // Two bi-phase frames with different codings never merge.
    TProtocol x, y;
    x.Modulation = y.Modulation = BIPHASE;
    x.Coding = 1;
    EXPECT_FALSE(compareCoding(s, x, y));
}

// Pulses 20 and 10 are added to a's 100..30, while 31 falls within the tolerance of 30. The list
// is sorted and cut to eight, which drops 100 and 90. Spaces stay in their slots and do not move
// with the pulses.
TEST_F(Match, CombineKeepsTheEightShortest) {
    TProtocol a, b;
    for (int k = 0; k < 8; ++k) a.symbol(k).Pulse = static_cast<std::uint8_t>(100 - 10 * k);  // 100..30
    b.Zero.Pulse = 20;
    b.One.Pulse = 10;
    b.Two.Pulse = 31;  // matches 30: not added
    b.Zero.Space = 5;
    combineCodings(s, a, b);
    const std::uint8_t expected[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(b.symbol(k).Pulse, expected[k]) << k;
    EXPECT_EQ(b.Zero.Space, 5);
    EXPECT_EQ(b.One.Space, 0);
    EXPECT_EQ(b.CodeCount, 8);
}

// b's 11/11 matches a's 10/10, so the result has a's three symbols. CodeCount becomes 3 and b's
// stale 7 is ignored.
TEST_F(Match, CombineCountsTheLongerListOnly) {
    TProtocol a, b;
    a.Zero = {10, 10};
    a.One = {20, 30};
    a.Two = {30, 0};
    b.Zero = {11, 11};
    b.CodeCount = 7;
    combineCodings(s, a, b);
    EXPECT_EQ(b.CodeCount, 3);
    EXPECT_EQ(b.Two.Pulse, 30);
    EXPECT_EQ(b.One.Space, 30);
}

// A lookup returns the index of the symbol within tolerance (21 gives 20, slot 1; 11 gives 12,
// slot 0), or 255 when none fits. A bit count of 0 is accepted even by an empty list.
TEST_F(Match, LengthLookupsInACoding) {
    TProtocol p;
    p.Zero = {10, 12};
    p.One = {20, 40};
    EXPECT_EQ(findPulseLengthInCoding(s, 21, p), 1);
    EXPECT_EQ(findSpaceLengthInCoding(s, 11, p), 0);
    EXPECT_EQ(findPulseLengthInCoding(s, 60, p), 255);
    EXPECT_TRUE(isBitlengthInArray(s, 0, {}));
    EXPECT_TRUE(isBitlengthInArray(s, 22, {10, 20}));
    EXPECT_FALSE(isBitlengthInArray(s, 23, {10, 20}));
}

// Three entries shrink to one, and ProtocolIndex is reset to 0. The entry takes the newest frame's
// modulation, bits, coding and code. It keeps entry 0's own symbol lengths, mask and pause.
TEST_F(Match, ClearProtocolArrayKeepsTheNewestFrameAsEntryZero) {
    TProtocol first, second, newest;
    first.Zero = {1, 2};
    first.Mask = {0xAA};
    first.Pause = 50;
    newest.Modulation = PWM;
    newest.Bits = 12;
    newest.Coding = 4;
    newest.Code = {0x12, 0x34};
    newest.Zero = {9, 9};
    newest.Mask = {0x55};
    s.Protocols = {first, second, newest};
    s.ProtocolIndex = 2;
    clearProtocolArray(s);
    ASSERT_EQ(s.Protocols.size(), 1u);
    EXPECT_EQ(s.ProtocolIndex, 0);
    const TProtocol& e = s.Protocols[0];
    EXPECT_EQ(e.Modulation, PWM);
    EXPECT_EQ(e.Bits, 12);
    EXPECT_EQ(e.Coding, 4);
    EXPECT_EQ(e.Code, newest.Code);
    EXPECT_EQ(e.Zero, (TBit{1, 2}));  // symbol lengths, mask and pause of entry 0 stay
    EXPECT_EQ(e.Mask, first.Mask);
    EXPECT_EQ(e.Pause, 50);
}
