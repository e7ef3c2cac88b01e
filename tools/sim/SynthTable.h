#pragma once
// The synthesizer's protocol table: a description and an encoder per protocol.
#include <cstdint>
#include <vector>

#include "Synth.h"

namespace rivo::sim {

class SignalBuilder;

struct SynthEntry {
    ProtocolInfo info;
    void (*encode)(const KeyPress&, SignalBuilder&);
};

const std::vector<SynthEntry>& synthTable();

// Leader, start bit, mode, trailer bit (double width), payload MSB first.
void rc6Frame(SignalBuilder& b, int mode, bool trailer, std::uint64_t payload, int bits);

}  // namespace rivo::sim
