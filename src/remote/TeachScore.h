#pragma once
// Would teach-in learn this remote? Recorded key presses are fed to the
// teach-in engine the way a user presses keys (each key in turn, from the
// start again when they run out) until protocol detection stores a protocol
// or gives up; the give-up question is answered "Abbrechen". A stored
// protocol is then checked key by key, as the system-mask phase sees the
// keys: does every key decode as the stored protocol, and do different keys
// give different codes?
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"

namespace rivo::remote {

struct RecordedPress {
    std::string key;
    std::vector<std::uint8_t> ticks;
};

struct RemoteScore {
    int presses = 0;         // key presses fed to protocol detection
    int undecoded = 0;       // of these, frames that could not be decoded
    bool stored = false;     // detection stored a protocol
    std::string protocolName;
    analysis::TProtocol protocol;
    int keys = 0;            // distinct keys of the remote
    // Keys whose press does not decode as the stored protocol.
    std::vector<std::string> unreadKeys;
    // Groups of two or more keys that give one code.
    std::vector<std::vector<std::string>> sameCode;

    bool keysApart() const { return stored && unreadKeys.empty() && sameCode.empty(); }
};

// Never more presses than this: a run that neither succeeds nor gives up
// by then counts as not stored.
constexpr int kMaxScoredPresses = 200;

// `s` holds the definitions; the session's analysis state is reset.
RemoteScore scoreRemote(analysis::AnalysisState& s, const std::vector<RecordedPress>& presses,
                        int maxPresses = kMaxScoredPresses);

}  // namespace rivo::remote
