#pragma once
// The synthesizer's protocol table: a description and an encoder per protocol.
#include <vector>

#include "Synth.h"

namespace rivo::sim {

class SignalBuilder;

struct SynthEntry {
    ProtocolInfo info;
    void (*encode)(const KeyPress&, SignalBuilder&);
};

const std::vector<SynthEntry>& synthTable();

}  // namespace rivo::sim
