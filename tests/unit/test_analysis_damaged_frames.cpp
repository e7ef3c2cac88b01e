// Captures a recording damaged, and remotes whose frames outgrow a capture:
// lengths torn by a flash or a dropout, frames whose beginning the receiver
// missed, and frames that give every key one code because the keys differ
// beyond what the receiver records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DetectFixtures.h"
#include "analysis/CutFrame.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "analysis/GlitchMerge.h"
#include "analysis/SignalAnnotation.h"
#include "remote/TeachScore.h"

using namespace rivo::analysis;
using rivo::remote::RecordedPress;
using rivo::test::bytes;
using rivo::test::loadLengths;
using rivo::test::pulseDistanceTicks;
using Ints = std::vector<int>;

namespace {

AnalysisState definitions() {
    AnalysisState s;
    EXPECT_TRUE(readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
    return s;
}

Ints storedLengths(const AnalysisState& s) {
    return {s.IR_Buffer.begin(), s.IR_Buffer.begin() + s.IR_BufferLength};
}

// A fan's pulse-width code of 12 bits without header, MSB first: a 1 is a
// long mark and a short space (29/11), a 0 the reverse (10/30); the frame
// is sent twice with a pause of 188 ticks.
Ints fanFrame(unsigned code) {
    Ints frame;
    for (int bit = 11; bit >= 0; --bit) {
        const bool one = (code >> bit) & 1U;
        frame.push_back(one ? 29 : 10);
        frame.push_back(one ? 11 : 30);
    }
    frame.back() = 188;
    Ints twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end() - 1);
    return twice;
}

// The same as a recording tore it: a 2-tick flash before the first mark,
// and one in every long space of the first frame (30 -> 10, 2, 18).
Ints tornFanFrame(unsigned code) {
    const Ints clean = fanFrame(code);
    Ints torn = {2, 148};
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (i % 2 == 1 && clean[i] == 30 && i < 24) {
            torn.insert(torn.end(), {10, 2, 18});
        } else {
            torn.push_back(clean[i]);
        }
    }
    return torn;
}

}  // namespace

TEST(GlitchMerge, TornLengthsAreJoinedAndFastCodesLeftAlone) {
    struct Row {
        const char* name;
        Ints in;
        Ints out;
        int leading, joined;
    };
    const std::vector<Row> rows = {
        // A fan remote's capture from the corpus: a flash before the frame
        // and two in its spaces.
        {"flashes in spaces", {2, 148, 29, 11, 29, 11, 9, 10, 2, 18, 10, 10, 2, 18, 29, 11, 9, 30, 12, 28, 12},
         {29, 11, 29, 11, 9, 30, 10, 30, 29, 11, 9, 30, 12, 28, 12}, 2, 2},
        // An LED string's NEC header from the corpus, its mark torn by a
        // 127 us dropout: 177 + 2 + 33 = 212.
        {"dropout in a header mark", {177, 2, 33, 106, 14, 12, 14, 13, 14, 39, 14, 39, 14, 13, 14},
         {212, 106, 14, 12, 14, 13, 14, 39, 14, 39, 14, 13, 14}, 0, 1},
        // Marks of 3 ticks are the code's own (a Sharp-like code whose
        // receiver cut its marks short): nothing joined.
        {"short marks of their own", {3, 48, 3, 22, 2, 22, 3, 48, 3, 22, 3}, {3, 48, 3, 22, 2, 22, 3, 48, 3, 22, 3}, 0,
         0},
        // A run of equally short lengths is a fast code, not a torn one.
        {"fast run", {3, 3, 3, 243, 3, 3, 3, 9, 3, 243, 3, 3, 3}, {3, 3, 3, 243, 3, 3, 3, 9, 3, 243, 3, 3, 3}, 0, 0},
        // The last stored length may be cut: no glitch at the end.
        {"short last length", {20, 20, 20, 40, 20, 40, 20, 20, 2}, {20, 20, 20, 40, 20, 40, 20, 20, 2}, 0, 0},
        // A fan's capture from the corpus: its header mark measured one tick,
        // as the receiver does where it clamps the repetition's header mark
        // at 255: a header, not a flash, so it stays.
        {"one-tick header beside a clamped mark", {1, 53, 18, 17, 18, 17, 34, 18, 17, 18, 255, 53, 18, 17, 18},
         {1, 53, 18, 17, 18, 17, 34, 18, 17, 18, 255, 53, 18, 17, 18}, 0, 0},
        // A joined length longer than a byte holds stays the longest one.
        {"capped at 255", {20, 200, 2, 100, 20, 20, 20, 20, 20}, {20, 255, 20, 20, 20, 20, 20}, 0, 1},
    };
    for (const Row& row : rows) {
        AnalysisState s;
        loadLengths(s, row.in);
        const GlitchMerge m = mergeGlitches(s);
        EXPECT_EQ(storedLengths(s), row.out) << row.name;
        EXPECT_EQ(m.leading, row.leading) << row.name;
        EXPECT_EQ(static_cast<int>(m.joined.size()), row.joined) << row.name;
        EXPECT_EQ(s.IR_Buffer[row.out.size()], 0) << row.name << ": the freed positions read as 0";
    }
}

// A capture announced longer than it is stored is its stored lengths once
// a glitch is taken out: no position past them is counted.
TEST(GlitchMerge, AnAnnouncedLongerCaptureShrinksToItsStoredLengths) {
    AnalysisState s;
    Ints ticks(128, 20);
    ticks[41] = 2;
    loadLengths(s, ticks, 200);
    EXPECT_EQ(mergeGlitches(s).joined, std::vector<int>{40});
    EXPECT_EQ(s.IR_BufferLength, 126);
    EXPECT_EQ(s.IR_Buffer[40], 42);
}

TEST(GlitchMerge, ATornCaptureDecodesToTheCodeOfItsCleanFrame) {
    AnalysisState s = definitions();
    DetectionCounters c;
    startProtocolDetection(s, c);
    storeCapture(s, bytes(fanFrame(0xC15)));
    ASSERT_TRUE(analyseCapture(s));
    const TProtocol clean = s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)];

    startProtocolDetection(s, c);
    storeCapture(s, bytes(tornFanFrame(0xC15)));
    ASSERT_TRUE(analyseCapture(s));
    const TProtocol& torn = s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)];
    EXPECT_EQ(torn.Modulation, PWM);
    EXPECT_EQ(torn.Bits, 12);
    EXPECT_EQ(torn.Code, clean.Code);
}

// The signal view shows every length as received: the pieces of a joined
// length carry its role and its bits stand under the first piece, and the
// lengths after it keep the roles and bits of the clean frame.
TEST(GlitchMerge, TheSignalViewShowsTheReceivedPiecesWhereTheFrameReadsThem) {
    AnalysisState s = definitions();
    const AnnotatedAnalysis clean = annotateCapture(s, bytes(fanFrame(0xC15)));
    const Ints tornTicks = tornFanFrame(0xC15);
    const AnnotatedAnalysis torn = annotateCapture(s, bytes(tornTicks));
    ASSERT_TRUE(clean.decoded);
    ASSERT_TRUE(torn.decoded);
    ASSERT_EQ(torn.durations.size(), tornTicks.size());
    EXPECT_EQ(torn.bits, clean.bits);
    EXPECT_FALSE(torn.durations[0].inFrame) << "the flash before the frame";
    // From position 2 on, each length of the clean frame is one received
    // length, or three where a flash tore a space (10, 2, 18).
    std::size_t i = 2;
    for (std::size_t c = 0; c < clean.durations.size() && i < torn.durations.size(); ++c) {
        const bool joined = i % 2 == 1 && i + 2 < tornTicks.size() && tornTicks[i + 1] == 2;
        const std::size_t pieces = joined ? 3 : 1;
        for (std::size_t k = 0; k < pieces; ++k) {
            EXPECT_EQ(torn.durations[i + k].role, clean.durations[c].role) << "received position " << i + k;
            EXPECT_EQ(torn.durations[i + k].bits, k == 0 ? clean.durations[c].bits : "") << "received position " << i + k;
        }
        i += pieces;
    }
    EXPECT_EQ(i, torn.durations.size());
}

// Half of the keys recorded torn: teach-in stores the fan's protocol and
// every key gets a code of its own.
TEST(GlitchMerge, AFanWithTornRecordingsIsLearned) {
    AnalysisState s = definitions();
    std::vector<RecordedPress> presses;
    const unsigned codes[] = {0xC15, 0xC22, 0xC41, 0xC84, 0xD08, 0xE10};
    for (std::size_t k = 0; k < std::size(codes); ++k)
        presses.push_back({"K" + std::to_string(k),
                           bytes(k % 2 == 0 ? fanFrame(codes[k]) : tornFanFrame(codes[k]))});
    const rivo::remote::RemoteScore r = rivo::remote::scoreRemote(s, presses);
    ASSERT_TRUE(r.stored);
    EXPECT_FALSE(r.raw);
    EXPECT_EQ(r.protocol.Bits, 12);
    EXPECT_TRUE(r.unreadKeys.empty());
    EXPECT_TRUE(r.sameCode.empty());
    EXPECT_TRUE(r.distinguishableAllRead());
}

TEST(CutFrame, OnlyAHeaderlessFrameWithTheSameSymbolsAndFewerBitsIsATail) {
    AnalysisState s;  // tolerance 2
    TProtocol full;
    full.Modulation = PDM;
    full.Bits = 15;
    full.Zero = {3, 22};
    full.One = {3, 48};
    struct Row {
        const char* name;
        void (*edit)(TProtocol&);
        bool tail;
    };
    const std::vector<Row> rows = {
        {"fewer bits", [](TProtocol& p) { p.Bits = 12; }, true},
        {"jittered symbols", [](TProtocol& p) { p.Bits = 9; p.Zero.Space = 24; p.One.Pulse = 2; }, true},
        {"as many bits", [](TProtocol&) {}, false},
        {"more bits", [](TProtocol& p) { p.Bits = 16; }, false},
        {"a header", [](TProtocol& p) { p.Bits = 7; p.Header = {2, 73}; }, false},
        {"another space", [](TProtocol& p) { p.Bits = 12; p.One.Space = 60; }, false},
        {"a space the other lacks", [](TProtocol& p) { p.Bits = 12; p.Two = {3, 73}; }, true},
        {"another modulation", [](TProtocol& p) { p.Bits = 12; p.Modulation = PWDM; }, false},
    };
    for (const Row& row : rows) {
        TProtocol newest = full;
        row.edit(newest);
        EXPECT_EQ(isTailOfPreviousFrame(s, full, newest), row.tail) << row.name;
    }
    TProtocol withHeader = full;
    withHeader.Header = {100, 50};
    TProtocol shorter = withHeader;
    shorter.Bits = 12;
    EXPECT_FALSE(isTailOfPreviousFrame(s, withHeader, shorter)) << "a frame with header keeps its start";
}

// A 15-bit pulse-distance code without header, as a receiver that caught
// some presses late recorded it: a third of the keys lost their first bits.
// Teach-in passes over those and stores the 15-bit frame; the cut keys give
// no code and mix with none.
TEST(CutFrame, ARemoteWithCutPressesIsLearnedFromItsWholeFrames) {
    AnalysisState s = definitions();
    std::vector<RecordedPress> presses;
    std::vector<std::string> cut;
    for (unsigned k = 0; k < 12; ++k) {
        Ints frame = pulseDistanceTicks(0, 0, 3, 22, 48, 0x2001 | (k + 1) << 5, 15);
        const std::string key = "K" + std::to_string(k);
        if (k % 3 == 1) {
            frame.erase(frame.begin(), frame.begin() + 6);  // the first three bits
            cut.push_back(key);
        }
        presses.push_back({key, bytes(frame)});
    }
    const rivo::remote::RemoteScore r = rivo::remote::scoreRemote(s, presses);
    ASSERT_TRUE(r.stored);
    EXPECT_EQ(r.protocol.Modulation, PDM);
    EXPECT_EQ(r.protocol.Bits, 15);
    EXPECT_EQ(r.unreadKeys, cut);
    EXPECT_TRUE(r.sameCode.empty());
    EXPECT_TRUE(r.distinguishableApart());
}

// The frame passed over is reported as it decoded, and neither ends the run
// nor counts as a restart.
TEST(CutFrame, ATailIsReportedAsItDecodedAndTheRunGoesOn) {
    AnalysisState s = definitions();
    DetectionStream stream(s);
    // A one space that is no zero space plus a bit time: no frame reads
    // bit-serially.
    const auto frame = [](unsigned key) { return pulseDistanceTicks(0, 0, 3, 22, 60, 0x2001 | key << 5, 15); };
    stream.feed(bytes(frame(1)));
    stream.feed(bytes(frame(2)));
    ASSERT_EQ(stream.counters().MatchCount, 2);
    Ints cut = frame(3);
    cut.erase(cut.begin(), cut.begin() + 6);
    const FrameReport tail = stream.feed(bytes(cut));
    EXPECT_EQ(tail.step.event, DetectionEvent::Tail);
    EXPECT_TRUE(tail.decoded);
    EXPECT_EQ(tail.entry.Bits, 12);
    EXPECT_EQ(stream.counters().MatchCount, 2);
    EXPECT_EQ(stream.counters().ErrorCount, 0);
    const FrameReport next = stream.feed(bytes(frame(4)));
    EXPECT_EQ(next.step.event, DetectionEvent::Same);
    EXPECT_EQ(next.entry.Bits, 15);
    EXPECT_EQ(stream.counters().MatchCount, 3);
}

// Frames longer than a capture that give one code even after the user was
// asked for another key: the keys differ past the capture (an air
// conditioner's state message), so teach-in advises RAW mode instead of
// capturing an NRC17 second packet. Short frames still go the NRC17 way.
TEST(SameCode, LongFramesAdviseRawModeWhereShortOnesSwitchNrc17On) {
    struct Row {
        const char* name;
        Ints frame;
        bool longFrame;
    };
    const std::vector<Row> rows = {
        {"long", pulseDistanceTicks(150, 75, 20, 20, 60, 0x2A5A5A5A5A5A00, 63), true},
        {"short", pulseDistanceTicks(150, 75, 20, 20, 60, 0x2A5A, 16), false},
    };
    for (const Row& row : rows) {
        AnalysisState s = definitions();
        DetectionStream stream(s);
        FrameReport r;
        for (int k = 1; k <= 4; ++k) r = stream.feed(bytes(row.frame));
        EXPECT_EQ(r.step.nrc17, NRC17Change::AskOtherKey) << row.name;
        EXPECT_FALSE(r.step.giveUp) << row.name;
        r = stream.feed(bytes(row.frame));
        if (row.longFrame) {
            EXPECT_TRUE(r.step.giveUp) << row.name;
            EXPECT_EQ(r.step.rawAdvice, kFrameTooLongAdvice) << row.name;
            EXPECT_EQ(r.step.nrc17, NRC17Change::None) << row.name;
        } else {
            EXPECT_TRUE(r.step.rawAdvice.empty()) << row.name;
            EXPECT_EQ(r.step.nrc17, NRC17Change::Enabled) << row.name;
        }
    }
}
