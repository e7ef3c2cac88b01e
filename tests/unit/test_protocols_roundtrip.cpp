// Every definition of data/protocols.def must be learnable: frames that the
// synthesizer builds for the protocol it describes are recognised as that
// coding and decode to one code per key. The frames go through the real
// analysis (tables, detection, decoders, matching), clean and with ±2 ticks
// of receiver jitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DefinitionSources.h"
#include "KeyPressScript.h"
#include "Synth.h"
#include "analysis/CodeBits.h"
#include "analysis/CodingMatch.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"

using namespace rivo::analysis;
using namespace rivo::sim;
using namespace rivo::testsupport;

namespace {

const std::string kDefinitions = std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def";

AnalysisState loadDefinitions() {
    AnalysisState s;
    const DefinitionsResult r = readProtocolDefinitions(s, kDefinitions);
    EXPECT_TRUE(r.ok()) << r.message;
    return s;
}

// One decoded press.
struct Decoded {
    std::uint32_t command;
    bool toggle;
    bool ok;
    std::uint8_t coding;
    T6ByteArray code;
};

// How the teach-in state looks when a frame of this definition is decoded:
// pulse-distance blocks after the first pulse-distance frame of a run,
// bit-serial blocks when each frame passes the serial test on its own, NRC17
// with the second packet of a press captured.
std::vector<Decoded> decodePresses(AnalysisState& s, const TCoding& def, const std::string& source, int jitter,
                                   std::uint32_t seed) {
    DetectionCounters counters;
    startProtocolDetection(s, counters);
    const bool nrc17 = source == "NRC17";
    if (def.Protocol.Modulation == PDM) s.PulseDistanceSeen = true;
    if (nrc17) s.NRC17State = 2;

    const ProtocolInfo* info = findSynthProtocol(source);
    FrameSynthesizer synth(seed);
    std::vector<Decoded> out;
    std::uint32_t address = addressFor(source);
    if (!serialAddressFor(def, source, address)) return out;
    for (int round = 0; round < 2; ++round) {
        for (int key = 0; key < 8; ++key) {
            KeyPress press{source, address, keyCommand(key, info->commandBits), info->toggles && round == 1};
            auto capture = synth.capture(press, {jitter, JitterShape::Stepped, nrc17 ? 1 : 0});
            EXPECT_TRUE(capture.has_value());
            if (def.Protocol.Modulation == SERIAL) s.SerialFrameLength = 0;
            storeCapture(s, capture->ticks);
            Decoded d{press.command, press.toggle, analyseCapture(s), 0, {}};
            if (d.ok) {
                d.coding = s.Protocols[s.ProtocolIndex].Coding;
                d.code = s.Protocols[s.ProtocolIndex].Code;
            }
            out.push_back(d);
        }
    }
    return out;
}

T6ByteArray withoutBit(T6ByteArray code, int bit) {
    if (bit > 0) code[bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
    return code;
}

// Among the frames recognised as `coding`: equal keys give equal codes (a
// new press differing only in the toggle bit), different keys different ones.
void expectOneCodePerKey(const std::vector<Decoded>& frames, std::uint8_t coding, int toggleBit,
                         const std::string& what) {
    std::map<std::uint32_t, std::map<bool, T6ByteArray>> byKey;
    for (const auto& f : frames) {
        if (!f.ok || f.coding != coding) continue;
        auto [it, fresh] = byKey[f.command].emplace(f.toggle, f.code);
        EXPECT_TRUE(fresh || it->second == f.code) << what << ": key " << f.command << " gave two codes";
    }
    std::map<T6ByteArray, std::uint32_t> owner;
    for (const auto& [command, codes] : byKey) {
        if (codes.size() == 2) {
            EXPECT_EQ(findToggleBit(codes.at(false), codes.at(true)), toggleBit)
                << what << ": key " << command << ", a new press must flip only the toggle bit";
        }
        for (const auto& [toggle, code] : codes) {
            auto [it, fresh] = owner.emplace(withoutBit(code, toggleBit), command);
            EXPECT_TRUE(fresh || it->second == command)
                << what << ": keys " << it->second << " and " << command << " share a code";
        }
    }
}

class DefinitionRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(DefinitionRoundTrip, CleanFramesAreRecognisedWithOneCodePerKey) {
    AnalysisState s = loadDefinitions();
    ASSERT_LT(GetParam(), static_cast<int>(s.Codings.size()));
    const TCoding def = s.Codings[GetParam()];
    const Expectation* e = expectationFor(def);
    ASSERT_NE(e, nullptr) << "no synthesized source for definition " << int(def.Nummer) << " " << def.Protocolname;
    for (const auto& source : e->sources) {
        auto frames = decodePresses(s, def, source, 0, 1);
        std::uint32_t unused = 0;
        if (serialAddressFor(def, source, unused)) {
            EXPECT_FALSE(frames.empty()) << source;
        }
        for (const auto& f : frames) {
            EXPECT_TRUE(f.ok) << source << " command " << f.command << " not decoded";
            EXPECT_EQ(f.coding, def.Nummer) << source << " command " << f.command << " recognised as "
                                            << codingName(s, f.coding);
        }
        expectOneCodePerKey(frames, def.Nummer, e->toggleBit, source);
    }
}

// The names of the definitions that list this source: a frame taken for any
// of them is taken for the right protocol.
std::set<std::string> namesFor(const std::string& source) {
    std::set<std::string> names;
    for (const auto& e : expectations())
        if (std::find(e.sources.begin(), e.sources.end(), source) != e.sources.end()) names.insert(e.name);
    return names;
}

// With ±2 ticks of jitter the analysis loses frames now and then: a stray
// length opens a cluster of its own, and the frame is not decodable, or
// decodes to another code, or (the bit-serial test being the first to fail)
// is read pulse-distance instead. The teach-in asks for further frames then.
// Measured over six runs of sixteen presses: at least half of the frames must
// be taken for this protocol, at most one in ten may carry a wrong code under
// this coding or be taken for another protocol.
TEST_P(DefinitionRoundTrip, JitteredFramesAreMostlyRecognisedAndRarelyWrong) {
    AnalysisState s = loadDefinitions();
    ASSERT_LT(GetParam(), static_cast<int>(s.Codings.size()));
    const TCoding def = s.Codings[GetParam()];
    const Expectation* e = expectationFor(def);
    ASSERT_NE(e, nullptr);
    for (const auto& source : e->sources) {
        const std::set<std::string> names = namesFor(source);
        std::map<std::pair<std::uint32_t, bool>, T6ByteArray> clean;
        for (const auto& f : decodePresses(s, def, source, 0, 1)) clean[{f.command, f.toggle}] = f.code;
        int total = 0, kept = 0, lost = 0, wrongCode = 0, otherView = 0, otherProtocol = 0;
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            for (int pass = 0; pass < 2; ++pass) {
                for (const auto& f : decodePresses(s, def, source, 2, seed * 10 + pass)) {
                    ++total;
                    if (!f.ok || isUnlistedCoding(s, f.coding))
                        ++lost;
                    else if (f.coding == def.Nummer)
                        (f.code == clean[{f.command, f.toggle}] ? kept : wrongCode)++;
                    else if (names.count(codingName(s, f.coding)))
                        ++otherView;
                    else
                        ++otherProtocol;
                }
            }
        }
        std::printf("[ jitter   ] %-24s %-10s of %3d: kept %3d, lost %3d, wrong code %3d, other view %3d, "
                    "other protocol %3d\n",
                    def.Protocolname.c_str(), source.c_str(), total, kept, lost, wrongCode, otherView,
                    otherProtocol);
        EXPECT_GE((kept + otherView) * 2, total) << source << ": too few frames recognised";
        EXPECT_LE(wrongCode * 10, total) << source << ": too many wrong codes";
        EXPECT_LE(otherProtocol * 10, total) << source << ": too many frames taken for another protocol";
    }
}

std::vector<int> definitionsToRoundTrip() {
    AnalysisState s;
    readProtocolDefinitions(s, kDefinitions);
    return definitionsWithFrames(s);
}

INSTANTIATE_TEST_SUITE_P(EveryDefinition, DefinitionRoundTrip, ::testing::ValuesIn(definitionsToRoundTrip()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Nummer" + std::to_string(info.param);
                         });

TEST(ProtocolDefinitions, NumbersArePositionsWithFixedRolesInPlace) {
    AnalysisState s = loadDefinitions();
    ASSERT_GT(s.Codings.size(), kCodingRC6MCE);
    for (std::size_t i = 0; i < s.Codings.size(); ++i) {
        EXPECT_EQ(s.Codings[i].Nummer, i) << s.Codings[i].Protocolname;
        EXPECT_FALSE(s.Codings[i].Protocolname.empty()) << "definition " << i;
        const TProtocol& p = s.Codings[i].Protocol;
        bool hasMask = std::any_of(p.Mask.begin(), p.Mask.end(), [](auto b) { return b != 0; });
        EXPECT_EQ(p.Template, hasMask ? 1 : 0) << s.Codings[i].Protocolname << ": standard settings need Template=1";
    }
    EXPECT_EQ(s.Codings[kCodingRC6].Protocolname, "RC6");
    EXPECT_EQ(s.Codings[kCodingMCE].Protocolname, "MCE");
    EXPECT_EQ(s.Codings[kCodingRC6MCE].Protocolname, "RC6 / MCE");
}

// A frame without a coding takes mask, mode, toggle bit and pause from entry
// 0, so it must force none of them and never win a match.
TEST(ProtocolDefinitions, FirstEntryIsNeutral) {
    AnalysisState s = loadDefinitions();
    const TProtocol& p = s.Codings.at(0).Protocol;
    EXPECT_EQ(p.Modulation, 0);
    EXPECT_EQ(p.Mask, T6ByteArray{});
    EXPECT_EQ(p.ToggleBit, 0);
    EXPECT_EQ(p.Template, 0);
    EXPECT_EQ(p.Mode, 255);
    EXPECT_EQ(p.Pause, TProtocol{}.Pause);

    FrameSynthesizer synth;
    storeCapture(s, synth.capture({"NEC", 4, 8})->ticks);
    ASSERT_TRUE(analyseCapture(s));
    EXPECT_EQ(compareCodingWithTemplate(s, s.Protocols[s.ProtocolIndex], p), 0);
}

// The merged RC6/MCE coding is set by teach-in, never matched directly: its
// template must score on RC6 and MCE frames (so a merged remote keeps it when
// a frame is matched again) but below the RC6 and MCE templates.
TEST(ProtocolDefinitions, MergedRC6MCETemplateCoversBothButWinsNeither) {
    AnalysisState s = loadDefinitions();
    DetectionCounters c;
    startProtocolDetection(s, c);
    FrameSynthesizer synth;
    for (const KeyPress& press : {KeyPress{"RC6", 0x10, 0x0C}, KeyPress{"MCE", 0x0F << 7 | 0x04, 0x0C}}) {
        storeCapture(s, synth.capture(press)->ticks);
        ASSERT_TRUE(analyseCapture(s)) << press.protocol;
        const TProtocol& frame = s.Protocols[s.ProtocolIndex];
        const std::uint8_t own = press.protocol == "RC6" ? kCodingRC6 : kCodingMCE;
        EXPECT_EQ(frame.Coding, own) << press.protocol;
        const int merged = compareCodingWithTemplate(s, frame, s.Codings[kCodingRC6MCE].Protocol);
        EXPECT_GT(merged, 0) << press.protocol;
        EXPECT_LT(merged, compareCodingWithTemplate(s, frame, s.Codings[own].Protocol)) << press.protocol;
    }
}

// Protocol detection as a person runs it, pressing different keys, with ±2
// ticks of jitter, in twelve runs of differently seeded jitter. An NRC17
// remote is switched to capturing the second packet of a press when detection
// asks for it. A run may end without detection (the analysis can drop many
// frames: an RC6 frame rarely gets through before the first one has raised
// the tolerance); ten runs in twelve must detect the protocol, and no run may
// detect another one.
class TeachInDetection : public ::testing::TestWithParam<std::string> {};

TEST_P(TeachInDetection, DetectsTheProtocol) {
    const std::string source = GetParam();
    const std::set<std::string> names = namesFor(source);
    ASSERT_FALSE(names.empty());
    auto presses = scriptKeyPresses(source, addressFor(source), *parseScript("25d"));
    ASSERT_TRUE(presses.has_value());

    int detected = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        AnalysisState s = loadDefinitions();
        DetectionStream stream(s);
        FrameSynthesizer synth(seed);
        CaptureOptions options{2, JitterShape::Stepped, 0};
        for (const auto& p : *presses) {
            auto report = stream.feed(synth.capture(p, options)->ticks);
            if (report.step.nrc17 == NRC17Change::Enabled) options.skipPackets = 1;
            if (report.step.nrc17 == NRC17Change::Disabled) options.skipPackets = 0;
            if (stream.stored()) break;
        }
        if (!stream.stored()) continue;
        ++detected;
        EXPECT_TRUE(names.count(stream.storedName())) << source << " seed " << seed << " detected as "
                                                       << stream.storedName();
    }
    EXPECT_GE(detected, 10) << source << " detected in " << detected << " of 12 runs";
}

std::vector<std::string> detectedSources() {
    std::set<std::string> all;
    for (const auto& e : expectations()) all.insert(e.sources.begin(), e.sources.end());
    return {all.begin(), all.end()};
}

INSTANTIATE_TEST_SUITE_P(EverySource, TeachInDetection, ::testing::ValuesIn(detectedSources()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
