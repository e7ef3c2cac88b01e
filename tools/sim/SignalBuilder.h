#pragma once
// Builds a transmission as the receiver's demodulator sees it: adjacent
// marks (or spaces) melt into one length, and silence before the first
// mark is invisible.
#include <cstdint>

#include "Synth.h"

namespace rivo::sim {

class SignalBuilder {
public:
    void mark(double us);
    void space(double us);
    // Silence until `us` after the start of the current frame.
    void padFrameTo(double us);
    void startFrame() { frameStart_ = elapsed_; }

    // Data bits, each a mark/space pair; `lsbFirst` picks the bit order.
    struct Pair {
        double mark, space;
    };
    void pulseCoded(std::uint64_t value, int bits, bool lsbFirst, Pair zero, Pair one);
    // Bi-phase bits of `half` µs halves; `oneIsMarkFirst` says which half a 1
    // starts with.
    void biphase(std::uint64_t value, int bits, double half, bool oneIsMarkFirst);
    void biphaseBit(bool bit, double halfLength, bool oneIsMarkFirst);

    Micros finish(double trailingSilence = 120000.0);

private:
    Micros out_;
    double elapsed_ = 0;
    double frameStart_ = 0;
};

}  // namespace rivo::sim
