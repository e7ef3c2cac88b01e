// The annotation is the analysis' own decision: the group shown for a
// length is the one the decoder read it as, the bits under it follow from
// that group, a failure names a length the rule rejected (or says that its
// position is a guess), and what is shown belongs to the analysis whose
// frame the caller reports. Every definition's frame, intact and damaged.
#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

#include "CodeBits.h"
#include "DefinitionSources.h"
#include "KeyPressScript.h"
#include "Synth.h"
#include "analysis/AnalysisRecorder.h"
#include "analysis/AnnotationReport.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "analysis/SignalAnnotation.h"

using namespace rivo::analysis;
using namespace rivo::sim;
using namespace rivo::testsupport;

namespace {

using Ticks = std::vector<std::uint8_t>;

const AnalysisState& definitions() {
    static const AnalysisState s = [] {
        AnalysisState d;
        EXPECT_TRUE(readProtocolDefinitions(d, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
        return d;
    }();
    return s;
}

std::string binary(int value, std::size_t width) {
    std::string out;
    for (std::size_t b = width; b-- > 0;) out += (value >> b) & 1 ? '1' : '0';
    return out;
}

enum class Harm { None, Glitch, MissingBit, OffLength, StretchedLongSpace };

const char* harmName(Harm h) {
    switch (h) {
    case Harm::None: return "intact";
    case Harm::Glitch: return "glitch";
    case Harm::MissingBit: return "missing_bit";
    case Harm::OffLength: return "off_length";
    case Harm::StretchedLongSpace: return "stretched_long_space";
    }
    return "";
}

struct Frame {
    Ticks ticks;
    std::string source;
    int dataStart = 0;  // first position after the header
};

// A frame of the definition, as teach-in's first frame: the first
// synthesizer source that gives the definition's bit count.
Frame frameOf(const TCoding& def) {
    const Expectation* e = expectationFor(def);
    if (!e) return {};
    for (const auto& source : e->sources) {
        std::uint32_t address = addressFor(source);
        if (!serialAddressFor(def, source, address)) continue;
        const ProtocolInfo* info = findSynthProtocol(source);
        const KeyPress press{source, address, keyCommand(5, info->commandBits), false};
        Frame f;
        f.ticks = exactFrame(press, {0, JitterShape::Stepped, source == "NRC17" ? 1 : 0});
        f.source = source;
        f.dataStart = def.Protocol.Header.Pulse != 0 ? 2 : 0;
        return f;
    }
    return {};
}

// The data spaces of a frame, from its middle outwards (not its last length).
std::vector<int> middleSpaces(const Frame& f) {
    const int n = static_cast<int>(f.ticks.size());
    std::vector<int> out;
    const int mid = ((f.dataStart + n) / 2) | 1;
    for (int d = 0; d < n; d += 2)
        for (int pos : {mid + d, mid - d})
            if (pos > f.dataStart && pos < n - 1 && (out.empty() || out.back() != pos)) out.push_back(pos);
    return out;
}

// The longest data space below the separator range: the long space of a
// pulse-distance frame. -1 when the frame's data spaces have one length.
int longSpace(const Frame& f) {
    int best = -1, shortest = 255;
    for (int pos : middleSpaces(f)) {
        const int len = f.ticks[static_cast<std::size_t>(pos)];
        shortest = std::min(shortest, len);
        if (len < 45 && (best < 0 || len > f.ticks[static_cast<std::size_t>(best)])) best = pos;
    }
    return best >= 0 && f.ticks[static_cast<std::size_t>(best)] >= shortest + 6 ? best : -1;
}

// Damages the frame; returns the positions of the damage (empty when the
// damage does not apply to this frame).
std::vector<int> harm(Frame& f, Harm h) {
    auto& t = f.ticks;
    const auto spaces = middleSpaces(f);
    if (spaces.empty()) return {};
    const int pos = spaces.front();
    const auto at = [&](int p) -> std::uint8_t& { return t[static_cast<std::size_t>(p)]; };
    switch (h) {
    case Harm::None: return {};
    case Harm::Glitch: {
        // A flash of light in the middle of a space: two ticks of mark.
        const int len = at(pos);
        if (len < 8) return {};
        const auto a = static_cast<std::uint8_t>((len - 2) / 2);
        at(pos) = a;
        t.insert(t.begin() + pos + 1, {2, static_cast<std::uint8_t>(len - 2 - a)});
        return {pos, pos + 1, pos + 2};
    }
    case Harm::MissingBit:
        // A mark and a space lost: the bit before the space.
        t.erase(t.begin() + pos - 1, t.begin() + pos + 1);
        return {pos - 2, pos - 1, pos};
    case Harm::OffLength: {
        // Halfway to the next longer space of the frame, or half again as
        // long: more than any tolerance away from every group.
        const int len = at(pos);
        int next = 0;
        for (int p : spaces) {
            const int other = at(p);
            if (other > len + 6 && other < 50 && (next == 0 || other < next)) next = other;
        }
        const int damaged = next ? (len + next) / 2 : len + std::max(len / 2, 6);
        if (damaged >= 50) return {};
        at(pos) = static_cast<std::uint8_t>(damaged);
        return {pos};
    }
    case Harm::StretchedLongSpace: {
        const int p = longSpace(f);
        if (p < 0) return {};
        at(p) = static_cast<std::uint8_t>(at(p) * 47 / 40);
        return {p};
    }
    }
    return {};
}

struct Case {
    int definition;  // index into Codings
    Harm harm;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (int d : definitionsWithFrames(definitions())) {
        const TCoding& def = definitions().Codings[static_cast<std::size_t>(d)];
        for (Harm h : {Harm::None, Harm::Glitch, Harm::MissingBit, Harm::OffLength, Harm::StretchedLongSpace}) {
            Frame f = frameOf(def);
            if (f.ticks.empty()) continue;
            if (h != Harm::None && harm(f, h).empty()) continue;
            out.push_back({d, h});
        }
    }
    return out;
}

bool symbolDecoder(std::uint8_t modulation) { return modulation == PDM || modulation == PWM || modulation == PWDM; }

class DecisionTable : public ::testing::TestWithParam<Case> {};

TEST_P(DecisionTable, AnnotationIsTheDecodersDecision) {
    const Case c = GetParam();
    AnalysisState s = definitions();
    const TCoding& def = s.Codings[static_cast<std::size_t>(c.definition)];
    Frame f = frameOf(def);
    ASSERT_FALSE(f.ticks.empty()) << def.Protocolname;
    const Ticks intact = f.ticks;
    const std::vector<int> damaged = harm(f, c.harm);

    // As in teach-in: an intact frame of the remote came first.
    DetectionCounters counters;
    startProtocolDetection(s, counters);
    if (def.Protocol.Modulation == PDM) s.PulseDistanceSeen = true;
    if (f.source == "NRC17") s.NRC17State = 2;
    if (c.harm != Harm::None) ASSERT_TRUE(annotateCapture(s, intact).listed) << def.Protocolname;
    const AnnotatedAnalysis a = annotateCapture(s, f.ticks);
    const std::string text = a.failure ? failureText(*a.failure) : std::string("keiner");

    if (c.harm == Harm::None) {
        ASSERT_TRUE(a.decoded);
        EXPECT_EQ(a.frame.Coding, def.Nummer);
        EXPECT_FALSE(a.failure.has_value()) << text;
    }
    if (a.decoded && a.frame.Modulation != RC5 && a.frame.Modulation != RAW)
        EXPECT_EQ(bitsValue(a.bits), codeValue(a.frame.Code)) << a.bits << "\n" << modulationName(a.frame.Modulation) << "\n" << explanationText(a);
    for (const auto& d : a.durations) {
        if (!d.inFrame || d.cluster < 0) continue;
        const LengthCluster& g = a.clusters[static_cast<std::size_t>(d.cluster)];
        // A pulse is never shown in a space's group, nor the other way round.
        EXPECT_EQ(d.mark, g.kind == ClusterKind::Pulse || g.kind == ClusterKind::HeaderPulse) << d.position;
        // The symbol a decoder shifted in is the sorted index of the group it read.
        if (a.decoded && symbolDecoder(a.frame.Modulation) && d.decided && d.role == DurationRole::BitCell &&
            !d.bits.empty() && (g.kind == ClusterKind::Pulse || g.kind == ClusterKind::Space))
            EXPECT_EQ(d.bits, binary(g.index, d.bits.size())) << "position " << d.position << ", " << durationText(a, d);
    }
    if (a.failure && a.failure->position >= 0 && !damaged.empty()) {
        const bool atDamage = std::find(damaged.begin(), damaged.end(), a.failure->position) != damaged.end();
        // Damage can make the frame read as another definition or
        // modulation; the failure then names where that reading breaks,
        // which is checked below like any other: the length found there.
        const bool readOtherwise = (!a.failure->definition.empty() && a.failure->definition != def.Protocolname) ||
                                   (a.decoded && a.frame.Modulation != def.Protocol.Modulation);
        EXPECT_TRUE(atDamage || a.failure->inferred || readOtherwise) << text << "\n" << explanationText(a);
        if (!a.failure->countRule)
            EXPECT_EQ(a.failure->measured, f.ticks[static_cast<std::size_t>(a.failure->position)]) << text;
    }
    if (a.failure && a.failure->position >= 0 && c.harm == Harm::None) ADD_FAILURE() << text;
    // A long space stretched beyond the tolerance is a failure, never a
    // frame of the protocol with another code.
    if (c.harm == Harm::StretchedLongSpace) {
        AnalysisState fresh = definitions();
        const AnnotatedAnalysis whole = annotateCapture(fresh.Codings, intact);
        const bool wrongCode = a.decoded && !a.failure && a.frame.Code != whole.frame.Code;
        EXPECT_FALSE(wrongCode) << "decoded as " << a.codingName << "\n" << explanationText(a);
        if (def.Protocolname == "NEC" && def.Protocol.Modulation == PDM) {
            EXPECT_TRUE(a.failure.has_value());
            EXPECT_FALSE(a.decoded && a.listed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDefinition, DecisionTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Nummer" +
                                    std::to_string(definitions().Codings[static_cast<std::size_t>(info.param.definition)].Nummer) +
                                    "_" + harmName(info.param.harm);
                         });

// --- What review found, one case each ---------------------------------------

Ticks parse(const std::string& text) {
    Ticks out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(',', at);
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(at, end - at))));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

std::string repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

AnnotatedAnalysis freshAnnotation(const Ticks& ticks) { return annotateCapture(definitions().Codings, ticks); }

// 13 ticks lies within the tolerance of the short space (10) and inside the
// long group's member range (13..16): the decoder took it as short.
TEST(AnalysisFinding, TheGroupShownIsTheOneTheDecoderRead) {
    const Ticks ticks = parse("213,106,14,10,14,15,14,9,14,16,14,11,14,14,14,10,14,13" + repeat(",14,10,14,15", 12) + ",14");
    const AnnotatedAnalysis a = freshAnnotation(ticks);
    ASSERT_TRUE(a.decoded);
    const AnnotatedDuration& d = a.durations[17];
    EXPECT_EQ(d.ticks, 13);
    EXPECT_TRUE(d.decided);
    EXPECT_EQ(d.cluster, a.durations[3].cluster) << durationText(a, d);
    EXPECT_EQ(d.bits, "0");
}

// The definition is held against the group's mean (48); the failure names a
// member and the length that member has.
TEST(AnalysisFinding, TheFailureGivesTheLengthAtItsPosition) {
    Ticks ticks = exactFrame({"NEC", 0x5A, 0x3C, false});
    int k = 0;
    for (std::size_t pos = 3; pos + 1 < ticks.size(); pos += 2)
        if (ticks[pos] > 30) ticks[pos] = static_cast<std::uint8_t>(46 + 2 * (k++ % 3));
    const AnnotatedAnalysis a = freshAnnotation(ticks);
    ASSERT_TRUE(a.failure.has_value());
    const AnalysisFailure& f = *a.failure;
    ASSERT_GE(f.position, 0) << failureText(f);
    EXPECT_EQ(f.measured, ticks[static_cast<std::size_t>(f.position)]) << failureText(f);
    EXPECT_NE(failureText(f).find(std::to_string(f.measured) + " Ticks"), std::string::npos);
}

// The second capture decodes only with the first frame's lengths; the
// detection step starts over with it as the first frame, which fails.
// What the frame line reports and what the annotation shows are one analysis.
TEST(AnalysisFinding, TheAnnotationBelongsToTheFrameTheLineReports) {
    AnalysisState s = definitions();
    DetectionStream stream(s);
    std::vector<FrameReport> reports;
    const std::string captures[] = {"57,14,28,14,14,14,28,14,14,14,28,14,14,14,14,14,28,14,14,14,14,14,14,14,14",
                                    "57,14" + repeat(",14", 39)};
    for (const std::string& text : captures) {
        AnnotatedAnalysis a;
        reports.push_back(stream.feed(parse(text), a));
        const FrameReport& r = reports.back();
        EXPECT_EQ(a.decoded, r.decoded) << "frame " << r.frame;
        if (r.decoded && a.decoded) {
            EXPECT_EQ(a.frame.Bits, r.entry.Bits);
            EXPECT_EQ(a.frame.Code, r.entry.Code);
        }
    }
    EXPECT_TRUE(reports[0].decoded);
    EXPECT_FALSE(reports[1].decoded);
    EXPECT_EQ(reports[1].step.event, DetectionEvent::Different);
}

// A bit-serial run of 39 zero bits in one space (under the sanitizers: no
// shift by the run's length).
TEST(AnalysisFinding, ALongRunOfBitsIsRecordedWhole) {
    const AnnotatedAnalysis a = freshAnnotation(parse("3,3,3,243,3,3,3,9,3,243,3,3,3"));
    ASSERT_TRUE(a.decoded);
    EXPECT_EQ(a.bits.size(), a.frame.Bits);
    EXPECT_GT(a.durations[3].bits.size(), 32u);
    EXPECT_EQ(a.durations[3].bits.find('1'), std::string::npos);
}

// Where the rule cannot see the length at fault, the position is a guess
// and says so.
TEST(AnalysisFinding, AGuessedPositionIsMarkedAsOne) {
    Ticks missing = exactFrame({"NEC", 0x5A, 0x3C, false});
    missing.erase(missing.begin() + 10, missing.begin() + 12);
    // A flash half as long as a mark splits a space (too long to be taken
    // for a receiver's spike): no modulation fits, and which length is to
    // blame is the analysis' guess.
    Ticks glitch = exactFrame({"NEC", 0x5A, 0x3C, false});
    const auto half = static_cast<std::uint8_t>((glitch[33] - 6) / 2);
    glitch[33] = half;
    glitch.insert(glitch.begin() + 34, {6, half});
    const struct {
        const char* name;
        Ticks ticks;
        FailureRule rule;
    } rows[] = {
        {"no modulation fits", glitch, FailureRule::Modulation},
        {"missing bit", missing, FailureRule::Bits},
    };
    for (const auto& row : rows) {
        AnalysisState s = definitions();
        DetectionCounters counters;
        startProtocolDetection(s, counters);
        annotateCapture(s, exactFrame({"NEC", 0x5A, 0x3C, false}));
        const AnnotatedAnalysis a = annotateCapture(s, row.ticks);
        ASSERT_TRUE(a.failure.has_value()) << row.name;
        EXPECT_EQ(a.failure->rule, row.rule) << row.name;
        EXPECT_TRUE(a.failure->inferred) << row.name;
        const std::string text = failureText(*a.failure);
        EXPECT_TRUE(text.find("vermutet") != std::string::npos ||
                    text.find("zeigt die Bitanzahl nicht") != std::string::npos)
            << text;
    }
}

}  // namespace
