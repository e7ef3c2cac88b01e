// What a real receiver delivers: several frames in one capture, lengths
// stretched and jittered apart into extra clusters, pulse width with a
// constant bit period, protocols no definition lists, bit-serial frames of
// other lengths, RC5's toggle bit. Each against the program's own
// definitions file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DetectFixtures.h"
#include "analysis/Capture.h"
#include "analysis/CodingMatch.h"
#include "analysis/Decoders.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "analysis/ModulationChecks.h"
#include "analysis/SignalAnnotation.h"

using namespace rivo::analysis;
using Ticks = std::vector<int>;
using rivo::sim::exactFrame;
using rivo::test::bytes;
using rivo::test::lengths;
using rivo::test::pulseDistanceTicks;

namespace {

Ticks concat(std::initializer_list<Ticks> parts) {
    Ticks out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Every mark `stretch` ticks longer and every space as much shorter, then
// each length moved by the next offset of `noise` (cycled).
Ticks distort(Ticks t, int stretch, const std::vector<int>& noise = {}) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        t[i] += i % 2 == 0 ? stretch : -stretch;
        if (!noise.empty()) t[i] += noise[i % noise.size()];
        t[i] = std::max(1, t[i]);
    }
    return t;
}

struct RealFrames : ::testing::Test {
    AnalysisState s;
    void SetUp() override {
        ASSERT_TRUE(readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
        DetectionCounters c;
        startProtocolDetection(s, c);
    }
    // One capture as the first frame of a teach-in; the newest entry or nullptr.
    const TProtocol* analyse(const Ticks& t) {
        storeCapture(s, bytes(t));
        if (!analyseCapture(s)) return nullptr;
        return &s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)];
    }
    std::string name(const TProtocol* p) { return p ? codingName(s, p->Coding) : "(not decoded)"; }
};

// --- several frames in one capture ---------------------------------------

struct CutCase {
    const char* what;
    Ticks capture;
    int firstFrame;  // expected length of the first frame
};

Ticks shortPdm(int headerPulse, int headerSpace, unsigned value) {
    // Eight bits and no stop pulse; the synthesized frame ends in silence,
    // so the last data space is put back: the next frame follows at once.
    using rivo::sim::ticksToMicros;
    const rivo::sim::PulseTiming timing{ticksToMicros(headerPulse), ticksToMicros(headerSpace), ticksToMicros(13),
                                        ticksToMicros(12),          ticksToMicros(13),          ticksToMicros(38)};
    Ticks t = lengths(rivo::sim::exactCapture(rivo::sim::pulseWidthSignal(timing, value, 8)));
    t.push_back(value >> 7 & 1 ? 38 : 12);
    return t;
}

// Two keys of an air conditioner whose message is a bi-phase frame (halves
// of 23 ticks) after a header of 72/71, sent block after block without a
// gap: the next block's header pulse carries the last pulse half (93), and
// where a block starts with a space half, the header space carries it (94).
const Ticks kBiphaseBlocksCool = {
    72, 71, 22, 23, 23, 24, 22, 47, 22, 24, 45, 24, 23, 23, 22, 24, 23, 23, 22, 47, 22, 24, 45, 24, 22, 46, 46,
    24, 23, 23, 22, 24, 22, 24, 22, 24, 22, 46, 23, 24, 45, 24, 22, 22, 24, 23, 22, 24, 22, 24, 22, 24, 22, 24,
    21, 24, 22, 46, 24, 23, 93, 71, 22, 24, 22, 24, 22, 47, 22, 24, 45, 24, 22, 24, 22, 24, 22, 24, 22, 46, 23};
const Ticks kBiphaseBlocksOn = {
    72, 94, 45, 47, 45, 47, 44, 24, 22, 24, 22, 24, 22, 24, 22, 47, 22, 24, 45, 47, 22, 23, 45, 24, 23, 23, 22,
    23, 23, 24, 22, 24, 22, 24, 22, 47, 22, 24, 46, 23, 22, 24, 22, 24, 22, 24, 22, 25, 22, 23, 23, 23, 22, 24,
    23, 45, 23, 24, 92, 94, 46, 47, 45, 46, 46, 25, 21, 24, 22, 24, 22, 24, 22, 46, 23, 24, 45, 47, 22, 23};

// Six keys of a robot vacuum's remote: eight bits of 94 ticks each, a 1 a
// long pulse and a short space (71/24), a 0 the other way round; the last
// bit's space is the end of the capture. Codes 130, 129, 131, 136, 132, 133.
const std::vector<Ticks> kVacuumKeys = {
    {71, 24, 23, 71, 22, 72, 22, 71, 22, 71, 22, 71, 69, 24, 23},
    {71, 24, 23, 72, 22, 71, 22, 71, 22, 71, 22, 71, 22, 71, 69},
    {70, 24, 23, 71, 22, 71, 22, 71, 24, 70, 22, 71, 69, 25, 69},
    {71, 24, 23, 71, 22, 71, 22, 72, 68, 24, 23, 71, 22, 71, 22},
    {71, 24, 23, 71, 22, 71, 22, 71, 22, 72, 68, 24, 23, 71, 22},
    {71, 24, 23, 71, 22, 72, 22, 71, 22, 71, 69, 25, 22, 71, 69},
};

// Two keys of a fan's remote: a pulse-width code (marks 17 or 34 ticks,
// spaces 18), then repetitions of a short frame; each repetition opens with
// a mark the receiver clamped to 255 ticks and the 53-tick space that
// followed the capture's first mark, which the receiver measured as a
// single tick.
const Ticks kClampedRepeatPower = {1,  53, 18, 17, 17, 18, 18, 17, 18, 17, 18, 17, 34, 18, 18,  18, 17, 17, 18, 17,
                                   35, 18, 17, 18, 18, 17, 17, 18, 17, 18, 18, 17, 18, 18, 17,  18, 34, 18, 17, 18,
                                   17, 18, 17, 18, 34, 18, 255, 53, 17, 17, 35, 18, 255, 52, 18, 17, 34, 18};
const Ticks kClampedRepeatCool = {1,  52, 17, 18, 17, 18, 17, 18, 17, 18, 17, 18, 35, 17, 18,  17, 17, 18, 17, 18,
                                  34, 18, 18, 17, 34, 17, 35, 17, 18, 17, 18, 17, 35, 17, 17,  18, 35, 17, 18, 17,
                                  17, 18, 17, 18, 35, 17, 255, 52, 18, 17, 34, 17, 255, 53, 17, 18, 34, 17};

TEST(FirstFrame, CaptureIsCutWhereTheNextFrameStarts) {
    const Ticks nec = lengths(exactFrame({"NEC", 0x04, 0x10}));
    const Ticks sony = lengths(exactFrame({"SIRC", 1, 0x15}));
    Ticks sonyWithGap = sony;
    sonyWithGap.push_back(140);
    // A separator as long as the header space stays inside the frame.
    const Ticks separated = pulseDistanceTicks(192, 96, 12, 13, 36, 0xAA | 0x49 << 8, 16, 8, 96);
    // No header, every bit 40 ticks (10 + 30 or 30 + 10), the last bit's space the gap.
    using rivo::sim::ticksToMicros;
    const rivo::sim::PulseTiming period{0, 0, ticksToMicros(10), ticksToMicros(30), ticksToMicros(30), ticksToMicros(10)};
    const Ticks constantPeriod = lengths(rivo::sim::exactCapture(rivo::sim::pulseWidthSignal(period, 0xA49, 12)));
    const Ticks pausedTwice = concat({constantPeriod, {173}, constantPeriod});  // frames 173 ticks apart
    // RECS80: 7.5 ms data spaces are no pause.
    const Ticks recs80 = lengths(exactFrame({"RECS80", 2, 42, true}));

    const std::vector<CutCase> cases = {
        {"header repeated right after a data space", concat({shortPdm(106, 103, 0xA5), shortPdm(106, 102, 0xA5)}), 18},
        {"header repeated after a pause", concat({sonyWithGap, sony}), static_cast<int>(sony.size())},
        {"pause far longer than every space, no header", pausedTwice, static_cast<int>(constantPeriod.size())},
        {"one NEC frame", nec, static_cast<int>(nec.size())},
        {"separator as long as the header space", separated, static_cast<int>(separated.size())},
        {"bi-phase long halves are no header", lengths(exactFrame({"RC5", 20, 42})), 0},
        {"long data spaces of RECS80", recs80, static_cast<int>(recs80.size())},
        // A receiver measures the capture's first mark short while its gain
        // settles: the repetition's header is longer.
        {"header repeated a seventh longer", concat({shortPdm(169, 96, 0xA5), shortPdm(193, 96, 0xA5)}), 18},
        {"a mark a third longer repeats no header", concat({shortPdm(120, 96, 0xA5), shortPdm(160, 96, 0xA5)}), 0},
        // The first pair lasts as long as every bit after it: it is a bit,
        // and the same pair later in the frame is another one.
        {"a first pair as long as a bit is no header", kVacuumKeys[0], 0},
        {"bi-phase blocks: the header pulse carries the last half", kBiphaseBlocksCool, 60},
        {"bi-phase blocks: the first header space carries a half", kBiphaseBlocksOn, 58},
        // An air conditioner's message of two blocks 8 ms apart: the second
        // block does not start as the first one, it goes on with data.
        {"a pause inside a message of two blocks",
         concat({pulseDistanceTicks(216, 106, 14, 13, 40, 0xA5, 8), {190}, pulseDistanceTicks(14, 13, 14, 13, 40, 0x3C, 8)}),
         0},
        // A clamped mark repeats the header whatever the first mark measured.
        {"a clamped mark with the header space repeats the header", kClampedRepeatPower, 46},
        // A clamped mark less than three times the data marks may be data
        // (a code of long units whose longest runs the receiver clamps).
        {"a clamped mark near the data marks is data", {40, 60, 100, 20, 100, 20, 100, 20, 255, 60, 20, 20, 100, 20}, 0},
        // Long enough, but the space after it is no header space.
        {"a clamped mark with another space is no header",
         concat({Ticks(kClampedRepeatPower.begin(), kClampedRepeatPower.begin() + 47), {30, 17, 17, 35, 18}}), 0},
    };
    for (const auto& c : cases) {
        AnalysisState s;
        storeCapture(s, bytes(c.capture));
        const int expected = c.firstFrame > 0 ? c.firstFrame : static_cast<int>(c.capture.size());
        EXPECT_EQ(firstFrameLength(s, 2), expected) << c.what;
    }
}

// The keys differ in the first frame only; read with its repetitions as
// data, the code kept the repetitions' bits and lost the keys' own.
TEST_F(RealFrames, FrameEndsBeforeAClampedRepeatHeader) {
    const TProtocol* power = analyse(kClampedRepeatPower);
    ASSERT_NE(power, nullptr);
    const TProtocol first = *power;
    const TProtocol* cool = analyse(kClampedRepeatCool);
    ASSERT_NE(cool, nullptr);
    EXPECT_EQ(first.Modulation, PWM);
    EXPECT_EQ(cool->Modulation, PWM);
    EXPECT_EQ(first.Bits, cool->Bits);
    EXPECT_NE(first.Code, cool->Code);
}

TEST_F(RealFrames, RepeatedCaptureDecodesLikeItsFirstFrame) {
    const Ticks one = lengths(exactFrame({"SIRC", 3, 0x2A}));
    Ticks twice = one;
    twice.push_back(140);
    twice.insert(twice.end(), one.begin(), one.end());
    const TProtocol single = *analyse(one);
    const TProtocol* p = analyse(twice);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Bits, 12);
    EXPECT_EQ(p->Code, single.Code);
    EXPECT_EQ(name(p), "Sony SIRC 12 Bit");
    // The lengths after the first frame are gone, so a restart reads the same.
    EXPECT_EQ(s.IR_BufferLength, static_cast<int>(one.size()));
    EXPECT_EQ(lengthAt(s, static_cast<int>(one.size()) + 1), 0);
}

// Read from its first block, each key of the bi-phase air conditioner is a
// bi-phase frame of its own; read whole, the blocks ran together into one
// pulse-width-and-distance frame whose code kept only the last bits.
TEST_F(RealFrames, BiphaseBlocksSentWithoutGapReadAsTheirFirstBlock) {
    const TProtocol cool = *analyse(kBiphaseBlocksCool);
    const TProtocol* on = analyse(kBiphaseBlocksOn);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(cool.Modulation, BIPHASE);
    EXPECT_EQ(on->Modulation, BIPHASE);
    EXPECT_NE(cool.Code, on->Code);
}

// --- a glitch before the first frame ----------------------------------------

// Key presses of a fan remote: header 55/14, marks of 19 to 22 ticks, spaces
// of 15 and 31. "Oscillate" was caught after a glitch of 9 ticks.
const Ticks kFanPower = {56, 14, 22, 29, 20, 31, 20, 32, 19, 15, 19, 16, 19, 16, 19, 16, 19, 17, 19, 16, 19,
                         16, 19, 16, 19, 15, 19, 15, 19, 31, 19, 31, 19};
const Ticks kFanOscillate = {9,  213, 54, 16, 19, 31, 19, 31, 19, 31, 19, 15, 19, 15, 19, 16, 19, 16,
                             19, 33,  19, 16, 19, 16, 19, 15, 19, 15, 19, 31, 19, 15, 19, 31, 19};

TEST(LeadingGlitch, OnlyAShortMarkBeforeALongSpaceIsDropped) {
    struct Case {
        const char* what;
        Ticks capture;
        bool dropped;
    };
    Ticks beyond = kFanOscillate;
    while (beyond.size() < 140) beyond.insert(beyond.end(), kFanPower.begin() + 2, kFanPower.end());
    const std::vector<Case> cases = {
        {"glitch before a frame", kFanOscillate, true},
        {"a frame with its header", kFanPower, false},
        {"NEC", lengths(exactFrame({"NEC", 0x04, 0x10})), false},
        {"RECS80: long spaces, marks alike", lengths(exactFrame({"RECS80", 2, 42, true})), false},
        {"RC5 without its first half", lengths(exactFrame({"RC5", 20, 42})), false},
        {"glitch before a frame longer than a capture", beyond, false},
    };
    for (const auto& c : cases) {
        AnalysisState s;
        storeCapture(s, bytes(c.capture));
        const int before = s.IR_BufferLength;
        EXPECT_EQ(dropLeadingGlitch(s), c.dropped) << c.what;
        if (!c.dropped) continue;
        EXPECT_EQ(s.IR_BufferLength, before - 2) << c.what;
        EXPECT_EQ(lengthAt(s, 0), c.capture[2]) << c.what;
        EXPECT_EQ(lengthAt(s, before - 2), 0) << c.what;
    }
}

// Without the glitch the frame reads as the remote's other keys do, and the
// annotation shows the glitch outside the frame and the header after it.
TEST_F(RealFrames, AFrameAfterAGlitchReadsLikeTheOtherKeys) {
    const TProtocol power = *analyse(kFanPower);
    const TProtocol* oscillate = analyse(kFanOscillate);
    ASSERT_NE(oscillate, nullptr);
    EXPECT_EQ(oscillate->Modulation, power.Modulation);
    EXPECT_EQ(oscillate->Bits, power.Bits);
    EXPECT_NE(oscillate->Code, power.Code);

    const AnnotatedAnalysis a = annotateCapture(s.Codings, bytes(kFanOscillate));
    ASSERT_TRUE(a.decoded);
    ASSERT_EQ(a.durations.size(), kFanOscillate.size());
    EXPECT_FALSE(a.durations[0].inFrame);
    EXPECT_FALSE(a.durations[1].inFrame);
    EXPECT_EQ(a.durations[2].role, DurationRole::Header);
    EXPECT_EQ(a.durations[2].ticks, 54);
    EXPECT_EQ(a.durations[4].role, DurationRole::BitCell);
}

// --- a run keeps its protocol ---------------------------------------------------

// Four keys of a TV remote: header 110/102 or 109/103, pulses 14 to 16, spaces
// 13 and 40; some frames read bit-serially. The header lies at the edge of
// two listed protocols, and each frame alone fits one or the other.
const std::vector<Ticks> kTvKeys = {
    {110, 102, 16, 12, 16, 39, 16, 39, 15, 40, 15, 40, 15, 40, 15, 13, 15, 13, 15, 13, 15, 40, 15, 40, 15,
     40,  15,  40, 15, 40, 15, 13, 15, 13, 15, 40, 15, 40, 15, 13, 15, 13, 15, 13, 15, 13, 15, 40, 15, 13,
     15,  13,  15, 13, 15, 40, 15, 40, 15, 40, 15, 40, 15, 13, 15, 40, 15},
    {110, 102, 16, 12, 16, 39, 16, 39, 16, 39, 16, 39, 15, 40, 15, 13, 15, 13, 15, 13, 15, 40, 15, 40, 15,
     40,  15,  40, 15, 40, 15, 13, 15, 14, 14, 41, 14, 14, 14, 41, 15, 13, 15, 13, 15, 13, 15, 40, 15, 13,
     15,  13,  15, 40, 15, 13, 15, 40, 15, 40, 15, 40, 15, 13, 15, 40, 15},
    {109, 103, 16, 13, 15, 39, 16, 39, 16, 39, 16, 39, 15, 39, 15, 13, 15, 13, 15, 13, 16, 39, 15, 39, 15,
     40,  15,  40, 15, 40, 15, 13, 15, 13, 15, 40, 15, 13, 15, 40, 15, 13, 15, 40, 15, 40, 15, 13, 15, 40,
     15,  13,  15, 40, 15, 13, 15, 40, 15, 13, 15, 13, 15, 40, 15, 13, 14},
    {110, 102, 16, 12, 16, 39, 16, 39, 16, 39, 16, 39, 16, 39, 15, 13, 15, 13, 14, 14, 14, 41, 14, 41, 14,
     41,  14,  41, 14, 41, 14, 14, 14, 14, 14, 14, 14, 41, 14, 40, 14, 14, 14, 14, 14, 14, 14, 41, 14, 14,
     14,  41,  15, 13, 15, 13, 15, 40, 15, 40, 15, 40, 15, 13, 15, 40, 15},
};

// Pressed in turn, the keys are learned: once the run has a listed protocol,
// a frame that fits it keeps it, and the run does not flip between the two.
TEST_F(RealFrames, KeysWhoseHeaderSwingsAtTheEdgeOfTwoProtocolsAreLearned) {
    DetectionStream stream(s);
    bool stored = false;
    for (int press = 0; press < 24 && !stored; ++press) {
        const FrameReport r = stream.feed(bytes(kTvKeys[static_cast<std::size_t>(press) % kTvKeys.size()]));
        ASSERT_TRUE(r.decoded) << press;
        ASSERT_FALSE(r.step.giveUp) << press;
        stored = r.step.success;
    }
    ASSERT_TRUE(stored);
    EXPECT_EQ(s.CurrentProtocol.Modulation, PDM);
    EXPECT_EQ(s.CurrentProtocol.Bits, 32);
}

// --- frames longer than a capture ---------------------------------------------

// Pulse distance whose 1 space is the 0 space plus a bit time, 64 bits as
// an air conditioner sends them: the capture ends at bit 63. Bit-serially
// read, keys that differ near the end of the capture got one code.
TEST_F(RealFrames, AFrameLongerThanACaptureIsReadAsPulseDistance) {
    const auto frame = [](std::uint64_t value) { return pulseDistanceTicks(150, 75, 13, 13, 39, value, 64); };
    const std::uint64_t common = 0x2A5A5A5A5A5A5A;
    const TProtocol first = *analyse(frame(common | std::uint64_t{1} << 58));
    EXPECT_TRUE(s.FrameBeyondCapture);
    const TProtocol* second = analyse(frame(common | std::uint64_t{1} << 60));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first.Modulation, PDM);
    EXPECT_EQ(second->Modulation, PDM);
    EXPECT_NE(first.Code, second->Code);
}

// --- split clusters --------------------------------------------------------

TEST(SplitClusters, JitteredLengthsJoinDistinctLengthsStayApart) {
    struct Case {
        const char* what;
        std::vector<int> lengths;
        std::vector<int> clusters;  // expected representative lengths, ascending
    };
    const std::vector<Case> cases = {
        {"a mark stretched by more than the tolerance", {14, 15, 18, 17, 14, 40, 18, 41}, {16, 41}},
        {"one outlier opens no cluster of its own", {13, 13, 12, 13, 17, 13, 40, 39}, {14, 40}},
        {"four lengths seven ticks apart", {7, 14, 21, 28, 8, 13, 22, 27}, {8, 14, 22, 28}},
        {"half and whole bit of a bi-phase frame", {5, 10, 5, 5, 10, 10}, {5, 10}},
        {"RC6 one, two and three half bits", {10, 21, 31, 10, 21, 31}, {10, 21, 31}},
        {"pulse-distance spaces", {13, 40, 13, 40}, {13, 40}},
    };
    for (const auto& c : cases) {
        AnalysisState s;
        ADecode table{TDecode{}};
        for (int v : c.lengths) DecodeBits(s, table, static_cast<std::uint8_t>(v));
        joinSplitClusters(s, table);
        std::vector<int> got;
        for (std::size_t k = 0; k < table.size(); ++k) got.push_back(getSortedBitLength(table, static_cast<int>(k)));
        EXPECT_EQ(got, c.clusters) << c.what;
    }
}

// Whole captures through the analysis: frames whose symbol lengths lie close
// together keep them apart, frames whose lengths a receiver split keep
// their protocol.
TEST_F(RealFrames, CloseSymbolLengthsStayApartJitterIsJoined) {
    // Spaces of 16 bits, each with a short pulse before it.
    const auto spaced = [](int pulse, const std::vector<int>& spaces) {
        Ticks t;
        for (int sp : spaces) {
            t.push_back(pulse);
            t.push_back(sp);
        }
        t.push_back(pulse);
        return t;
    };
    const std::vector<int> bits16 = {0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0};
    std::vector<int> spaces2024, spaces10to40, spaces4levels;
    for (int b : bits16) spaces2024.push_back(b ? 24 : 20);
    for (std::size_t i = 0; i < bits16.size(); ++i) spaces4levels.push_back(std::vector<int>{10, 20, 30, 40}[i % 4]);
    struct Case {
        const char* what;
        Ticks capture;
        std::uint8_t modulation;
        int bits;
        int codeCount;
        std::uint32_t code;  // bytes 0..3
    };
    const std::vector<Case> cases = {
        {"pulse width 20/24, 5 bits", {20, 10, 20, 10, 24, 10, 20, 10, 20}, PWM, 5, 2, 0x04},
        {"pulse distance spaces 20/24, 16 bits", spaced(10, spaces2024), PDM, 16, 2, 0x4C94},
        {"pulse distance 21/24 from the lengths 20, 22, 24, 21", concat({{100, 50}, spaced(10, {20, 22, 24, 21})}),
         PDM, 4, 2, 0x2},
        {"four space lengths, two bits a symbol", spaced(10, spaces4levels), PDM, 16, 4, 0x1B1B1B1B},
    };
    for (const auto& c : cases) {
        DetectionCounters counters;
        startProtocolDetection(s, counters);
        const TProtocol* p = analyse(c.capture);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->Modulation, c.modulation) << c.what;
        EXPECT_EQ(p->Bits, c.bits) << c.what;
        EXPECT_EQ(p->CodeCount, c.codeCount) << c.what;
        const std::uint32_t code = p->Code[0] | p->Code[1] << 8 | p->Code[2] << 16 | static_cast<std::uint32_t>(p->Code[3]) << 24;
        EXPECT_EQ(code, c.code) << c.what;
    }
    // An NEC frame whose long spaces a receiver spread over 38 to 44 ticks
    // (split into two clusters while the table is built) is still NEC, with
    // the code of the clean frame.
    const Ticks nec = lengths(exactFrame({"NEC", 0x04, 0x08}));
    const Ticks split = distort(nec, 0, {0, 0, 0, -2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, -1});
    DetectionCounters counters;
    startProtocolDetection(s, counters);
    const TProtocol clean = *analyse(nec);
    startProtocolDetection(s, counters);
    const TProtocol* p = analyse(split);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(name(p), "NEC");
    EXPECT_EQ(p->Modulation, clean.Modulation);
    EXPECT_EQ(p->Code, clean.Code);
}

// --- receiver distortion -----------------------------------------------------

TEST_F(RealFrames, StretchedAndJitteredFramesKeepTheirProtocol) {
    const std::vector<int> noise = {1, -2, 0, 2, -1, 1, 0, -2, 2, -1};
    struct Case {
        const char* what;
        Ticks frame;
        const char* protocol;
    };
    const std::vector<Case> cases = {
        {"NEC", distort(lengths(exactFrame({"NEC", 0x40, 0x12})), 4, noise), "NEC"},
        {"Sony 12 bit", distort(lengths(exactFrame({"SIRC", 1, 0x33})), 3, noise), "Sony SIRC 12 Bit"},
        {"RC5", distort(lengths(exactFrame({"RC5", 5, 12})), 3, {1, 0, -1}), "RC5"},
        {"RC6", distort(rivo::test::rc6Ticks(0, false, 0x040C, 16), 2, {1, 0, -1, 0}), "RC6"},
    };
    for (const auto& c : cases) {
        DetectionCounters counters;
        startProtocolDetection(s, counters);
        EXPECT_EQ(name(analyse(c.frame)), c.protocol) << c.what;
    }
}

// --- on/off codes ---------------------------------------------------------------

// Recorded key presses of a projector remote (header 54/14, then marks and
// spaces of one or two units of 14 ticks) and of an LED wristband (no
// header, marks of one or two, spaces of one to four units of 17 ticks).
const Ticks kProjectorPower = {54, 14, 13, 14, 27, 14, 14, 14, 14, 28, 14, 28, 13, 14, 14,
                               14, 14, 14, 14, 14, 13, 14, 14, 14, 14, 14, 14, 14, 13};
const Ticks kProjectorHelp = {54, 14, 13, 14, 27, 14, 13, 14, 13, 28, 13, 14, 13, 28, 13,
                              14, 13, 14, 14, 14, 13, 14, 13, 14, 13, 14, 13, 14, 13};
const Ticks kWristbandRed = {33, 33, 17, 17, 17, 33, 17, 66, 17, 50, 33, 17, 17, 17, 17, 33, 33, 66, 33, 66, 17};
const Ticks kWristbandRed2 = {33, 33, 17, 17, 17, 50, 17, 50, 17, 50, 33, 17, 17, 17, 17, 33, 33, 66, 33, 66, 17};

TEST(Manchester, OnlyCodesWithALevelChangeInEveryBitReadAsManchester) {
    struct Case {
        const char* what;
        Ticks capture;
        bool manchester;
    };
    const std::vector<Case> cases = {
        {"bi-phase bits 1011 0010 1101", lengths(rivo::test::biphaseTicks(0xB2D, 12, 14, true)), true},
        {"bi-phase bits 0100 1101 0010", lengths(rivo::test::biphaseTicks(0x4D2, 12, 14, false)), true},
        {"on/off code of one and two units", kProjectorPower, false},
        {"on/off code, another key", kProjectorHelp, false},
    };
    for (const auto& c : cases) {
        AnalysisState s;
        storeCapture(s, bytes(c.capture));
        decodeIR_Buffer(s);
        EXPECT_EQ(readsAsManchester(s), c.manchester) << c.what;
    }
}

// Bi-phase frames without header that open with a half the receiver cannot
// see (a space): their first pulse is the second half of the first bit.
// Keys of a jukebox remote (halves of 12 ticks, ten bits): read from the
// space after the first pulse, the walk skips a long half as the partner of
// a short one and the keys lose the bits that tell them apart. Keys of a
// projector remote (halves of 14, 18 bits) whose first pulse is long: the
// bits were counted as if it were one half, 16 for one key and 17 for the
// next, and a key whose later pulses are all short was read as pulse
// distance behind a header.
TEST_F(RealFrames, ABiPhaseFrameThatOpensWithAnUnseenHalfKeepsItsPhase) {
    struct Case {
        const char* key;
        Ticks capture;
        int bits;
        int code;
    };
    const std::vector<Case> cases = {
        {"F2", {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 23, 24, 12, 12, 12}, 10, 0b1111111011},
        {"F3", {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 23, 12, 12, 24, 12, 12, 12}, 10, 0b1111110011},
        {"Vol Down", {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 23, 12, 12, 24, 12}, 10, 0b1111111001},
        {"Cur_up", {28, 27, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,
                    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 29, 14, 14},
         18, 0b101111111111111100},
        {"Cur_right", {30, 26, 15, 13, 15, 13, 15, 13, 15, 13, 30, 26, 15, 13, 15, 13,
                       15, 13, 15, 13, 15, 13, 15, 13, 15, 13, 15, 13, 15, 13, 15},
         18, 0b101111101111111111},
        // Its later pulses all short: the long first pulse is still a half,
        // not a header's pulse.
        {"Cur_right_btn", {28, 14, 14, 27, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,
                           14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14},
         18, 0b100111111111111111},
    };
    for (const auto& c : cases) {
        const TProtocol* p = analyse(c.capture);
        ASSERT_NE(p, nullptr) << c.key;
        EXPECT_EQ(p->Modulation, BIPHASE) << c.key;
        EXPECT_EQ(p->Bits, c.bits) << c.key;
        EXPECT_EQ(p->Code[0] | p->Code[1] << 8 | p->Code[2] << 16, c.code) << c.key;
    }
}

// Read as Manchester, such codes lose their long halves and two keys give
// one code; every mark and space is a symbol of its own instead.
TEST_F(RealFrames, OnOffCodesAreReadAsPulseWidthAndDistance) {
    const std::vector<std::pair<Ticks, Ticks>> keyPairs = {{kProjectorPower, kProjectorHelp},
                                                          {kWristbandRed, kWristbandRed2}};
    for (const auto& [a, b] : keyPairs) {
        DetectionCounters counters;
        startProtocolDetection(s, counters);
        const TProtocol first = *analyse(a);
        const TProtocol* second = analyse(b);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first.Modulation, PWDM);
        EXPECT_EQ(second->Modulation, PWDM);
        EXPECT_EQ(name(second), "Unbekannt (Pulsbreite und -abstand)");
        EXPECT_NE(first.Code, second->Code);
    }
}

// --- constant bit period ------------------------------------------------------

TEST_F(RealFrames, ConstantPeriodPulseWidthDecodesItsPulses) {
    // Header 144/11, then a long pulse with a short space or a short pulse
    // with a long space: every bit lasts 49 ticks.
    // Bits 1010 1100, first bit first; the last space is the end of the capture.
    using rivo::sim::ticksToMicros;
    auto frame = [](int zeroSpace, int oneSpace) {
        const rivo::sim::PulseTiming timing{ticksToMicros(144), ticksToMicros(11),      ticksToMicros(13),
                                            ticksToMicros(zeroSpace), ticksToMicros(37), ticksToMicros(oneSpace)};
        return lengths(rivo::sim::exactCapture(rivo::sim::pulseWidthSignal(timing, 0b10101100, 8, false)));
    };
    const Ticks t = frame(35, 12);
    ASSERT_EQ(t.size(), 17u);
    const TProtocol* p = analyse(t);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modulation, PWM);
    EXPECT_EQ(p->Bits, 8);
    EXPECT_EQ(p->Code[0], 0b10101100);
    EXPECT_EQ(p->Zero.Pulse, 13);
    EXPECT_EQ(p->One.Pulse, 37);
    EXPECT_EQ(p->Zero.Space, 12);

    // Two pulse and two space lengths whose sums vary are not this.
    const Ticks varying = frame(12, 35);
    storeCapture(s, bytes(varying));
    decodeIR_Buffer(s);
    EXPECT_FALSE(checkConstantPeriod(s));
}

// The vacuum remote's first pair is its first bit, not a header: the whole
// capture is one frame of eight bits, read from the pulses.
TEST_F(RealFrames, AConstantPeriodCodeThatOpensWithALongPulseReadsItsEightBits) {
    const std::vector<int> codes = {130, 129, 131, 136, 132, 133};
    for (std::size_t k = 0; k < kVacuumKeys.size(); ++k) {
        const TProtocol* p = analyse(kVacuumKeys[k]);
        ASSERT_NE(p, nullptr) << k;
        EXPECT_EQ(p->Modulation, PWM) << k;
        EXPECT_EQ(p->Bits, 8) << k;
        EXPECT_EQ(p->Code[0], codes[k]) << k;
    }
}

// A toy robot's remote: header 160/80, marks of 20, a 0 a space of 20 and a
// 1 one of 81; the last bit's space is the end of the capture. A key with a
// single 1 has one long space, which is a bit like those of the keys before
// it, not a separator.
TEST_F(RealFrames, ALongSpaceTheRemoteUsesAsABitIsNoSeparator) {
    const TProtocol* two = analyse({165, 80, 21, 20, 20, 20, 21, 20, 20, 81, 21, 19, 20, 20, 21, 81, 19});
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Modulation, PDM);
    EXPECT_EQ(two->Code[0], 0b0001001);
    const TProtocol* last = analyse({162, 80, 19, 20, 21, 20, 20, 20, 21, 20, 21, 20, 20, 19, 20, 82, 19});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Separator, 0);
    EXPECT_EQ(last->Bits, 7);
    EXPECT_EQ(last->Code[0], 0b0000001);
    const TProtocol* fifth = analyse({158, 80, 21, 20, 21, 20, 21, 20, 20, 20, 20, 81, 19, 20, 20, 20, 21});
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->Bits, 7);
    EXPECT_EQ(fifth->Code[0], 0b0000100);
}

// --- unlisted protocols --------------------------------------------------------

Ticks unlisted(unsigned key) {
    // Header 52/18, marks 18, spaces 17/35: 21 bits that no definition lists.
    return pulseDistanceTicks(52, 18, 18, 17, 35, 0x1F9000u | key, 21);
}

TEST_F(RealFrames, UnlistedProtocolIsLearnedWithItsMeasuredLengths) {
    DetectionStream stream(s);
    FrameReport last;
    for (unsigned key = 1; key <= 6 && !stream.stored(); ++key) last = stream.feed(bytes(unlisted(key * 37)));
    ASSERT_TRUE(stream.stored().has_value());
    const TProtocol& p = *stream.stored();
    EXPECT_EQ(stream.storedName(), "Unbekannt (Pulsabstand)");
    EXPECT_TRUE(isUnlistedCoding(s, p.Coding));
    EXPECT_NE(p.Coding, 0);
    EXPECT_EQ(p.Modulation, PDM);
    EXPECT_EQ(p.Bits, 21);
    EXPECT_EQ(p.Header, (TBit{52, 18}));
    EXPECT_EQ(p.Zero, (TBit{18, 17}));
    EXPECT_EQ(p.One.Space, 35);
    // Nothing of a definition is forced on it: no mask, toggle bit or mode.
    EXPECT_EQ(p.Mask, T6ByteArray{});
    EXPECT_EQ(p.ToggleBit, 0);
    EXPECT_EQ(p.Mode, 0);
    EXPECT_EQ(p.Template, 0);
}

TEST_F(RealFrames, CatchAllStepsInOnlyWhenNothingElseFits) {
    const TProtocol* nec = analyse(lengths(exactFrame({"NEC", 0x01, 0x02})));
    ASSERT_NE(nec, nullptr);
    EXPECT_FALSE(isUnlistedCoding(s, nec->Coding));
    for (std::uint8_t m : {PDM, PWM, PWDM, BIPHASE, SERIAL}) {
        const std::uint8_t c = catchAllCoding(s, m);
        EXPECT_NE(c, 0) << int(m);
        EXPECT_TRUE(isUnlistedCoding(s, c));
        EXPECT_EQ(s.Codings[c].Protocol.Modulation, m);
    }
    EXPECT_EQ(catchAllCoding(s, RC5), 0);
    EXPECT_TRUE(isUnlistedCoding(s, 0));
}

// --- bit counts of the bit-serial templates -------------------------------------

TEST_F(RealFrames, BitSerialTemplatesTakeOnlyTheirBitCounts) {
    // A 48-bit frame with NEC timing: read bit-serially it is no NEC frame.
    const Ticks long48 = pulseDistanceTicks(213, 106, 13, 13, 40, 0x00FF00FF00FFull, 48);
    const TProtocol* p = analyse(long48);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(name(p), "NEC");
    // An air-conditioner frame with Samsung's header is no Samsung frame.
    DetectionCounters c;
    startProtocolDetection(s, c);
    const Ticks ac = pulseDistanceTicks(106, 106, 13, 13, 39, 0x0123456789ABull, 48);
    p = analyse(ac);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(name(p), "Samsung");
    EXPECT_NE(name(p), "Samsung32");
    // NEC extended keeps its name whatever the number of 1 bits in its address.
    for (unsigned address : {0x0000u, 0x00FFu, 0x1234u, 0xFFFFu}) {
        startProtocolDetection(s, c);
        EXPECT_EQ(name(analyse(lengths(exactFrame({"NECext", address, 0x10})))), "NEC") << address;
    }
}

// --- RC5 toggle bit ----------------------------------------------------------------

TEST_F(RealFrames, Rc5ToggleBitStaysInTheCodeAtBit12) {
    for (int toggle : {0, 1}) {
        AnalysisState one;
        rivo::test::loadLengths(one, lengths(exactFrame({"RC5", 5, 12, toggle != 0})));
        TProtocol p;
        decodeRC5(one, p);
        EXPECT_EQ(p.Code[0], 0x8C) << toggle;
        EXPECT_EQ(p.Code[1], 0x02 | (toggle ? 0x10 : 0)) << toggle;
        EXPECT_EQ(p.ToggleBit, 12);
    }
}

}  // namespace
