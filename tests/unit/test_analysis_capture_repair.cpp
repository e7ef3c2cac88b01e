// Lengths of a real capture that belong to no symbol: a noise spike inside a
// space, a lead-in train before the frame, a pulse-distance frame's closing
// mark, a bi-phase frame's gap of whole bit times; and pulse-distance
// remotes that send their marks long. Each first on
// small synthesized captures, then on the real remotes that showed it,
// scored as the accuracy command scores them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DetectFixtures.h"
#include "analysis/Capture.h"
#include "analysis/CaptureRepair.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "remote/TeachScore.h"

using namespace rivo::analysis;
using rivo::remote::RecordedPress;
using rivo::sim::exactFrame;
using rivo::test::bytes;
using rivo::test::lengths;
using rivo::test::pulseDistanceTicks;
using Ints = std::vector<int>;

namespace {

// NEC-shaped: header, 16 bits of 13/13 and 13/40, stop mark.
Ints necLike(std::uint64_t value) { return pulseDistanceTicks(213, 106, 13, 13, 40, value, 16); }

// `at` replaced by the lengths given.
Ints splice(Ints t, std::size_t at, const Ints& with) {
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(at));
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), with.begin(), with.end());
    return t;
}

Ints concat(std::initializer_list<Ints> parts) {
    Ints out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Position of the first space of 40 ticks.
std::size_t firstLongSpace(const Ints& t) {
    for (std::size_t i = 1; i < t.size(); i += 2)
        if (t[i] == 40) return i;
    return 0;
}

struct Analysed : ::testing::Test {
    AnalysisState s;
    void SetUp() override {
        ASSERT_TRUE(readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
        DetectionCounters c;
        startProtocolDetection(s, c);
    }
    const TProtocol* analyse(const Ints& t) {
        storeCapture(s, bytes(t));
        if (!analyseCapture(s)) return nullptr;
        return &s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)];
    }
    std::string name(const TProtocol* p) { return p ? codingName(s, p->Coding) : "(not decoded)"; }
};

}  // namespace

TEST(NoiseSpike, OnlyAShortMarkInsideADataSpaceIsMerged) {
    const Ints frame = necLike(0xA5C3);
    const std::size_t one = firstLongSpace(frame);
    ASSERT_GT(one, 2u);
    Ints beyond = frame;
    while (beyond.size() < 140) beyond.insert(beyond.end(), frame.begin() + 2, frame.end());
    struct Case {
        const char* what;
        Ints capture;
        int merged;
    };
    const std::vector<Case> cases = {
        {"spike inside a 1 space", splice(frame, one, {29, 4, 7}), 1},
        {"two spikes", splice(splice(frame, one, {29, 4, 7}), one + 6, {5, 3, 32}), 2},
        {"a clean frame", frame, 0},
        // Nothing else lasts 106 ticks: no space tells what the spike split.
        {"spike inside the header space", splice(frame, 1, {50, 4, 52}), 0},
        // The pause between two frames: what follows it finds the boundary.
        {"spike inside the pause", concat({frame, {150, 4, 20}, frame}), 0},
        {"a mark as long as half the others", splice(frame, one, {27, 7, 6}), 0},
        // Pulse width: the short marks are symbols, and no space lasts as
        // long as one with a short mark inside.
        {"SIRC", lengths(exactFrame({"SIRC", 0x15, 0x2A})), 0},
        {"RECS80: every mark short", lengths(exactFrame({"RECS80", 2, 42, true})), 0},
        {"capture longer than stored", splice(beyond, one, {29, 4, 7}), 0},
    };
    for (const auto& c : cases) {
        CaptureTables cap;
        storeCapture(cap, bytes(c.capture));
        const int before = cap.IR_BufferLength;
        EXPECT_EQ(mergeNoiseSpikes(cap), c.merged) << c.what;
        EXPECT_EQ(cap.IR_BufferLength, before - 2 * c.merged) << c.what;
        if (c.merged == 1) {
            EXPECT_EQ(lengthAt(cap, static_cast<int>(one)), 40) << c.what;
            EXPECT_EQ(lengthAt(cap, static_cast<int>(one) + 1), c.capture[one + 3]) << c.what;
        }
    }
}

TEST(LeadIn, OnlyATrainWithoutBitsBeforeAFrameIsSkipped) {
    Ints train;
    for (int i = 0; i < 8; ++i) train.insert(train.end(), {24, 24});
    train.pop_back();
    const Ints frame = pulseDistanceTicks(0, 0, 23, 24, 70, 0x5A3, 16);
    struct Case {
        const char* what;
        Ints capture;
        int dropped;
    };
    const std::vector<Case> cases = {
        {"train, pause, frame", concat({train, {210}, frame}), 16},
        {"a frame and its repetition", concat({frame, {210}, frame}), 0},
        {"a frame alone", frame, 0},
        {"train with nothing after it", concat({train, {210, 23, 24, 23}}), 0},
        {"two marks are no train", concat({{24, 24, 24}, {210}, frame}), 0},
    };
    for (const auto& c : cases) {
        CaptureTables cap;
        storeCapture(cap, bytes(c.capture));
        EXPECT_EQ(skipDatalessLeadIn(cap, 2), c.dropped) << c.what;
        if (c.dropped == 0) continue;
        EXPECT_EQ(cap.IR_BufferLength, static_cast<int>(frame.size())) << c.what;
        EXPECT_EQ(lengthAt(cap, 0), frame[0]) << c.what;
        EXPECT_EQ(lengthAt(cap, 1), frame[1]) << c.what;
    }
}

TEST(BiphaseGap, OnlyAGapOfWholeBitTimesInsideABiphaseFrameIsClosed) {
    const Ints frame = lengths(rivo::test::biphaseTicks(0xB5A3C, 20, 21, true));
    std::size_t at = 9;
    while (at % 2 == 0 || frame[at] != 21) ++at;
    ASSERT_LT(at + 6, frame.size());
    const auto widened = [&](std::size_t pos, int by) {
        Ints t = frame;
        t[pos] += by;
        return t;
    };
    struct Case {
        const char* what;
        Ints capture;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"gap of two bit times", widened(at, 84), true},
        {"gap of three bit times", widened(at, 126), true},
        {"no gap", frame, false},
        // One and a half bit times: not whole bits, a damaged frame.
        {"three half bits", widened(at, 42), false},
        {"a long space after the first mark: a header", concat({{21, 126}, Ints(frame.begin() + 2, frame.end())}), false},
        {"a long mark", widened(at - 1, 84), false},
        {"NEC", lengths(exactFrame({"NEC", 0x04, 0x10})), false},
    };
    for (const auto& c : cases) {
        CaptureTables cap;
        storeCapture(cap, bytes(c.capture));
        EXPECT_EQ(closeBiphaseGap(cap), c.closed) << c.what;
        if (!c.closed) continue;
        // The half bits on both sides of the gap are what they were.
        Ints after(cap.IR_Buffer.begin(), cap.IR_Buffer.begin() + storedLength(cap));
        EXPECT_EQ(after, frame) << c.what;
    }
}

// The closing mark carries no bit: a frame whose closing mark is long reads
// as the same frame with an ordinary one. A pulse-width frame's last mark
// and a bi-phase frame's are bits and stay symbols.
TEST_F(Analysed, ALongClosingMarkReadsAsTheFrameWithAnOrdinaryOne) {
    const Ints plain = lengths(exactFrame({"NEC", 0x04, 0x10}));
    Ints longStop = plain;
    longStop.back() = 28;
    const TProtocol* reference = analyse(plain);
    ASSERT_NE(reference, nullptr);
    const TProtocol expected = *reference;
    DetectionCounters fresh;
    startProtocolDetection(s, fresh);
    const TProtocol* p = analyse(longStop);
    ASSERT_NE(p, nullptr) << "a long closing mark";
    EXPECT_EQ(name(p), "NEC");
    EXPECT_EQ(p->Code, expected.Code);
    EXPECT_EQ(p->Bits, expected.Bits);

    struct Case {
        const char* what;
        Ints capture;
    };
    Ints sircLastOne = lengths(exactFrame({"SIRC", 0, 0}));
    sircLastOne.back() = 28;
    const std::vector<Case> kept = {
        {"pulse width, the last bit the only 1", sircLastOne},
        // Manchester halves of 10 and 20 ticks after a leader; the last
        // mark is the only long one.
        {"bi-phase with a leader", {100, 50, 10, 10, 10, 20, 10, 10, 10, 20, 10, 10, 10, 20, 10, 10, 10, 20, 10, 10, 20}},
    };
    for (const auto& c : kept) {
        CaptureTables cap;
        storeCapture(cap, bytes(c.capture));
        const int before = static_cast<int>(c.capture.size());
        AnalysisState t;
        storeCapture(t, bytes(c.capture));
        decodeIR_Buffer(t);
        bool lastIsSymbol = false;
        for (const TDecode& e : t.PulseLengths)
            for (std::uint8_t m : e.Buffer) lastIsSymbol |= m == c.capture[static_cast<std::size_t>(before - 1)];
        EXPECT_TRUE(lastIsSymbol) << c.what;
    }
}

// A remote whose chip sends NEC's marks long (650 to 700 us) and its header
// space a little long, spaces as they should be, is NEC; a receiver's
// stretch (marks long, spaces short by as much) is NEC as before; marks
// longer than any stretch, or other protocols, are not taken for it.
TEST_F(Analysed, LongMarksWithSpacesAsSentFitPulseDistanceDefinitions) {
    const Ints nec = lengths(exactFrame({"NEC", 0x00, 0x5A}));
    const auto edit = [&](int markBy, int spaceBy, int headerSpaceBy) {
        Ints t = nec;
        for (std::size_t i = 2; i < t.size(); ++i) t[i] += i % 2 == 0 ? markBy : spaceBy;
        t[1] += headerSpaceBy;
        return t;
    };
    struct Case {
        const char* what;
        Ints capture;
        std::string protocol;
    };
    const std::vector<Case> cases = {
        {"marks 3 long, header space 4 long", edit(3, 0, 4), "NEC"},
        {"marks 3 long, spaces 3 short", edit(3, -3, 0), "NEC"},
        {"marks 9 long", edit(9, 0, 0), "Unbekannt (Pulsabstand)"},
        {"Pioneer", lengths(exactFrame({"Pioneer", 0x12, 0x34})), "Pioneer"},
    };
    for (const auto& c : cases) {
        DetectionCounters counters;
        startProtocolDetection(s, counters);
        const TProtocol* p = analyse(c.capture);
        std::string got = name(p);
        // NEC and its bit-serial reading carry one name.
        EXPECT_EQ(got, c.protocol) << c.what;
    }
}

namespace {

// Real remotes, one press per key, as recorded.
// A fan: NEC with marks of 15 to 16 ticks and a 110-tick header space.
const std::vector<RecordedPress> kFan = {
    {"Temp_Up", {229, 110, 15, 13, 16, 12, 16, 12, 15, 14, 16, 12, 16, 12, 15, 14, 16, 13, 16, 40, 16, 40, 15, 41, 16, 40, 15, 40, 15, 41, 16, 40, 16, 40, 15, 41, 16, 12, 15, 41, 16, 12, 15, 41, 16, 12, 15, 14, 16, 12, 16, 12, 15, 41, 16, 12, 15, 42, 16, 12, 15, 41, 16, 40, 16, 40, 15}},
    {"Temp_Down", {226, 111, 15, 13, 16, 12, 16, 12, 15, 13, 15, 12, 16, 12, 15, 13, 16, 12, 16, 40, 15, 40, 15, 41, 16, 40, 15, 40, 15, 41, 16, 40, 15, 40, 15, 13, 16, 12, 16, 12, 15, 41, 16, 40, 16, 12, 16, 12, 15, 14, 16, 40, 15, 41, 16, 40, 16, 12, 16, 12, 15, 41, 16, 40, 16, 40, 15}},
    {"Swing", {220, 106, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 13, 14, 14, 14, 40, 14, 39, 14, 40, 14, 39, 14, 39, 14, 40, 14, 40, 14, 40, 14, 13, 14, 40, 14, 40, 14, 39, 14, 39, 14, 14, 14, 40, 14, 13, 14, 39, 14, 14, 14, 14, 14, 14, 14, 14, 14, 40, 14, 14, 14, 40, 14}},
};
// An LED strip: NEC whose closing mark lasts twice the others.
const std::vector<RecordedPress> kLedStrip = {
    {"On", {214, 109, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 39, 15, 12, 15, 39, 15, 12, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 13, 15, 39, 15, 39, 15, 12, 15, 39, 15, 12, 29}},
    {"Off", {214, 109, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 13, 15, 13, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 39, 15, 12, 15, 39, 15, 39, 15, 12, 15, 39, 15, 12, 15, 12, 15, 13, 15, 39, 15, 12, 15, 12, 15, 39, 15, 12, 15, 39, 15, 39, 28}},
    {"Brightness", {214, 109, 15, 39, 15, 13, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 12, 15, 39, 15, 13, 15, 39, 15, 12, 15, 39, 15, 13, 15, 39, 15, 39, 15, 39, 15, 12, 15, 39, 15, 12, 15, 12, 15, 39, 15, 12, 15, 12, 15, 12, 15, 39, 15, 12, 15, 39, 15, 39, 15, 13, 15, 39, 28}},
    {"30_min", {214, 109, 15, 39, 15, 12, 16, 38, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 13, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 12, 15, 39, 15, 39, 15, 39, 15, 12, 15, 12, 15, 12, 15, 12, 15, 39, 15, 39, 15, 12, 15, 12, 15, 39, 15, 39, 15, 39, 15, 39, 15, 12, 15, 12, 28}},
};
// A candle: eight marks without bits, a pause, then the frame.
const std::vector<RecordedPress> kCandle = {
    {"Off", {24, 24, 24, 24, 24, 24, 23, 24, 23, 24, 23, 24, 23, 24, 23, 210, 23, 24, 24, 24, 24, 24, 23, 24, 23, 24, 23, 24, 23, 24, 23, 71, 23, 24, 23, 24, 23, 24, 23, 24, 23, 70, 23, 24, 23, 69, 24, 25, 23, 24, 23, 69, 24, 24, 24, 69, 23, 24, 23, 24, 23, 24, 23, 24, 24}},
    {"On", {23, 24, 23, 24, 23, 24, 23, 24, 23, 24, 23, 24, 23, 24, 23, 210, 23, 24, 23, 24, 23, 24, 23, 24, 23, 24, 23, 24, 23, 24, 23, 71, 23, 24, 24, 24, 23, 24, 23, 24, 23, 24, 23, 70, 23, 24, 24, 70, 23, 70, 23, 24, 23, 70, 23, 24, 24, 24, 23, 24, 23, 24, 23, 25, 23}},
};
// A projector: 48-bit NEC layout; one press caught a 4-tick spike inside a
// 1 space (29, 4, 7).
const std::vector<RecordedPress> kProjector = {
    {"ZoomIN", {213, 104, 14, 12, 14, 12, 14, 12, 14, 39, 14, 39, 13, 13, 13, 13, 13, 13, 13, 39, 13, 13, 13, 13, 13, 39, 13, 13, 13, 40, 13, 40, 13, 39, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 39, 13, 13, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13, 13, 13, 40, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13}},
    {"ZoomOUT", {214, 105, 13, 12, 14, 13, 13, 13, 13, 40, 13, 39, 13, 12, 14, 13, 13, 12, 14, 39, 15, 12, 14, 13, 14, 39, 13, 13, 14, 39, 13, 40, 14, 38, 14, 13, 14, 39, 14, 13, 14, 29, 4, 7, 12, 12, 13, 13, 14, 13, 14, 38, 15, 39, 14, 13, 14, 38, 15, 13, 14, 39, 14, 39, 14, 38, 15, 12, 14, 12, 14, 12, 14, 12, 14, 12, 14, 12, 14, 12, 14, 12, 14, 13, 14, 39, 17, 36, 14, 39, 14, 39, 14, 39, 14, 39, 14, 39, 14, 39, 14}},
    {"AV_Mute", {214, 105, 13, 13, 13, 13, 13, 12, 14, 39, 14, 39, 14, 12, 14, 13, 13, 13, 13, 39, 14, 13, 13, 13, 13, 39, 13, 12, 14, 39, 14, 40, 13, 40, 13, 39, 14, 13, 13, 13, 13, 39, 13, 13, 13, 12, 15, 13, 14, 39, 14, 13, 14, 39, 14, 39, 14, 13, 14, 39, 14, 39, 14, 39, 14, 12, 14, 12, 14, 12, 14, 12, 14, 12, 15, 11, 15, 10, 16, 11, 15, 11, 15, 38, 15, 38, 15, 38, 15, 38, 15, 38, 14, 39, 14, 39, 13, 40, 13}},
};

// A CD recorder: bi-phase with a gap of two bit times after the address
// (126 or 105 ticks, with the half bits around it).
const std::vector<RecordedPress> kCdRecorder = {
    {"Door", {21, 21, 42, 42, 21, 21, 42, 42, 41, 126, 41, 42, 20, 21, 41, 42, 41, 22, 20, 21, 20, 21, 20, 21, 20, 21, 20}},
    {"Rec_type", {21, 21, 42, 42, 21, 21, 42, 42, 42, 126, 21, 21, 42, 42, 21, 21, 21, 21, 42, 21, 21, 42, 42, 42, 42}},
    {"Dimmer", {42, 21, 22, 41, 22, 20, 42, 42, 42, 105, 22, 20, 22, 20, 22, 41, 22, 20, 22, 20, 42, 21, 22, 20, 22, 20, 22, 20, 22, 20, 22}},
};

}  // namespace

// Each of these remotes had no protocol stored before: teach-in now stores
// one, every key reads and no two keys share a code.
TEST(RepairedRemotes, AreStoredWithEveryKeyApart) {
    struct Case {
        const char* what;
        const std::vector<RecordedPress>* presses;
    };
    const std::vector<Case> cases = {
        {"fan sending long marks", &kFan},
        {"LED strip with a long closing mark", &kLedStrip},
        {"candle with a lead-in train", &kCandle},
        {"projector with a spike in a space", &kProjector},
        {"CD recorder with a gap in its bi-phase frame", &kCdRecorder},
    };
    for (const auto& c : cases) {
        AnalysisState s;
        ASSERT_TRUE(readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
        const rivo::remote::RemoteScore r = rivo::remote::scoreRemote(s, *c.presses);
        EXPECT_TRUE(r.stored) << c.what;
        EXPECT_FALSE(r.raw) << c.what;
        EXPECT_EQ(r.framesDecoded, r.frames) << c.what;
        EXPECT_GT(r.distinguishablePairs, 0) << c.what;
        EXPECT_EQ(r.pairsApart, r.distinguishablePairs) << c.what;
        EXPECT_TRUE(r.falseDecodes.empty()) << c.what;
    }
}
