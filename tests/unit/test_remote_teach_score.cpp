// Scoring recorded remotes the way the accuracy command does: which keys a
// receiver tells apart, whether teach-in stores a protocol, and whether the
// stored protocol gives such keys codes of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DetectFixtures.h"
#include "analysis/Capture.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "remote/TeachScore.h"

namespace {

using namespace rivo;
using remote::RecordedPress;
using Bytes = std::vector<std::uint8_t>;

analysis::AnalysisState definitions() {
    analysis::AnalysisState s;
    EXPECT_TRUE(analysis::readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
    return s;
}

Bytes nec(std::uint32_t command) { return sim::exactFrame({"NEC", 0x04, command}); }

RecordedPress press(const std::string& key, Bytes ticks) { return {key, std::move(ticks)}; }

}  // namespace

TEST(CapturesDistinguishable, MoreThanFourTicksAndThirtyPercentSomewhere) {
    struct Case {
        Bytes a, b;
        std::size_t from;
        bool apart;
    };
    const std::vector<Case> cases = {
        {{13, 13, 13}, {13, 17, 13}, 0, false},     // 4 ticks: jitter
        {{13, 13, 13}, {13, 18, 13}, 0, false},     // 5 ticks, but 28 % of 18
        {{13, 13, 13}, {13, 19, 13}, 0, true},      // 6 ticks, 32 %
        {{13, 40, 13}, {13, 13, 13}, 0, true},      // a 1 and a 0 of pulse distance
        {{213, 106}, {195, 106}, 0, false},         // 18 ticks, 8 %: a header's swing
        {{13, 13}, {13, 13, 40, 40}, 0, false},     // only the common part counts
        {{150, 13, 13}, {14, 13, 13}, 1, false},    // the first pair left out
        {{150, 13, 13, 13}, {14, 13, 40, 13}, 2, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(analysis::capturesDistinguishable(c.a, c.b, c.from), c.apart) << "case " << i;
        EXPECT_EQ(analysis::capturesDistinguishable(c.b, c.a, c.from), c.apart) << "case " << i << " swapped";
    }
}

TEST(ScoreRemote, AnNecRemoteIsStoredWithEveryKeyApart) {
    analysis::AnalysisState s = definitions();
    std::vector<RecordedPress> presses;
    for (std::uint32_t k = 1; k <= 6; ++k) presses.push_back(press("K" + std::to_string(k), nec(k * 3)));
    const remote::RemoteScore r = remote::scoreRemote(s, presses);
    EXPECT_TRUE(r.stored);
    EXPECT_FALSE(r.raw);
    EXPECT_EQ(r.protocolName, "NEC");
    EXPECT_EQ(r.frames, 6);
    EXPECT_EQ(r.framesDecoded, 6);
    EXPECT_EQ(r.differentKeys, 6);
    EXPECT_EQ(r.distinguishablePairs, 15);
    EXPECT_EQ(r.pairsApart, 15);
    EXPECT_TRUE(r.falseDecodes.empty());
    EXPECT_TRUE(r.distinguishableApart());
}

// A key whose capture the stored protocol cannot read (cut short here) gives
// no code: it mixes with no key, but it is not read either. Pressed again,
// its good press gives its code.
TEST(ScoreRemote, AKeyWithoutCodeMixesWithNoneAndAGoodPressGivesItsCode) {
    analysis::AnalysisState s = definitions();
    std::vector<RecordedPress> presses;
    for (std::uint32_t k = 1; k <= 6; ++k) presses.push_back(press("K" + std::to_string(k), nec(k * 3)));
    Bytes cut = nec(40);
    cut.resize(50);  // the command bits are in, the inverted command is not
    presses.push_back(press("Cut", cut));
    remote::RemoteScore r = remote::scoreRemote(s, presses);
    ASSERT_TRUE(r.stored);
    EXPECT_EQ(r.unreadKeys, (std::vector<std::string>{"Cut"}));
    EXPECT_EQ(r.distinguishablePairs, 21);
    EXPECT_EQ(r.pairsUnread, 6);
    EXPECT_EQ(r.pairsMixed, 0);
    EXPECT_EQ(r.pairsApart, 15);
    EXPECT_TRUE(r.falseDecodes.empty());
    EXPECT_TRUE(r.distinguishableApart());
    EXPECT_FALSE(r.distinguishableAllRead());

    presses.push_back(press("Cut", nec(40)));
    r = remote::scoreRemote(s, presses);
    EXPECT_TRUE(r.unreadKeys.empty());
    EXPECT_EQ(r.pairsApart, 21);
    EXPECT_TRUE(r.distinguishableAllRead());
}

// Frames longer than a capture whose keys differ only in their first bits:
// the protocol's code keeps the last 48 bits, so teach-in offers RAW mode.
// In RAW mode the device reports six bytes of the frame's bit image, from
// the first byte the keys differ in: the keys are apart.
TEST(ScoreRemote, KeysLearnedInRawModeAreReadFromTheirBitImage) {
    analysis::AnalysisState s = definitions();
    std::vector<RecordedPress> presses;
    for (std::uint64_t k = 1; k <= 8; ++k)
        presses.push_back(press("K" + std::to_string(k),
                                test::bytes(test::pulseDistanceTicks(150, 75, 20, 20, 60, 0x2A5A5A5A5A5A00 | k, 63))));
    const remote::RemoteScore r = remote::scoreRemote(s, presses);
    ASSERT_TRUE(r.stored);
    ASSERT_TRUE(r.raw);
    EXPECT_EQ(r.rawAdvice, analysis::kFrameTooLongAdvice);
    EXPECT_EQ(r.distinguishablePairs, 28);
    EXPECT_TRUE(r.unreadKeys.empty());
    EXPECT_EQ(r.pairsApart, 28);
    EXPECT_TRUE(r.sameCode.empty());
    EXPECT_TRUE(r.distinguishableAllRead());
}

// Two names for one signal are one key to a receiver: no pair between them.
TEST(ScoreRemote, KeysWithTheSameCaptureAreNoPairToTellApart) {
    analysis::AnalysisState s = definitions();
    std::vector<RecordedPress> presses;
    for (std::uint32_t k = 1; k <= 5; ++k) presses.push_back(press("K" + std::to_string(k), nec(k * 3)));
    presses.push_back(press("K1_alt", nec(3)));
    const remote::RemoteScore r = remote::scoreRemote(s, presses);
    EXPECT_EQ(r.keys, 6);
    EXPECT_EQ(r.differentKeys, 5);
    EXPECT_EQ(r.distinguishablePairs, 10 + 4);  // K1_alt is apart from K2..K5 only
    EXPECT_EQ(r.pairsApart, r.distinguishablePairs);
    EXPECT_TRUE(r.falseDecodes.empty());
    ASSERT_EQ(r.sameCode.size(), 1u);
}

// A pulse-distance frame of 56 bits: the code keeps the last 48, so keys
// that differ only in the first bits get one code although a receiver tells
// their captures apart. Those keys are the false decodes.
TEST(ScoreRemote, KeysThatDifferOnlyBeforeTheCodesBitsAreFalseDecodes) {
    analysis::AnalysisState s = definitions();
    const auto frame = [](std::uint64_t value) {
        return test::bytes(test::pulseDistanceTicks(150, 75, 20, 20, 60, value, 56));
    };
    // Sent least significant bit first: the keys differ in the last bits
    // sent, K1_first only in the first one.
    std::vector<RecordedPress> presses;
    for (std::uint64_t k = 1; k <= 6; ++k) {
        presses.push_back(press("K" + std::to_string(k), frame(k << 48 | 0x5A00)));
        // Not next to K1, whose code it gives: teach-in would see two keys
        // give one code.
        if (k == 3) presses.push_back(press("K1_first", frame(std::uint64_t{1} << 48 | 0x5A01)));
    }
    const remote::RemoteScore r = remote::scoreRemote(s, presses);
    ASSERT_TRUE(r.stored);
    EXPECT_FALSE(r.raw);
    EXPECT_EQ(r.falseDecodes, (std::vector<std::string>{"K1", "K1_first"}));
    EXPECT_EQ(r.pairsApart, r.distinguishablePairs - 1);
    EXPECT_FALSE(r.distinguishableApart());
}

// Frames of one pulse length are read bit-serially when teach-in learned
// them so, even when a frame lasts longer than the first ones by more than
// half a bit time (a stretched header; the jitter of 67 lengths adds up so
// too): the keys read as the learned protocol, not as pulse distance.
TEST(ScoreRemote, AFrameOfTheLearnedSerialProtocolThatLastsLongerIsRead) {
    analysis::AnalysisState s = definitions();
    std::vector<RecordedPress> presses;
    for (std::uint32_t k = 1; k <= 6; ++k) presses.push_back(press("K" + std::to_string(k), nec(k * 3)));
    Bytes longer = nec(40);
    longer[0] = static_cast<std::uint8_t>(longer[0] + 20);
    presses.push_back(press("Longer", longer));
    const remote::RemoteScore r = remote::scoreRemote(s, presses);
    ASSERT_TRUE(r.stored);
    ASSERT_EQ(r.protocol.Modulation, analysis::SERIAL);
    EXPECT_TRUE(r.unreadKeys.empty());
    EXPECT_TRUE(r.distinguishableApart());
}
