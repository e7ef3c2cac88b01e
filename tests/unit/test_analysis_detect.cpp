#include <gtest/gtest.h>

#include "DetectFixtures.h"
#include "analysis/CodingMatch.h"
#include "analysis/ModulationChecks.h"
#include "analysis/ModulationDetection.h"

using namespace rivo::analysis;
using rivo::test::loadCapture;
using rivo::test::RecordingLog;
using rivo::test::Ticks;

namespace {

struct Detect : ::testing::Test {
    AnalysisState s;
    RecordingLog log;
    void SetUp() override {
        s.Log = &log;
        s.Codings = rivo::test::emptyCodings(20);
    }
    // Loads the capture and runs recognition; the newest entry or nullptr.
    const TProtocol* detect(const Ticks& t) {
        loadCapture(s, t);
        if (!decodeProtocol(s)) return nullptr;
        return &s.Protocols[s.ProtocolIndex];
    }
};

// Header 100/50, pulses 10, spaces 10 and 35 (35 is not 10 plus one bit
// time of 20, so the serial test fails); bits 0, 3 and 6, then every other
// bit, optionally a separator of 80 after the first eight.
Ticks pulseDistance(bool withSeparator) {
    return rivo::test::bytes(rivo::test::pulseDistanceTicks(100, 50, 10, 10, 35, 0x5549, 16,
                                                                 withSeparator ? 8 : 0, 80));
}

// Same shape, but the long space is the short one plus one bit time.
Ticks serialShaped() { return rivo::test::bytes(rivo::test::pulseDistanceTicks(100, 50, 10, 10, 30, 0x9249, 16)); }

// Bi-phase frame without header (1 = space then mark): halves short/long as given.
Ticks biphase(std::uint8_t sp, std::uint8_t ss, std::uint8_t lp, std::uint8_t ls) {
    Ticks t = rivo::test::biphaseTicks(0xECD, 12, sp, false, sp - ss);
    // Long halves that are no double short half are edited in: the tests
    // need frames whose clusters break the bi-phase rules.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const bool isSpace = i % 2 == 1;
        if (!isSpace && t[i] == 2 * sp) t[i] = lp;
        if (isSpace && t[i] == 2 * sp - (sp - ss)) t[i] = ls;
    }
    return t;
}

// RC6 mode 0 whose trailer 1 follows a mode bit 0 and precedes a data bit 0:
// header 63/20, pulses 10/21/31, spaces 9/20/30. The fourth cluster is
// edited in: a pulse of 41 ticks that RC6 never has.
Ticks rc6Shaped(bool fourthCluster) {
    Ticks t = rivo::test::bytes(rivo::test::rc6Ticks(0, true, 0x0C35, 16));
    if (fourthCluster) {
        t.push_back(9);
        t.push_back(41);
    }
    return t;
}

// RC5 with system 31 and command 63: after the leading 1 1 0 1 nothing but
// 1 bits, so pulses 21/42, spaces 20/41. A 13-bit frame is the same with its
// last bit cut off, which no RC5 remote sends.
Ticks rc5Shaped(int bits) {
    rivo::sim::CaptureOptions receiver;
    receiver.spaceTrim = 1;
    Ticks t = rivo::sim::exactFrame({"RC5", 31, 63}, receiver);
    t.resize(t.size() - 2 * static_cast<std::size_t>(14 - bits));
    return t;
}

}  // namespace

TEST_F(Detect, SeparatorIsTakenOutOfTheDataSpaces) {
    const TProtocol* p = detect(pulseDistance(true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, PDM);
    EXPECT_EQ(p->Separator, 80);
    EXPECT_TRUE(log.has("Separator-Bit gefunden, Länge: 80"));
    ASSERT_EQ(s.SpaceLengths.size(), 2u);
    EXPECT_EQ(getSortedBitLength(s.SpaceLengths, 1), 35);
    EXPECT_EQ(p->Zero.Space, 10);
    EXPECT_EQ(p->One.Space, 35);
    EXPECT_EQ(p->Two.Space, 0);
    EXPECT_EQ(p->Bits, 16);
}

TEST_F(Detect, LongSpaceSeenTwiceIsNoSeparator) {
    EXPECT_EQ(removeSeparator(s), 0);  // empty tables
    loadCapture(s, Ticks{100, 50, 10, 80, 10, 10, 10, 80, 10, 10, 10});
    EXPECT_EQ(removeSeparator(s), 0);
    EXPECT_EQ(s.SpaceLengths.size(), 2u);
}

TEST_F(Detect, SerialOnlyUntilAPulseDistanceFrameWasSeen) {
    const TProtocol* p = detect(serialShaped());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, SERIAL);
    EXPECT_FALSE(s.PulseDistanceSeen);

    p = detect(pulseDistance(false));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, PDM);
    EXPECT_TRUE(s.PulseDistanceSeen);

    p = detect(serialShaped());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, PDM);
}

TEST_F(Detect, SerialTestTracksTheFrameLength) {
    loadCapture(s, serialShaped());
    const int length = countFrameLength(s);
    EXPECT_TRUE(checkSerial(s));
    EXPECT_EQ(s.SerialFrameLength, length);
    // A frame longer by more than half a bit time (the bit time here is
    // 10 + 10 ticks) is no longer the same serial frame; the jitter of a
    // whole frame stays within it.
    Ticks longer = serialShaped();
    longer.back() = 10 + 11;
    loadCapture(s, longer);
    EXPECT_FALSE(checkSerial(s));
    EXPECT_EQ(s.SerialFrameLength, length);
    longer.back() = 10 + 10;
    loadCapture(s, longer);
    EXPECT_TRUE(checkSerial(s));
    EXPECT_EQ(s.SerialFrameLength, (2 * length + 10) / 2);
    // At least six ticks, however short the bit time.
    AnalysisState shortBits;
    loadCapture(shortBits, rivo::test::bytes(rivo::test::pulseDistanceTicks(100, 50, 2, 2, 6, 0x9249, 16)));
    const int shortLength = countFrameLength(shortBits);
    EXPECT_TRUE(checkSerial(shortBits));
    Ticks six = rivo::test::bytes(rivo::test::pulseDistanceTicks(100, 50, 2, 2, 6, 0x9249, 16));
    six.back() = 2 + 7;
    loadCapture(shortBits, six);
    EXPECT_FALSE(checkSerial(shortBits));
    six.back() = 2 + 6;
    loadCapture(shortBits, six);
    EXPECT_TRUE(checkSerial(shortBits));
    EXPECT_EQ(shortBits.SerialFrameLength, (2 * shortLength + 6) / 2);
}

TEST_F(Detect, SerialWithZeroLengthsDoesNotLoop) {
    loadCapture(s, Ticks{0, 0, 0, 0, 0, 90, 0, 0, 0});
    EXPECT_FALSE(checkSerial(s));
}

TEST_F(Detect, RawModeWinsOverEveryShape) {
    s.RawMode = true;
    const TProtocol* p = detect(rivo::test::sirc12(5, 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, RAW);
    EXPECT_EQ(s.RawFrames[0], s.RawFrames[5]);
}

TEST_F(Detect, ItvComesBeforeThePulseDistanceRule) {
    // One pulse length, several spaces: rule 3 would say PDM or serial.
    const TProtocol* p = detect(Ticks{25, 19, 10, 4, 10, 12, 10, 27, 10, 4, 10, 42, 10});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, ITV);
}

TEST_F(Detect, PulseWidthFrame) {
    const TProtocol* p = detect(rivo::test::sirc12(5, 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, PWM);
    EXPECT_TRUE(log.has("Modulation wurde erkannt: Pulse Width Modulation"));
}

TEST_F(Detect, Rc6WithThreeClustersButNotFour) {
    loadCapture(s, rc6Shaped(false));
    EXPECT_TRUE(checkRC6(s));
    const TProtocol* p = detect(rc6Shaped(false));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, RC6);
    loadCapture(s, rc6Shaped(true));
    EXPECT_FALSE(checkRC6(s));
}

TEST_F(Detect, Rc5NeedsFourteenBitsElseGenericBiPhase) {
    loadCapture(s, rc5Shaped(14));
    EXPECT_EQ(getBiphaseBitcount(s, kBiphaseRC5), 14);
    EXPECT_TRUE(checkRC5(s));
    const TProtocol* p = detect(rc5Shaped(14));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, RC5);

    loadCapture(s, rc5Shaped(13));
    EXPECT_FALSE(checkRC5(s));
    EXPECT_TRUE(checkBiPhase(s));
    p = detect(rc5Shaped(13));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, BIPHASE);
}

TEST_F(Detect, SonavisSetsTheModeAndMarksEntries) {
    // Short 5, long 10; 20 half bits from position 0 give 10 bits.
    Ticks t{5, 5, 10, 10, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    loadCapture(s, t);
    EXPECT_EQ(getBiphaseBitcount(s, kBiphaseSonavis), 10);
    const TProtocol* p = detect(t);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(s.SonavisMode);
    EXPECT_EQ(p->Modulation, BIPHASE);
    EXPECT_EQ(p->NRC17, 2);
    EXPECT_TRUE(log.has("Modulation wurde erkannt: Sonavis/Revox (Bi-Phase)"));
}

TEST_F(Detect, BiPhaseHalvesMustBeOneToTwo) {
    loadCapture(s, biphase(22, 21, 44, 43));
    EXPECT_TRUE(checkBiPhase(s));
    loadCapture(s, biphase(22, 21, 50, 49));  // long half 2.3 times the short one
    EXPECT_FALSE(checkBiPhase(s));
    loadCapture(s, biphase(22, 16, 44, 43));  // pulse and space halves too far apart
    EXPECT_FALSE(checkBiPhase(s));
}

TEST_F(Detect, ImonUsesTheFirstPairModulo256) {
    // 200 + 113 = 313 counts as 57; frame length 553. The data has one pulse
    // and one space length, so that no other family takes the frame.
    Ticks t{200, 113, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
    const TProtocol* p = detect(t);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, IMON);
    t[0] = 210;  // 67: no longer IMON, and nothing else fits
    std::size_t before = s.Protocols.size();
    EXPECT_EQ(detect(t), nullptr);
    EXPECT_EQ(s.Protocols.size(), before);
    EXPECT_TRUE(log.has("!!!--- Modulation konte nicht erkannt werden! ---!!!"));
}

TEST_F(Detect, Rc6Mode7IsTakenFromTheDecodedEntry) {
    TProtocol p;
    p.Modulation = BIPHASE;
    p.Bits = 37;
    p.Header = {70, 0};
    p.One.Pulse = 17;
    EXPECT_TRUE(checkRC6_Mode7(s, p));
    p.Header.Pulse = 71;
    EXPECT_FALSE(checkRC6_Mode7(s, p));
    p.Header = {62, 0};
    EXPECT_TRUE(checkRC6_Mode7(s, p));
    p.Header.Space = 1;
    EXPECT_FALSE(checkRC6_Mode7(s, p));
}

TEST_F(Detect, CompareBitArrayGivesUpAfterTheFirstLongMissingMember) {
    LengthSet set;
    set.set(10);
    set.set(60);
    set.set(100);
    EXPECT_TRUE(compareBitArray(s, 11, set));
    EXPECT_TRUE(compareBitArray(s, 61, set));
    EXPECT_FALSE(compareBitArray(s, 100, set));  // 60 > 50 did not match: search ends
    EXPECT_FALSE(compareBitArray(s, 30, LengthSet{}));
}

TEST_F(Detect, EnrichmentOffersThePreviousFrameLengths) {
    // Previous frame knew spaces 10 and 35; the new one shows only 10s.
    ASSERT_NE(detect(pulseDistance(false)), nullptr);
    Ticks allZero{100, 50};
    for (int i = 0; i < 16; ++i) {
        allZero.push_back(10);
        allZero.push_back(10);
    }
    allZero.push_back(10);
    const TProtocol* p = detect(allZero);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, PDM);
    EXPECT_EQ(p->One.Space, 35);
}

// --- tolerance ------------------------------------------------------------

namespace {
std::vector<TCoding> biphaseTemplate() {
    auto c = rivo::test::emptyCodings(20);
    TProtocol t = rivo::test::tmpl(BIPHASE);
    t.Zero = {19, 18};
    t.One = {41, 40};
    c[7] = rivo::test::coding(7, "Test-BiPhase", t);
    return c;
}
}  // namespace

TEST_F(Detect, ToleranceRisesUntilACodingMatches) {
    s.Codings = biphaseTemplate();
    const TProtocol* p = detect(biphase(22, 21, 44, 43));  // every length 3 off
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Coding, 7);
    EXPECT_EQ(s.Tolerance, 3);
    EXPECT_EQ(p->EPS, 3);
    EXPECT_TRUE(log.has("Es konnte kein passendes Coding gefunden werden."));
    EXPECT_TRUE(log.has("Error-Toleranz wird auf 3 erhöht und erneut nach passendem Coding gesucht."));
}

TEST_F(Detect, ToleranceSearchStopsAtHalfTheSymbolDistance) {
    s.Codings = biphaseTemplate();
    // Short halves 9 and long ones 15 ticks off; the limit is
    // (56 - 28) / 2 - 2 = 12: the search goes up to 12, then gives up and
    // restores the tolerance.
    const TProtocol* p = detect(biphase(28, 27, 56, 55));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Modulation, BIPHASE);
    EXPECT_EQ(p->Coding, 0);
    EXPECT_EQ(s.Tolerance, 2);
    EXPECT_EQ(p->EPS, 2);
    EXPECT_TRUE(log.has("Error-Toleranz wird auf 12 erhöht und erneut nach passendem Coding gesucht."));
    EXPECT_FALSE(log.hasPrefix("Error-Toleranz wird auf 13"));
    EXPECT_TRUE(log.has(
        "max. Wert für die Fehler-Toleranz erreicht. Suche nach passendem Coding wird abgebrochen."));
}

TEST_F(Detect, PulseDistanceEntryStopsTheSearchAtOnce) {
    const TProtocol* p = detect(pulseDistance(false));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Coding, 0);
    EXPECT_EQ(p->One.Pulse, 0);
    EXPECT_FALSE(log.hasPrefix("Error-Toleranz wird auf"));
    EXPECT_TRUE(log.hasPrefix("max. Wert für die Fehler-Toleranz erreicht."));
}

TEST_F(Detect, SpreadOfTheClustersRaisesTheTolerance) {
    // Spaces 14, 16 and 13 form one cluster with spread 3: EPS (3+1)/2+1 = 3.
    Ticks t = rivo::test::sirc12(5, 1);
    t[5] = 16;
    t[7] = 13;
    const TProtocol* p = detect(t);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(s.Tolerance, 3);
    EXPECT_TRUE(log.has("Fehler-Toleranzwert wurde berechnet: 3"));
}

TEST_F(Detect, NrcStateMarksTheEntries) {
    s.NRC17State = 2;
    const TProtocol* p = detect(rivo::test::sirc12(5, 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->NRC17, 1);
}

TEST_F(Detect, DecodeCodeLogsTheModulation) {
    ASSERT_NE(detect(rivo::test::sirc12(5, 1)), nullptr);
    EXPECT_TRUE(log.has("Starte Dekodierung des Codes unter Verwendung der Modulation Pulse Width Modulation"));
    AnalysisState empty;
    EXPECT_TRUE(decodeCode(empty));  // nothing to decode, nothing touched
}
