// The annotated analysis: what the analysis recorded about each length of a
// capture must agree with what it decoded, and a frame damaged on purpose
// must be reported at the damaged length with the rule that stopped it.
#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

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

// The code as a 48-bit number (byte 0 lowest).
std::uint64_t codeValue(const T6ByteArray& code) {
    std::uint64_t v = 0;
    for (int i = 5; i >= 0; --i) v = (v << 8) | code[static_cast<std::size_t>(i)];
    return v;
}

// The last 48 listed bits as a number: what the code's shift register holds.
std::uint64_t bitsValue(const std::string& bits) {
    const std::string tail = bits.size() > 48 ? bits.substr(bits.size() - 48) : bits;
    return tail.empty() ? 0 : std::bitset<64>(tail).to_ullong();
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

class EveryDefinition : public ::testing::TestWithParam<int> {};

TEST_P(EveryDefinition, ListedBitsAreTheDecodedCodeAndEveryLengthHasItsPlace) {
    AnalysisState s = definitions();
    const TCoding def = s.Codings.at(static_cast<std::size_t>(GetParam()));
    if (def.Nummer == 0 || def.Nummer == kCodingRC6MCE || isCatchAll(def.Protocol))
        GTEST_SKIP() << "no frame of its own";
    const Expectation* e = expectationFor(def);
    ASSERT_NE(e, nullptr) << def.Protocolname;
    const std::string& source = e->sources.front();
    std::uint32_t address = addressFor(source);
    if (!serialAddressFor(def, source, address)) GTEST_SKIP() << "no address gives this bit count";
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
        if (d.role != DurationRole::Separator) EXPECT_GE(d.cluster, 0) << "position " << d.position;
    }
    if (def.Protocol.Header.Pulse != 0 && a.frame.Modulation != RC6) {
        EXPECT_EQ(a.durations[0].role, DurationRole::Header);
        EXPECT_EQ(a.durations[1].role, DurationRole::Header);
    }
}

INSTANTIATE_TEST_SUITE_P(Definitions, EveryDefinition,
                         ::testing::Range(0, static_cast<int>(definitions().Codings.size())),
                         [](const ::testing::TestParamInfo<int>& info) { return "Nummer" + std::to_string(info.param); });

// --- Damaged frames ----------------------------------------------------------

using Ticks = std::vector<std::uint8_t>;

// An NEC frame: header pulse and space, 32 data bits (pulse, space), stop pulse.
Ticks necFrame() { return exactFrame({"NEC", 0x5A, 0x3C, false}); }
int necSpace(int bit) { return 3 + 2 * bit; }
int necPulse(int bit) { return 2 + 2 * bit; }
Ticks sircFrame() { return exactFrame({"SIRC", 0x1A, 0x35, false}); }

struct Damage {
    const char* name;
    Ticks (*frame)();
    // Damages the frame; returns the position it damaged.
    int (*apply)(Ticks&);
    FailureRule rule;
    bool lengthRule;  // measured against a length (ticks) and the tolerance
};

const Damage kDamages[] = {
    {"space too long", necFrame,
     [](Ticks& t) { t[necSpace(9)] = static_cast<std::uint8_t>(t[necSpace(9)] + 12); return necSpace(9); },
     FailureRule::SymbolCount, true},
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
    {"glitch in a space", necFrame,
     [](Ticks& t) {
         const int pos = necSpace(15);
         const std::uint8_t half = static_cast<std::uint8_t>((t[pos] - 2) / 2);
         t[pos] = half;
         t.insert(t.begin() + pos + 1, {2, half});
         return pos + 1;
     },
     FailureRule::Modulation, true},
    {"pulse-width pulse too long", sircFrame,
     [](Ticks& t) { t[6] = static_cast<std::uint8_t>(t[6] + 12); return 6; }, FailureRule::SymbolCount, true},
};

class DamagedFrame : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFrame, FailureNamesTheDamagedPositionAndRule) {
    const Damage& d = GetParam();
    AnalysisState s = definitions();
    Ticks ticks = d.frame();
    const int position = d.apply(ticks);
    const AnnotatedAnalysis a = annotateCapture(s.Codings, ticks);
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

TEST(AnnotatedAnalysis, MissingBitIsCountedAgainstTheDefinition) {
    AnalysisState s = definitions();
    Ticks ticks = necFrame();
    ticks.erase(ticks.begin() + 10, ticks.begin() + 12);
    const AnnotatedAnalysis a = annotateCapture(s.Codings, ticks);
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
