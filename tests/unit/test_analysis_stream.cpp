/*
 * Feeds captured frames of ticks, one at a time, into DetectionStream and checks the FrameReport
 * that each feed returns: whether the frame decoded, which coding it matched and what detection
 * step followed. The fixture builds an AnalysisState with twenty empty codings and one Sony SIRC
 * 12 coding at index 4. It also points the state's Log at a RecordingLog so the tests can look for
 * the messages the stream writes. The stream writes Protocols, CurrentProtocol and NRC17State into
 * that shared state and keeps its own counters, so each test reads both after a sequence of feeds.
 * A last test checks storeCapture on its own.
 */
#include <gtest/gtest.h>

#include "DetectFixtures.h"
#include "analysis/DetectionStream.h"

using namespace rivo::analysis;
using rivo::test::RecordingLog;
using rivo::test::sirc12;
using rivo::test::Ticks;
using rivo::test::tmpl;

namespace {

// Codings built from this template differ only in the header pulse. That lets two of them stand
// for two distinct codings that the same Sony-shaped frame can match. Zero bits are 14/14 and one
// bits have a 28-tick pulse.
TProtocol pwmTemplate(std::uint8_t headerPulse) {
    TProtocol t = tmpl(PWM);
    t.Bits = 12;
    t.Header = {headerPulse, 14};
    t.Zero = {14, 14};
    t.One.Pulse = 28;
    return t;
}

// A Sony frame edited so that its 1 bits alternate between 28 and 42 ticks:
// a pulse-width frame with three pulse lengths, which no remote sends.
Ticks threeLengths(int command) {
    Ticks t = sirc12(command, 1);
    bool wide = false;
    // Only even indices from 2 are visited, so the header pair is skipped. Each 28 found flips
    // wide: the first becomes 42, the second stays 28, the third becomes 42, and so on.
    for (std::size_t i = 2; i < t.size(); i += 2)
        if (t[i] == 28) t[i] = (wide = !wide) ? 42 : 28;
    return t;
}

// Header 100/50, pulses 10, spaces 10 and 35, a separator of 80 after
// eight bits.
Ticks pulseDistanceWithSeparator() {
    return rivo::test::bytes(rivo::test::pulseDistanceTicks(100, 50, 10, 10, 35, 0x49 | 0x49 << 8, 15, 8, 80));
}

// SetUp runs before each test body, so a test that replaces s.Codings does so before it builds a
// DetectionStream on s.
struct Stream : ::testing::Test {
    AnalysisState s;
    RecordingLog log;
    void SetUp() override {
        s.Log = &log;
        s.Codings = rivo::test::emptyCodings(20);
        // Mask, Template and Pause are set here so the success test can check that they are
        // carried into the stored protocol.
        TProtocol sony = pwmTemplate(57);
        sony.Mask = {0x7F};
        sony.Template = 1;
        sony.Pause = 40;
        s.Codings[4] = rivo::test::coding(4, "Sony SIRC 12", sony);
    }
};

}  // namespace

TEST_F(Stream, SixAgreeingFramesStoreTheProtocol) {
    DetectionStream stream(s);
    // Frames one to five agree but must not complete detection. The first gives the First event
    // and the next four give Same.
    for (int k = 1; k <= 5; ++k) {
        FrameReport r = stream.feed(sirc12(k, 1));
        ASSERT_TRUE(r.decoded) << k;
        EXPECT_EQ(r.entry.Coding, 4) << k;
        EXPECT_EQ(r.step.event, k == 1 ? DetectionEvent::First : DetectionEvent::Same) << k;
        EXPECT_FALSE(r.step.success) << k;
    }
    EXPECT_FALSE(stream.stored());
    FrameReport r = stream.feed(sirc12(6, 1));
    EXPECT_TRUE(r.step.success);
    EXPECT_EQ(r.step.protocolName, "Sony SIRC 12");
    EXPECT_EQ(r.step.modulationName, "Pulse Width Modulation");
    // The stream writes one agreement message per repeat, counting from 1/5 up to 5/5.
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(log.has("gleiches Protokoll wie zuvor empfangen (" + std::to_string(n) + "/5)")) << n;
    EXPECT_TRUE(log.has("erster Code, warte auf weitere..."));
    EXPECT_TRUE(log.has("Protokoll wurde erfolgreich erkannt: Sony SIRC 12"));

    ASSERT_TRUE(stream.stored());
    const TProtocol& p = *stream.stored();
    EXPECT_EQ(p, s.CurrentProtocol);
    EXPECT_EQ(p.Code, r.entry.Code);
    EXPECT_EQ(p.Mask, (T6ByteArray{0x7F}));
    EXPECT_EQ(p.Template, 1);
    EXPECT_EQ(p.Pause, 40);
    // Mode 255 and Progress 30 are the values the stream is expected to set once detection
    // succeeds.
    EXPECT_EQ(p.Mode, 255);
    EXPECT_EQ(stream.counters().Progress, 30);

    // Detection is over: later frames are decoded but change nothing stored.
    FrameReport after = stream.feed(sirc12(9, 1));
    // After success the frame is still decoded but marked afterSuccess, and the stored Code
    // remains the sixth frame's.
    EXPECT_TRUE(after.afterSuccess);
    EXPECT_TRUE(after.decoded);
    EXPECT_EQ(stream.stored()->Code, p.Code);
}

// When the agreeing coding is RC6, the sixth frame brings the RC6 prompt instead of success. The
// seventh succeeds, and PromptCount shows the prompt came only once.
TEST_F(Stream, Rc6CodingPromptsOnceThenSucceeds) {
    s.Codings[4] = {};
    s.Codings[3] = rivo::test::coding(3, "RC6", pwmTemplate(57));
    DetectionStream stream(s);
    for (int k = 1; k <= 5; ++k) stream.feed(sirc12(k, 1));
    FrameReport sixth = stream.feed(sirc12(6, 1));
    EXPECT_TRUE(sixth.step.prompted);
    EXPECT_EQ(sixth.step.message, kRC6Prompt);
    EXPECT_FALSE(sixth.step.success);
    FrameReport seventh = stream.feed(sirc12(7, 1));
    EXPECT_FALSE(seventh.step.prompted);
    EXPECT_TRUE(seventh.step.success);
    EXPECT_EQ(stream.counters().PromptCount, 1);
}

// A frame matching MCE (header 80) followed by one matching RC6 (header 57) counts as Same. Both
// the new entry and the earlier one in Protocols are rewritten to the merged coding 19.
TEST_F(Stream, MceThenRc6BecomesTheMergedCoding) {
    s.Codings[4] = {};
    s.Codings[3] = rivo::test::coding(3, "RC6", pwmTemplate(57));
    s.Codings[18] = rivo::test::coding(18, "MCE", pwmTemplate(80));
    TProtocol merged = tmpl(0);
    merged.Pause = 77;
    s.Codings[19] = rivo::test::coding(19, "RC6/MCE", merged);
    DetectionStream stream(s);
    // The third argument of sirc12 sets the header pulse, which is the only thing that tells the
    // RC6 and MCE codings apart.
    EXPECT_EQ(stream.feed(sirc12(1, 1, 80)).entry.Coding, 18);
    FrameReport second = stream.feed(sirc12(2, 1, 57));
    EXPECT_EQ(second.step.event, DetectionEvent::Same);
    EXPECT_EQ(second.entry.Coding, 19);
    ASSERT_EQ(s.Protocols.size(), 2u);
    EXPECT_EQ(s.Protocols[0].Coding, 19);
    FrameReport r;
    // k % 2 alternates the headers: frames 3 and 5 use 80, frames 4 and 6 use 57.
    for (int k = 3; k <= 6; ++k) r = stream.feed(sirc12(k, 1, k % 2 ? 80 : 57));
    // Coding 19 brings no prompt: the sixth frame completes detection.
    EXPECT_TRUE(r.step.success);
    ASSERT_TRUE(stream.stored());
    EXPECT_EQ(stream.stored()->Coding, 19);
    // Pause 77 comes from the merged coding's template, not from either frame's coding, both of
    // which use the fixture's Pause of 0.
    EXPECT_EQ(stream.stored()->Pause, 77);
}

// With no coding to match, every frame counts as First. The twentieth gives up with Progress at
// 100 and nothing stored.
TEST_F(Stream, FramesWithoutCodingGiveUpAfterTwenty) {
    s.Codings = rivo::test::emptyCodings(20);
    DetectionStream stream(s);
    for (int k = 1; k <= 19; ++k) {
        FrameReport r = stream.feed(sirc12(k, 1));
        EXPECT_EQ(r.step.event, DetectionEvent::First) << k;
        EXPECT_FALSE(r.step.giveUp) << k;
    }
    FrameReport last = stream.feed(sirc12(20, 1));
    EXPECT_TRUE(last.step.giveUp);
    EXPECT_EQ(stream.counters().Progress, 100);
    EXPECT_FALSE(stream.stored());
}

// Each frame's header differs from the one before, so every feed after the first is an error.
TEST_F(Stream, DisagreeingFramesRestartAndGiveUpAfterSixErrors) {
    s.Codings[5] = rivo::test::coding(5, "Other", pwmTemplate(80));
    DetectionStream stream(s);
    stream.feed(sirc12(1, 1, 57));
    FrameReport r = stream.feed(sirc12(1, 1, 80));
    EXPECT_EQ(r.step.event, DetectionEvent::Different);
    EXPECT_TRUE(log.has("die letzten beide Protokolle sind nicht gleich -> Reset"));
    EXPECT_TRUE(log.has("Coding: 4 / 5"));
    EXPECT_TRUE(log.has("Header-Pulse: 57 / 80"));
    // The restart keeps only the newest frame: one match, FirstCoding 5 and a single Protocols
    // entry with header 80.
    EXPECT_EQ(stream.counters().ErrorCount, 1);
    EXPECT_EQ(stream.counters().MatchCount, 1);
    EXPECT_EQ(stream.counters().FirstCoding, 5);
    ASSERT_EQ(s.Protocols.size(), 1u);
    EXPECT_EQ(s.Protocols[0].Header.Pulse, 80);
    for (int k = 3; k <= 6; ++k) {
        // k = 3..6 gives headers 57, 80, 57, 80, which are errors two to five.
        r = stream.feed(sirc12(1, 1, k % 2 ? 57 : 80));
        EXPECT_FALSE(r.step.giveUp) << k;
    }
    EXPECT_EQ(stream.counters().ErrorCount, 5);
    // The seventh frame is the sixth error, and the stream gives up.
    r = stream.feed(sirc12(1, 1, 57));
    EXPECT_TRUE(r.step.giveUp);
}

TEST_F(Stream, RestartAnalysesTheFrameAsReceived) {
    AnalysisState fresh;
    fresh.Codings = s.Codings;
    // Analysing the frame on a fresh state gives the reference result that the restarted analysis
    // must match.
    const TProtocol alone = DetectionStream(fresh).feed(pulseDistanceWithSeparator()).entry;
    ASSERT_EQ(alone.Separator, 80);

    DetectionStream stream(s);
    stream.feed(sirc12(1, 1));
    // The frame follows a Sony frame, so the stream restarts. Its entry must equal the lone
    // analysis, which shows the earlier frame leaves nothing behind.
    FrameReport r = stream.feed(pulseDistanceWithSeparator());
    ASSERT_EQ(r.step.event, DetectionEvent::Different);
    // The separator is found again on the restarted analysis.
    EXPECT_EQ(r.entry.Modulation, PDM);
    EXPECT_EQ(r.entry.Separator, alone.Separator);
    EXPECT_EQ(r.entry.Bits, alone.Bits);
    EXPECT_EQ(r.entry.Code, alone.Code);
}

// The same code is sent every time. The fourth repeat asks for another key, the fifth enables
// NRC17 mode and counts one error, and the eighth disables it and counts a second error.
TEST_F(Stream, SameCodeEveryTimeSwitchesNrc17OnAndOff) {
    DetectionStream stream(s);
    FrameReport r;
    for (int k = 1; k <= 3; ++k) {
        r = stream.feed(sirc12(5, 1));
        EXPECT_EQ(r.step.nrc17, NRC17Change::None) << k;
    }
    r = stream.feed(sirc12(5, 1));
    EXPECT_EQ(r.step.nrc17, NRC17Change::AskOtherKey);
    EXPECT_EQ(r.step.message, kSameCodeMessage);
    EXPECT_EQ(s.NRC17State, 1);

    r = stream.feed(sirc12(5, 1));
    EXPECT_EQ(r.step.nrc17, NRC17Change::Enabled);
    EXPECT_EQ(s.NRC17State, 2);
    EXPECT_EQ(stream.counters().ErrorCount, 1);
    ASSERT_EQ(s.Protocols.size(), 1u);
    EXPECT_EQ(s.Protocols[0].NRC17, 1);
    EXPECT_TRUE(log.has("Wieder der gleiche Code empfangen --> aktiviere NRC17-Mode"));

    for (int k = 0; k < 2; ++k) EXPECT_EQ(stream.feed(sirc12(5, 1)).step.nrc17, NRC17Change::None);
    r = stream.feed(sirc12(5, 1));
    EXPECT_EQ(r.step.nrc17, NRC17Change::Disabled);
    EXPECT_EQ(s.NRC17State, 0);
    EXPECT_EQ(stream.counters().ErrorCount, 2);
}

// Two plain frames are followed by one with three pulse lengths. Combining them finds the "Sony
// wide" coding, so the buffer is reset to the newest frame alone.
TEST_F(Stream, MergeThatFindsAnotherCodingKeepsOnlyTheNewestFrame) {
    TProtocol wide = pwmTemplate(57);
    wide.Two.Pulse = 42;
    s.Codings[6] = rivo::test::coding(6, "Sony wide", wide);
    DetectionStream stream(s);
    stream.feed(sirc12(5, 1));
    stream.feed(sirc12(6, 1));
    FrameReport r = stream.feed(threeLengths(7));
    EXPECT_EQ(r.step.event, DetectionEvent::NewCoding);
    EXPECT_EQ(r.entry.Coding, 6);
    EXPECT_EQ(s.Protocols.size(), 1u);
    EXPECT_EQ(stream.counters().MatchCount, 1);
    EXPECT_TRUE(log.has("durch Combine wurde neues Protokoll erkannt --> Reset des Buffers"));
}

TEST_F(Stream, UndecodableFrameChangesNothing) {
    DetectionStream stream(s);
    stream.feed(sirc12(1, 1));
    const DetectionCounters before = stream.counters();
    // Two ticks cannot be decoded. The frame number still advances to 2, but Progress and
    // MatchCount stay as they were.
    FrameReport r = stream.feed(Ticks{5, 5});
    EXPECT_FALSE(r.decoded);
    EXPECT_EQ(r.frame, 2);
    EXPECT_EQ(stream.counters().Progress, before.Progress);
    EXPECT_EQ(stream.counters().MatchCount, before.MatchCount);
    EXPECT_TRUE(log.has("!!!--- Das Protokoll konnte nicht dekodiert werden! ---!!!"));
    // The next good frame is Same, so the undecodable frame did not break the run.
    EXPECT_EQ(stream.feed(sirc12(2, 1)).step.event, DetectionEvent::Same);
}

// One long pulse of a Sony frame stretched far beyond the tolerance: as
// SIRC the frame would give a wrong code, so it is not decoded, and its
// length does not creep into the protocol the run stores.
TEST_F(Stream, FrameWithOneStrayLengthIsNotDecodedAndLeavesTheRunAlone) {
    DetectionStream stream(s);
    ASSERT_TRUE(stream.feed(sirc12(1, 1)).decoded);
    ASSERT_TRUE(stream.feed(sirc12(2, 1)).decoded);
    Ticks stray = sirc12(3, 1);
    // Only the first 28-tick pulse is stretched to 37.
    for (std::size_t i = 2; i < stray.size(); i += 2)
        if (stray[i] == 28) {
            stray[i] = 37;
            break;
        }
    EXPECT_FALSE(stream.feed(stray).decoded);
    for (int k = 4; k <= 7; ++k) stream.feed(sirc12(k, 1));
    ASSERT_TRUE(stream.stored().has_value());
    EXPECT_EQ(stream.stored()->Coding, 4);
    // Two.Pulse stays 0, so the stray length never became a second one-bit length in the stored
    // protocol.
    EXPECT_EQ(stream.stored()->Two.Pulse, 0);
}

// Storing 300 bytes caps the length at 254. A later two-byte capture overwrites only the first two
// bytes, so byte 2 still holds 7 from the earlier capture.
TEST(StoreCapture, KeepsOlderBytesPastTheNewCaptureAndCapsTheCount) {
    CaptureTables cap;
    std::vector<std::uint8_t> many(300, 7);
    storeCapture(cap, many);
    EXPECT_EQ(cap.IR_BufferLength, 254);
    EXPECT_EQ(cap.IR_Buffer[127], 7);
    storeCapture(cap, std::vector<std::uint8_t>{1, 2});
    EXPECT_EQ(cap.IR_BufferLength, 2);
    EXPECT_EQ(cap.IR_Buffer[0], 1);
    EXPECT_EQ(cap.IR_Buffer[2], 7);
}
