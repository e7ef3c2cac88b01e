#pragma once
// Scripted key presses of one remote, as a person teaching it would press
// them: several different keys, then one key again and again, and so on.
#include <cstdint>
#include "Expected.h"
#include <string>
#include <string_view>
#include <vector>

#include "Synth.h"

namespace rivo::sim {

struct ScriptPart {
    int presses = 0;
    bool sameKey = false;  // one key pressed `presses` times, else `presses` new keys
    bool operator==(const ScriptPart&) const = default;
};

// Six different keys, one key six times, twenty-five different keys.
std::vector<ScriptPart> teachInScript();

// "6d,6s,25d": count followed by d (different keys) or s (the same key).
Expected<std::vector<ScriptPart>> parseScript(std::string_view text);

// The presses of a script. Every press is a new press, so a toggling remote
// flips its toggle bit each time; keys never repeat across "different" parts.
Expected<std::vector<KeyPress>> scriptKeyPresses(std::string_view protocol,
                                                                   std::uint32_t address,
                                                                   const std::vector<ScriptPart>& parts);

// The command of the n-th distinct key of a remote whose commands have
// `commandBits` bits (distinct for n below 2^commandBits).
std::uint32_t keyCommand(int n, int commandBits);

}  // namespace rivo::sim
