/*
 * Tests the receiver simulation: signals of alternating mark and space durations in microseconds
 * are built per protocol, turned into the byte-sized tick lengths a receiver reports, and compared
 * with hand-traced frames. receiverCapture takes a signal, capture options (jitter, its shape,
 * packets to skip, and more) and a random engine. synthSignal and exactFrame build signals from a
 * KeyPress, and FrameSynthesizer captures with its own seeded engine. The script functions turn a
 * count pattern into a sequence of key presses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "KeyPressScript.h"
#include "Synth.h"

using namespace rivo::sim;

namespace {

// Captures with jitter 0, skipping the given number of packets; the engine has a fixed seed, so
// any draw it makes repeats from call to call.
CapturedFrame clean(const Micros& signal, int skipPackets = 0) {
    std::mt19937 rng(1);
    return receiverCapture(signal, {0, JitterShape::Stepped, skipPackets}, rng);
}

// Returns the ticks of the first packet of a press; for an unknown protocol the expectation fails
// and names it before the dereference.
std::vector<std::uint8_t> ticksOf(const KeyPress& press) {
    auto signal = synthSignal(press);
    EXPECT_TRUE(signal.has_value()) << press.protocol;
    return clean(*signal).ticks;
}

}  // namespace

TEST(SynthTicks, RoundToNearestTick) {
    struct Case {
        double us;
        int ticks;
    };
    // One tick is 42.3 us, rounded to nearest: 21.2/42.3 ≈ 0.501 gives 1 while 21.1 gives 0, and
    // 10808/42.3 ≈ 255.5 gives 256, so the result is not clamped to a byte.
    for (auto c : {Case{0, 0}, Case{21.1, 0}, Case{21.2, 1}, Case{42.3, 1}, Case{63.4, 1}, Case{63.5, 2},
                   Case{444, 10}, Case{444.45, 11}, Case{560, 13}, Case{1690, 40}, Case{9000, 213},
                   Case{10786, 255}, Case{10808, 256}})
        EXPECT_EQ(microsToTicks(c.us), c.ticks) << c.us << " us";
}

TEST(SynthCapture, EndsAtFirstSpaceLongerThanAByteAndClampsLongPulses) {
    // 255 ticks of space still belongs to the frame, 256 ends it.
    Micros s = {423, 255 * 42.3, 423, 256 * 42.3, 423, 423};
    // 423 us is 10 ticks; the 256-tick space ends the frame and is neither stored nor announced,
    // leaving three lengths.
    EXPECT_EQ(clean(s).ticks, (std::vector<std::uint8_t>{10, 255, 10}));
    EXPECT_EQ(clean(s).announced, 3);

    // A mark of 300 ticks is kept as 255 instead of ending the frame; only spaces end it.
    Micros longPulse = {300 * 42.3, 423, 423};
    EXPECT_EQ(clean(longPulse).ticks, (std::vector<std::uint8_t>{255, 10, 10}));
}

TEST(SynthCapture, StoresAtMost128LengthsButCountsUpTo254) {
    Micros s(300, 423.0);
    CapturedFrame c = clean(s);
    // With 300 lengths of 10 ticks, the stored list stops at kCaptureStored while the announced
    // count stops at kCaptureAnnouncedMax; with 129 lengths only the stored list is cut.
    EXPECT_EQ(c.ticks.size(), kCaptureStored);
    EXPECT_EQ(c.announced, kCaptureAnnouncedMax);

    Micros shorter(129, 423.0);
    EXPECT_EQ(clean(shorter).ticks.size(), 128u);
    EXPECT_EQ(clean(shorter).announced, 129);
}

TEST(SynthCapture, SkippedPacketsStartTheCaptureAfterTheirLongSpace) {
    Micros s = {423, 423, 846, 20000, 1269, 423, 1692, 20000, 2115};
    // 20000 us is about 473 ticks, so each such space closes a packet. Skipping 1 starts at 1269
    // us (30 ticks), skipping 2 leaves the last 50-tick mark, and skipping more packets than exist
    // gives an empty capture.
    EXPECT_EQ(clean(s, 0).ticks, (std::vector<std::uint8_t>{10, 10, 20}));
    EXPECT_EQ(clean(s, 1).ticks, (std::vector<std::uint8_t>{30, 10, 40}));
    EXPECT_EQ(clean(s, 2).ticks, (std::vector<std::uint8_t>{50}));
    EXPECT_TRUE(clean(s, 3).ticks.empty());
}

// Every length is 20 ticks; over 20 rounds of 120 lengths, the extremes must reach exactly 20
// minus and 20 plus the jitter, for both shapes.
TEST(SynthCapture, JitterStaysWithinItsBoundsAndUsesThem) {
    Micros s(120, 20 * 42.3);
    for (JitterShape shape : {JitterShape::Stepped, JitterShape::Uniform}) {
        for (int jitter : {1, 2, 3}) {
            std::mt19937 rng(42);
            int low = 255, high = 0;
            for (int round = 0; round < 20; ++round) {
                for (auto t : receiverCapture(s, {jitter, shape, 0}, rng).ticks) {
                    low = std::min<int>(low, t);
                    high = std::max<int>(high, t);
                }
            }
            EXPECT_EQ(low, 20 - jitter) << "jitter " << jitter;
            EXPECT_EQ(high, 20 + jitter) << "jitter " << jitter;
        }
    }
}

// Stepped jitter 2 adds two steps, so results 18 to 22 land in counts[0] to counts[4], and 20 must
// come out most often, at about 3/9 of the 5120 lengths.
TEST(SynthCapture, SteppedJitterMissesByOneTickMoreOftenThanByTwo) {
    Micros s(128, 20 * 42.3);
    std::mt19937 rng(5);
    int counts[5] = {};
    for (int round = 0; round < 40; ++round)
        for (auto t : receiverCapture(s, {2, JitterShape::Stepped, 0}, rng).ticks) ++counts[t - 18];
    // Sums of two steps of -1, 0, +1: 1, 2, 3, 2, 1 ninths.
    EXPECT_GT(counts[2], counts[1]);
    EXPECT_GT(counts[1], counts[0]);
    EXPECT_GT(counts[3], counts[4]);
    EXPECT_NEAR(counts[2] / double(40 * 128), 3.0 / 9, 0.03);
}

// A 1-tick length with jitter 3 must stay at least 1 tick, and the 254-tick space must not reach
// 256 and close the frame, so all five lengths stay.
TEST(SynthCapture, JitterNeverMakesALengthVanishOrEndsAFrame) {
    Micros s = {42.3, 42.3, 42.3, 254 * 42.3, 42.3};
    std::mt19937 rng(3);
    for (int i = 0; i < 200; ++i) {
        CapturedFrame c = receiverCapture(s, {3, JitterShape::Uniform, 0}, rng);
        ASSERT_EQ(c.ticks.size(), 5u);
        for (auto t : c.ticks) EXPECT_GE(t, 1);
    }
}

// Two synthesizers with seed 9 draw the same jitter; seed 10, also with jitter 2, yields a
// different frame.
TEST(FrameSynthesizer, SameSeedSameFramesOtherSeedOtherJitter) {
    KeyPress p{"NEC", 0x04, 0x08};
    FrameSynthesizer a(9, {2}), b(9, {2}), c(10, {2});
    auto fa = a.capture(p)->ticks, fb = b.capture(p)->ticks, fc = c.capture(p)->ticks;
    EXPECT_EQ(fa, fb);
    EXPECT_NE(fa, fc);
}

TEST(FrameSynthesizer, UnknownProtocolIsAnError) {
    FrameSynthesizer s;
    auto r = s.capture({"Morse", 1, 2});
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("Morse"), std::string::npos);
}

// Shapes of single frames as the receiver reports them.
TEST(SynthProtocols, NecFrameWithHeaderStopPulseAndNoDitto) {
    // The 9000 us header is 213 ticks and 4500 us is about 106. Bit i has its mark at index 2+2i
    // and its space at 3+2i: 13 ticks (560 us) for a 0 and 40 ticks (1690 us) for a 1. Index 66 is
    // the stop pulse.
    auto t = ticksOf({"NEC", 0x00, 0x12, false, 2});
    ASSERT_EQ(t.size(), 67u);  // the ditto follows after a gap longer than a byte
    EXPECT_EQ(t[0], 213);
    EXPECT_EQ(t[1], 106);
    // Address 0 (eight 0 bits), then ~0 (eight 1 bits), LSB first.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t[3 + 2 * i], 13);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(t[3 + 2 * i], 40);
    // Command 0x12 = 0b00010010, LSB first: 0 1 0 0 1 0 0 0.
    std::vector<int> bits;
    for (int i = 16; i < 24; ++i) bits.push_back(t[3 + 2 * i] == 40);
    EXPECT_EQ(bits, (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(t[66], 13);
}

TEST(SynthProtocols, SonyFramesRepeatWithinTheCaptureOnlyWhenTheGapIsShort) {
    // SIRC frames start every 45 ms. A 12-bit frame leaves a gap far above
    // 255 ticks; a 20-bit frame with many 1 bits leaves less than 10.8 ms.
    EXPECT_EQ(ticksOf({"SIRC", 0x01, 0x15}).size(), 25u);
    auto full = ticksOf({"SIRC20", 0x1FFF, 0x7F});
    ASSERT_GT(full.size(), 41u);
    // Index 41 is the space after the last of 20 bits; it fits in a byte, so the capture goes on
    // into the next frame's 2400 us header, 57 ticks.
    EXPECT_LE(full[41], 255);
    EXPECT_EQ(full[42], 57);  // the next header
}

TEST(SynthProtocols, RC5StartsWithTheVisibleHalfOfTheFirstStartBit) {
    // Start 1, field 1, toggle 0, address 1, command 12: the corpus frame.
    auto t = ticksOf({"RC5", 1, 12, false});
    // The half bit is 889 us, 21 ticks; two neighbouring halves at the same level merge into 42.
    EXPECT_EQ(t, (std::vector<std::uint8_t>{21, 21, 42, 21, 21, 21, 21, 21, 21, 21, 21, 42, 42, 21, 21, 42, 21, 21,
                                            42, 21, 21}));
}

TEST(SynthProtocols, RC6LeaderStartAndModeBits) {
    // T is 444 us, about 10 ticks; the start bit's space half merges with mode bit 0's leading
    // space into 21.
    auto t = ticksOf({"RC6", 0x20, 0x0C});
    // Leader 6T/2T, start bit 1 (mark, space), mode 000 (space, mark each).
    EXPECT_EQ(std::vector<std::uint8_t>(t.begin(), t.begin() + 9),
              (std::vector<std::uint8_t>{63, 21, 10, 21, 10, 10, 10, 10, 10}));
}

TEST(SynthProtocols, NRC17StartMessageIsTheSameForEveryKey) {
    auto first = ticksOf({"NRC17", 0x31, 0x05});
    EXPECT_EQ(first, ticksOf({"NRC17", 0x31, 0x44}));
    EXPECT_EQ(first, ticksOf({"NRC17", 0x12, 0x44}));
    auto signal = synthSignal({"NRC17", 0x31, 0x05});
    // Skipping one packet reaches the second message, which carries the key and so differs between
    // commands.
    auto second = clean(*signal, 1).ticks;
    EXPECT_NE(second, first);
    EXPECT_NE(second, clean(*synthSignal({"NRC17", 0x31, 0x44}), 1).ticks);
    EXPECT_EQ(second[0], 12);  // the pre-pulse
    EXPECT_EQ(second[1], 59);
}

// For each protocol in the table, the toggle flag must change the ticks exactly when the table
// marks that protocol as toggling.
TEST(SynthProtocols, ToggleChangesTheFrameOnlyForTogglingProtocols) {
    for (const auto& info : synthProtocolTable()) {
        KeyPress a{std::string(info.name), 1, 5, false}, b = a;
        b.toggle = true;
        if (info.toggles)
            EXPECT_NE(ticksOf(a), ticksOf(b)) << info.name;
        else
            EXPECT_EQ(ticksOf(a), ticksOf(b)) << info.name;
    }
}

TEST(SynthProtocols, EveryProtocolGivesAFrameThatFitsTheReceiver) {
    ASSERT_GE(synthProtocols().size(), 25u);
    for (const auto& name : synthProtocols()) {
        auto t = ticksOf({name, 3, 9});
        // Each frame for address 3 and command 9 has at least 9 lengths and an odd count, since it
        // starts and ends with a mark.
        EXPECT_GE(t.size(), 9u) << name;
        EXPECT_EQ(t.size() % 2, 1u) << name << ": a capture ends with a pulse";
        EXPECT_TRUE(findSynthProtocol(name) != nullptr);
    }
}

TEST(KeyPressScript, ParsesPartsAndRejectsGarbage) {
    EXPECT_EQ(*parseScript("6d,6s,25d"), teachInScript());
    // Rejected: empty text, a missing count or letter, an unknown letter, counts of 0, negative or
    // 1001, an empty item, and a space in place of a comma.
    for (const char* bad : {"", "6", "6x", "d", "0d", "-1s", "6d,,2s", "1001d", "6d 6s"})
        EXPECT_FALSE(parseScript(bad).has_value()) << bad;
}

TEST(KeyPressScript, NewKeysStayNewAndTheToggleFlipsOnEveryPress) {
    auto presses = scriptKeyPresses("RC5", 3, teachInScript());
    ASSERT_TRUE(presses.has_value());
    // 6 + 6 + 25 = 37 presses. Indices 6 to 11 repeat one key that appears nowhere among the 31
    // others, and those 31 are pairwise distinct.
    ASSERT_EQ(presses->size(), 37u);
    std::vector<std::uint32_t> different;
    for (int i = 0; i < 37; ++i) {
        const auto& p = (*presses)[i];
        EXPECT_EQ(p.address, 3u);
        // The toggle alternates from false on press 0, repeated key or not.
        EXPECT_EQ(p.toggle, i % 2 == 1) << "press " << i;
        if (i < 6 || i >= 12) different.push_back(p.command);
    }
    for (int i = 7; i < 12; ++i) EXPECT_EQ((*presses)[i].command, (*presses)[6].command);
    std::sort(different.begin(), different.end());
    EXPECT_EQ(std::adjacent_find(different.begin(), different.end()), different.end()) << "a key came twice";
    EXPECT_EQ(std::find(different.begin(), different.end(), (*presses)[6].command), different.end());
}

TEST(KeyPressScript, RemotesWithoutToggleNeverSetIt) {
    // NEC has no toggle, so the flag stays false; an unknown protocol yields no presses.
    auto presses = scriptKeyPresses("NEC", 0, {{4, false}, {3, true}});
    ASSERT_TRUE(presses.has_value());
    for (const auto& p : *presses) EXPECT_FALSE(p.toggle);
    EXPECT_FALSE(scriptKeyPresses("Morse", 0, teachInScript()).has_value());
}

TEST(KeyPressScript, KeyCommandsFitTheirWidthAndDiffer) {
    for (int bits : {4, 6, 7, 8, 12}) {
        std::vector<std::uint32_t> seen;
        // The first min(2^bits, 40) key indices must give distinct commands below 2^bits; at 4
        // bits that is all 16 values.
        int n = std::min(1 << bits, 40);
        for (int k = 0; k < n; ++k) {
            std::uint32_t c = keyCommand(k, bits);
            EXPECT_LT(c, 1u << bits);
            seen.push_back(c);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << bits << " bits";
    }
}

// --- exact frames for tests -----------------------------------------------------

namespace {
using Bytes = std::vector<std::uint8_t>;
// Builds durations from tick counts, so the expected ticks below read directly.
constexpr double T(int ticks) { return ticksToMicros(ticks); }
// Returns default capture options except for the spaceTrim amount.
CaptureOptions trimmed(int spaceTrim) {
    CaptureOptions o;
    o.spaceTrim = spaceTrim;
    return o;
}
}  // namespace

TEST(SynthExact, FrameOfAKeyPressIsItsFirstFrameWithoutJitterOrRepeats) {
    const Bytes nec = exactFrame({"NEC", 0x7E, 0xB3});
    ASSERT_EQ(nec.size(), 67u);
    EXPECT_EQ(nec, ticksOf({"NEC", 0x7E, 0xB3}));
    // A different last field of the press leaves the exact frame unchanged.
    EXPECT_EQ(exactFrame({"NEC", 0x7E, 0xB3, false, 4}), nec);  // holding the key changes nothing
    // Options other than the jitter still apply.
    CaptureOptions noisy;
    noisy.jitter = 3;
    noisy.markStretch = 1;
    const Bytes stretched = exactFrame({"NEC", 0x7E, 0xB3}, noisy);
    EXPECT_EQ(stretched, exactFrame({"NEC", 0x7E, 0xB3}, CaptureOptions{0, JitterShape::Stepped, 0, 1}));
    // markStretch 1 lengthens the 213-tick header mark by one tick and takes that tick off the
    // 106-tick space. Jitter 3 is ignored, so the frame equals the one made with jitter 0.
    EXPECT_EQ((Bytes{stretched[0], stretched[1]}), (Bytes{214, 105}));
    // An unknown protocol throws here, where FrameSynthesizer returns an error.
    EXPECT_THROW(exactFrame({"Telefunken", 1, 1}), std::invalid_argument);
}

TEST(SynthExact, SpaceTrimShortensSpacesOnly) {
    const Bytes rc6 = exactCapture(rc6Signal(0, false, 0x0C35, 16), trimmed(1));
    const Bytes plain = exactCapture(rc6Signal(0, false, 0x0C35, 16));
    ASSERT_EQ(rc6.size(), plain.size());
    EXPECT_EQ((Bytes{rc6[0], rc6[1], rc6[2], rc6[3]}), (Bytes{63, 20, 10, 20}));  // start bit 1, then the space half of mode bit 0
    // Spaces sit at odd indices, so each shrinks by one tick while the marks stay.
    for (std::size_t i = 0; i < rc6.size(); ++i) EXPECT_EQ(rc6[i], plain[i] - (i % 2 == 1 ? 1 : 0)) << i;
}

TEST(SynthExact, FramesOfAGivenBitPattern) {
    // In these timings a 1 carries a 35-tick space and a 0 a 10-tick space, each after a 10-tick
    // mark, behind a 100/50 header.
    const PulseTiming pdm{T(100), T(50), T(10), T(10), T(10), T(35)};
    PulseTiming separated = pdm;
    separated.separatorAfter = 4;
    separated.separatorSpace = T(80);
    // A header mark of 0 drops the header; a 1 is a 20-tick mark and a 0 a 10-tick mark, each
    // followed by a 10-tick space.
    const PulseTiming headerless{0, T(50), T(10), T(10), T(20), T(10)};
    struct Case {
        const char* what;
        Micros signal;
        CaptureOptions receiver;
        Bytes ticks;
    };
    // Traced: LSB-first 0b1001 sends 1,0,0,1, giving spaces 35,10,10,35 and then a stop mark. With
    // separatorAfter 4, a mark and an 80-tick space follow the fourth bit; 0b100001 reads the same
    // in both orders. The bi-phase cases go MSB first. 1,1,0,1 with a 1 sent as space then mark
    // gives halves S M S M M S S M; after the hidden first space, the merged halves are
    // 22,22,44,44,22 before each space is trimmed by one.
    const Case cases[] = {
        {"pulse distance, LSB first, stop pulse", pulseDistanceSignal(pdm, 0b1001, 4), {},
         {100, 50, 10, 35, 10, 10, 10, 10, 10, 35, 10}},
        {"pulse distance, MSB first", pulseDistanceSignal(pdm, 0b1100, 4, false), {},
         {100, 50, 10, 35, 10, 35, 10, 10, 10, 10, 10}},
        {"separator after the first bits sent, LSB first", pulseDistanceSignal(separated, 0b100001, 6), {},
         {100, 50, 10, 35, 10, 10, 10, 10, 10, 10, 10, 80, 10, 10, 10, 35, 10}},
        {"separator after the first bits sent, MSB first", pulseDistanceSignal(separated, 0b100001, 6, false), {},
         {100, 50, 10, 35, 10, 10, 10, 10, 10, 10, 10, 80, 10, 10, 10, 35, 10}},
        {"pulse width: no header, no stop pulse, the last space is the gap",
         pulseWidthSignal(headerless, 0b011, 3), {}, {20, 10, 20, 10, 10}},
        {"bi-phase, 1 = space then mark: the first space is invisible", biphaseSignal(0b1101, 4, T(22), false),
         trimmed(1), {22, 21, 44, 43, 22}},
        {"bi-phase, 1 = mark then space", biphaseSignal(0b1001, 4, T(5), true), {}, {5, 10, 5, 5, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(exactCapture(c.signal, c.receiver), c.ticks) << c.what;
}
