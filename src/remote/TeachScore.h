#pragma once
// Would teach-in learn this remote? Recorded key presses are fed to the
// teach-in engine the way a user presses keys (each key in turn, from the
// start again when they run out) until protocol detection stores a protocol
// or gives up; the give-up question is answered "Abbrechen", advised RAW
// mode is taken. The stored protocol is then checked key by key, as the
// system-mask phase sees the keys (in RAW mode, as the device reports a RAW
// frame): does every key decode, and do keys a receiver tells apart give
// different codes?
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
    bool stored = false;     // detection stored a protocol (or RAW mode, see raw)
    // Teach-in advised RAW mode (frames longer than a capture, one code for
    // several keys), the advice was taken and the remote learned in RAW
    // mode. Its keys are then read as the device reports a RAW frame: the
    // frame's bit image, six bytes from the first one the profile does not
    // ignore.
    bool raw = false;
    std::string rawAdvice;
    std::string protocolName;
    analysis::TProtocol protocol;
    int keys = 0;            // distinct keys of the remote
    // Keys none of whose presses decodes as the stored protocol.
    std::vector<std::string> unreadKeys;
    // Groups of two or more keys that give one code.
    std::vector<std::vector<std::string>> sameCode;

    // Every capture of the file, each analysed alone as the first frame of a
    // teach-in run: how many there are and how many decode.
    int frames = 0;
    int framesDecoded = 0;
    // Keys whose captures are not identical (the first press of each key).
    int differentKeys = 0;
    // Pairs of keys whose captures a receiver tells apart
    // (capturesDistinguishable): how many get two codes of the stored
    // protocol, how many one code (mixed), and how many have a key without
    // any code (its capture, mostly a damaged one, is not read at all).
    int distinguishablePairs = 0;
    int pairsApart = 0;
    int pairsMixed = 0;
    int pairsUnread = 0;
    // Keys whose code equals that of a key whose capture differs: a wrong
    // code, worse than none.
    std::vector<std::string> falseDecodes;

    bool keysApart() const { return stored && unreadKeys.empty() && sameCode.empty(); }
    // No two keys that a receiver tells apart get one code; a key the stored
    // protocol does not read gives no code and mixes with none.
    bool distinguishableApart() const { return stored && pairsMixed == 0; }
    // Stricter: every such key is also read, so every pair gets two codes.
    bool distinguishableAllRead() const { return stored && pairsApart == distinguishablePairs; }
};

// Never more presses than this: a run that neither succeeds nor gives up
// by then counts as not stored.
constexpr int kMaxScoredPresses = 200;

// A capture decodes as the first frame of a teach-in run. `s` holds the definitions; its state is reset.
bool decodesAlone(analysis::AnalysisState& s, const std::vector<std::uint8_t>& ticks);

// `s` holds the definitions; the session's analysis state is reset.
RemoteScore scoreRemote(analysis::AnalysisState& s, const std::vector<RecordedPress>& presses,
                        int maxPresses = kMaxScoredPresses);

}  // namespace rivo::remote
