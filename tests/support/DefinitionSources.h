#pragma once
// Which synthesized protocols each definition of data/protocols.def stands
// for, and the key fields that give a frame of it: shared by the tests that
// run every definition's frames through the analysis.
#include <cstdint>
#include <string>
#include <vector>

#include "Synth.h"
#include "analysis/AnalysisState.h"
#include "analysis/CodingMatch.h"
#include "analysis/Protocol.h"

namespace rivo::testsupport {

using namespace rivo::analysis;
using namespace rivo::sim;

// What a definition stands for: the synthesizer protocols whose frames it
// must recognise, and the code bit a new press of the same key flips (0 when
// the toggle is not part of the code).
struct Expectation {
    std::string name;
    std::uint8_t modulation;
    std::vector<std::string> sources;
    int toggleBit = 0;
    // The one definition (Nummer) this row is for, where several of one name
    // and modulation tell variants of the protocol apart; -1 for all others.
    int nummer = -1;
    // Only a name the sources' frames may also be taken for: the row stands
    // for no definition of its own.
    bool alsoNamed = false;
};

inline const std::vector<Expectation>& expectations() {
    static const std::vector<Expectation> table = {
        {"NEC", PDM, {"NEC", "NECext", "Apple"}},
        {"NEC", SERIAL, {"NEC", "NECext"}},
        {"RC6", RC6, {"RC6"}},
        {"RC5", RC5, {"RC5", "RC5X"}, 12},
        {"Sony SIRC 12 Bit", PWM, {"SIRC"}},
        {"Sony SIRC 15 Bit", PWM, {"SIRC15"}},
        {"Sony SIRC 20 Bit", PWM, {"SIRC20"}},
        {"Samsung32", PDM, {"Samsung32"}},
        {"Samsung", SERIAL, {"Samsung32"}},
        {"Samsung36", PDM, {"Samsung36"}},
        {"Samsung32", PDM, {"Samsung32-1500"}, 0, 63},
        {"Samsung36", PDM, {"Samsung36-1500"}, 0, 64},
        {"Samsung", SERIAL, {"Samsung32-1500"}, 0, -1, true},
        {"JVC", PDM, {"JVC"}},
        {"Kaseikyo / Panasonic", PDM, {"Kaseikyo", "Panasonic"}},
        {"Sharp / Denon", PDM, {"Sharp", "Denon"}},
        {"Nokia NRC17", BIPHASE, {"NRC17"}},
        {"Philips RECS80", PDM, {"RECS80"}, 9},
        {"Philips RECS80 extended", PDM, {"RECS80ext"}, 10},
        {"Thomson", PDM, {"Thomson"}, 7},
        {"MCE", RC6, {"MCE"}, 15},
        {"Mitsubishi", PDM, {"Mitsubishi"}},
        {"Sanyo LC7461", PDM, {"Sanyo"}},
        {"Sanyo LC7461", SERIAL, {"Sanyo"}},
        {"Pioneer", PDM, {"Pioneer"}},
        {"Pioneer", SERIAL, {"Pioneer"}},
        {"LG", PDM, {"LG"}},
        {"Kathrein", PDM, {"Kathrein"}},
        {"Kathrein", SERIAL, {"Kathrein"}},
        {"RCA", PDM, {"RCA"}},
        {"Bose", PDM, {"Bose"}},
        {"Bose", SERIAL, {"Bose"}},
        {"Matsushita", PDM, {"Matsushita"}},
    };
    return table;
}

inline const Expectation* expectationFor(const TCoding& c) {
    for (const auto& e : expectations())
        if (e.nummer == c.Nummer) return &e;
    for (const auto& e : expectations())
        if (e.nummer < 0 && !e.alsoNamed && e.name == c.Protocolname && e.modulation == c.Protocol.Modulation)
            return &e;
    return nullptr;
}

inline std::uint32_t addressFor(const std::string& protocol) {
    const ProtocolInfo* info = findSynthProtocol(protocol);
    std::uint32_t mask = info->addressBits >= 32 ? ~0u : (1u << info->addressBits) - 1u;
    return 0x5A5A5A5Au & mask;  // mixed ones and zeros in every field
}

// Read bit-serially, an NEC or Samsung32 frame has 33 marks and one more bit
// per 1 bit; command and its complement hold eight 1 bits, so the count
// depends on the address. The bit-serial blocks name their count: the
// address is chosen to give it (0 when no address of the source can).
inline bool serialAddressFor(const TCoding& def, const std::string& source, std::uint32_t& address) {
    if (def.Protocol.Modulation != SERIAL || def.Protocol.Bits == 0) return true;
    const int ones = def.Protocol.Bits - 41;
    if (source == "NECext" && ones >= 0 && ones <= 16) {
        address = ones == 0 ? 0 : 0xFFFFu >> (16 - ones);
        return true;
    }
    if (source == "Samsung32" && ones >= 0 && ones % 2 == 0 && ones <= 16) {
        address = ones == 0 ? 0 : 0xFFu >> (8 - ones / 2);
        return true;
    }
    if (source == "NEC") return def.Protocol.Bits == 49;  // 16 ones whatever the address
    return true;
}

// The definitions frames of their own can be synthesized for, by index:
// not entry 0, not the RC6/MCE combination (it has a test of its own), not a
// catch-all (checked with protocols no definition lists).
inline std::vector<int> definitionsWithFrames(const AnalysisState& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.Codings.size(); ++i) {
        const TCoding& def = s.Codings[i];
        if (def.Nummer == 0 || def.Nummer == kCodingRC6MCE || isCatchAll(def.Protocol)) continue;
        out.push_back(static_cast<int>(i));
    }
    return out;
}

}  // namespace rivo::testsupport
