#pragma once
// What the problem-key tests share: the program's own definitions, a profile
// learned from synthesized presses the way teach-in learns it, and single
// presses of that remote.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Synth.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"

namespace rivo::test {

inline analysis::AnalysisState programDefinitions() {
    analysis::AnalysisState s;
    if (!analysis::readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok())
        throw std::runtime_error("protocols.def not readable");
    return s;
}

inline std::vector<std::uint8_t> keyPress(const std::string& protocol, std::uint32_t address, std::uint32_t command) {
    return sim::exactFrame({protocol, address, command});
}

// Protocol detection over presses of different keys until it stores the
// protocol, as the first teach-in phase does.
inline analysis::TProtocol learnedProfile(const std::string& protocol, std::uint32_t address) {
    analysis::AnalysisState s = programDefinitions();
    analysis::DetectionStream stream(s);
    for (std::uint32_t key = 1; key < 40 && !stream.stored(); ++key) stream.feed(keyPress(protocol, address, key));
    if (!stream.stored()) throw std::runtime_error("detection did not store " + protocol);
    return *stream.stored();
}

}  // namespace rivo::test
