// The annotated analysis: what the analysis recorded about each length of a
// capture must agree with what it decoded, and a frame damaged on purpose
// must be reported at the damaged length with the rule that stopped it.
#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

#include "CodeBits.h"
#include "DefinitionSources.h"
#include "KeyPressScript.h"
#include "Synth.h"
#include "analysis/CodingMatch.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "analysis/SignalAnnotation.h"

using namespace rivo::analysis;
using namespace rivo::sim;
using namespace rivo::testsupport;

namespace {

AnalysisState definitions() {
    AnalysisState s;
    EXPECT_TRUE(readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
    return s;
}

std::string binary(std::uint32_t value, int width) {
    std::string out;
    for (int b = width - 1; b >= 0; --b) out += (value >> b) & 1u ? '1' : '0';
    return out;
}

// The session as teach-in has it when a frame of this definition comes in.
void prepare(AnalysisState& s, const TCoding& def, const std::string& source) {
    DetectionCounters counters;
    startProtocolDetection(s, counters);
    if (def.Protocol.Modulation == PDM) s.PulseDistanceSeen = true;
    if (source == "NRC17") s.NRC17State = 2;
}

class AnnotatedDefinition : public ::testing::TestWithParam<int> {};

TEST_P(AnnotatedDefinition, ListedBitsAreTheDecodedCodeAndEveryLengthHasItsPlace) {
    AnalysisState s = definitions();
    const TCoding def = s.Codings.at(static_cast<std::size_t>(GetParam()));
    const Expectation* e = expectationFor(def);
    ASSERT_NE(e, nullptr) << def.Protocolname;
    // The first source whose frames can have this definition's bit count.
    std::string source;
    std::uint32_t address = 0;
    for (const auto& candidate : e->sources) {
        address = addressFor(candidate);
        if (serialAddressFor(def, candidate, address)) {
            source = candidate;
            break;
        }
    }
    ASSERT_FALSE(source.empty()) << "no source gives the bit count of " << def.Protocolname;
    const ProtocolInfo* info = findSynthProtocol(source);
    KeyPress press{source, address, keyCommand(5, info->commandBits), false};
    const auto ticks = exactFrame(press, {0, JitterShape::Stepped, source == "NRC17" ? 1 : 0});

    prepare(s, def, source);
    const AnnotatedAnalysis a = annotateCapture(s, ticks);
    ASSERT_TRUE(a.decoded) << def.Protocolname;
    EXPECT_EQ(a.frame.Coding, def.Nummer) << codingName(s, a.frame.Coding);
    EXPECT_TRUE(a.listed);
    EXPECT_FALSE(a.failure.has_value()) << failureText(*a.failure);
    ASSERT_FALSE(a.bits.empty());
    if (a.frame.Modulation == RC5) {
        // Received: start, field, toggle, 5 address bits, 6 command bits.
        EXPECT_EQ(a.bits.substr(3), binary(press.address, 5) + binary(press.command & 0x3F, 6));
    } else {
        EXPECT_EQ(bitsValue(a.bits), codeValue(a.frame.Code)) << a.bits;
    }
    ASSERT_EQ(a.durations.size(), ticks.size());
    for (const auto& d : a.durations) {
        EXPECT_EQ(d.ticks, ticks[static_cast<std::size_t>(d.position)]);
        if (!d.inFrame) continue;
        EXPECT_NE(d.role, DurationRole::Unused) << "position " << d.position;
        if (d.role != DurationRole::Separator) {
            EXPECT_GE(d.cluster, 0) << "position " << d.position;
        }
    }
    if (def.Protocol.Header.Pulse != 0 && a.frame.Modulation != RC6) {
        EXPECT_EQ(a.durations[0].role, DurationRole::Header);
        EXPECT_EQ(a.durations[1].role, DurationRole::Header);
    }
}

INSTANTIATE_TEST_SUITE_P(Definitions, AnnotatedDefinition,
                         ::testing::ValuesIn(definitionsWithFrames(definitions())),
                         [](const ::testing::TestParamInfo<int>& info) { return "Nummer" + std::to_string(info.param); });

// --- Damaged frames ----------------------------------------------------------

using Ticks = std::vector<std::uint8_t>;

// An NEC frame: header pulse and space, 32 data bits (pulse, space), stop pulse.
Ticks necFrame() { return exactFrame({"NEC", 0x5A, 0x3C, false}); }
int necSpace(int bit) { return 3 + 2 * bit; }
int necPulse(int bit) { return 2 + 2 * bit; }
Ticks sircFrame() { return exactFrame({"SIRC", 0x1A, 0x35, false}); }

// First position from `from` on, in steps of 2, whose length is within a
// tick of `ticks`.
int firstOf(const Ticks& t, int from, int ticks) {
    for (std::size_t i = static_cast<std::size_t>(from); i < t.size(); i += 2)
        if (std::abs(t[i] - ticks) <= 1) return static_cast<int>(i);
    return from;
}

struct Damage {
    const char* name;
    Ticks (*frame)();
    // Damages the frame; returns the position it damaged.
    int (*apply)(Ticks&);
    FailureRule rule;
    bool lengthRule;  // measured against a length (ticks) and the tolerance
};

const Damage kDamages[] = {
    {"short space too long", necFrame,
     [](Ticks& t) {
         const int pos = firstOf(t, 3, t[3] < t[5] ? t[3] : t[5]);  // the first short data space
         t[pos] = static_cast<std::uint8_t>(t[pos] + 8);
         return pos;
     },
     FailureRule::SymbolSpace, true},
    {"pulse too long", necFrame,
     [](Ticks& t) { t[necPulse(20)] = static_cast<std::uint8_t>(t[necPulse(20)] + 12); return necPulse(20); },
     FailureRule::Modulation, true},
    {"header space short", necFrame,
     [](Ticks& t) { t[1] = static_cast<std::uint8_t>(t[1] - 30); return 1; }, FailureRule::HeaderSpace, true},
    {"missing bit", necFrame,
     [](Ticks& t) {
         t.erase(t.begin() + necPulse(12), t.begin() + necPulse(12) + 2);
         return static_cast<int>(t.size()) - 1;
     },
     FailureRule::Bits, false},
    // A flash half as long as a mark: a shorter one is a receiver's spike,
    // which the analysis takes out of the space.
    {"glitch in a space", necFrame,
     [](Ticks& t) {
         const int pos = necSpace(15);
         const std::uint8_t half = static_cast<std::uint8_t>((t[pos] - 6) / 2);
         t[pos] = half;
         t.insert(t.begin() + pos + 1, {6, half});
         return pos + 1;
     },
     FailureRule::Modulation, true},
    {"pulse-width header pulse short", sircFrame,
     [](Ticks& t) { t[0] = static_cast<std::uint8_t>(t[0] - 10); return 0; }, FailureRule::HeaderPulse, true},
};

class DamagedFrame : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFrame, FailureNamesTheDamagedPositionAndRule) {
    const Damage& d = GetParam();
    AnalysisState s = definitions();
    Ticks ticks = d.frame();
    const int position = d.apply(ticks);
    // As in teach-in: an intact frame of the remote came first.
    DetectionCounters counters;
    startProtocolDetection(s, counters);
    ASSERT_TRUE(annotateCapture(s, d.frame()).listed);
    const AnnotatedAnalysis a = annotateCapture(s, ticks);
    ASSERT_TRUE(a.failure.has_value()) << "decoded as " << a.codingName;
    const AnalysisFailure& f = *a.failure;
    EXPECT_EQ(f.rule, d.rule) << failureText(f);
    EXPECT_EQ(f.position, position) << failureText(f);
    if (d.lengthRule) {
        EXPECT_FALSE(f.countRule);
        EXPECT_EQ(f.measured, ticks[static_cast<std::size_t>(position)]);
        EXPECT_GT(std::abs(f.deviation()), f.tolerance) << failureText(f);
    }
    EXPECT_FALSE(failureText(f).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFrame, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// A long space stretched beyond the tolerance gives the frame a length that
// NEC does not have: read as NEC it would give a wrong code, so the frame is
// not decoded, and the failure names that space.
TEST(AnnotatedAnalysis, AStretchedLongSpaceIsAFailureNotAWrongCode) {
    for (const int stretched : {47, 48}) {
        AnalysisState s = definitions();
        Ticks ticks = necFrame();
        const int pos = firstOf(ticks, 3, 40);
        ticks[pos] = stretched;  // below 50: a lone longer space would be taken for a separator
        DetectionCounters counters;
        startProtocolDetection(s, counters);
        annotateCapture(s, necFrame());
        const AnnotatedAnalysis a = annotateCapture(s, ticks);
        EXPECT_FALSE(a.decoded) << stretched;
        ASSERT_TRUE(a.failure.has_value()) << stretched;
        EXPECT_EQ(a.failure->position, pos);
        EXPECT_EQ(a.failure->measured, stretched);
        EXPECT_EQ(a.failure->expected, 40);
        EXPECT_EQ(a.failure->definition, "NEC");
        // The frame before it is still the only one of the run.
        EXPECT_EQ(s.ProtocolIndex, 0);
        EXPECT_EQ(s.Protocols.size(), 1u);
    }
}

TEST(AnnotatedAnalysis, MissingBitIsCountedAgainstTheDefinition) {
    AnalysisState s = definitions();
    Ticks ticks = necFrame();
    ticks.erase(ticks.begin() + 10, ticks.begin() + 12);
    DetectionCounters counters;
    startProtocolDetection(s, counters);
    annotateCapture(s, necFrame());
    const AnnotatedAnalysis a = annotateCapture(s, ticks);
    ASSERT_TRUE(a.failure.has_value());
    EXPECT_TRUE(a.failure->countRule);
    EXPECT_EQ(a.failure->measured, 31);
    EXPECT_EQ(a.failure->expected, 32);
}

// Without a recorder the analysis gives the same result: recording changes nothing it decides.
TEST(AnnotatedAnalysis, RecordingLeavesTheDecodedFrameAsWithout) {
    AnalysisState plain = definitions(), recorded = definitions();
    for (const auto& ticks : {necFrame(), sircFrame(), exactFrame({"RC6", 0x04, 0x21, false})}) {
        DetectionCounters c1, c2;
        startProtocolDetection(plain, c1);
        startProtocolDetection(recorded, c2);
        storeCapture(plain, ticks);
        ASSERT_TRUE(analyseCapture(plain));
        const AnnotatedAnalysis a = annotateCapture(recorded, ticks);
        ASSERT_TRUE(a.decoded);
        EXPECT_EQ(a.frame, plain.Protocols[plain.ProtocolIndex]);
        EXPECT_EQ(recorded.Recorder, nullptr);
    }
}

}  // namespace
