/*
 * Builds a list of lengths in µs that alternate mark, space, mark, and so on, with a mark first.
 * So an odd size means the last entry is a mark, and a piece of the same kind as the last one
 * lengthens that entry instead of starting a new one. Time is counted in elapsed_ even where
 * nothing is stored, so frame padding stays right.
 */
#include "SignalBuilder.h"

namespace rivo::sim {

void SignalBuilder::mark(double us) {
    if (us <= 0) return;
    elapsed_ += us;
    // Two marks of 560 then 560 become one entry of 1120, as the demodulator would see them.
    if (out_.size() % 2 == 1)
        out_.back() += us;
    else
        out_.push_back(us);
}

void SignalBuilder::space(double us) {
    if (us <= 0) return;
    elapsed_ += us;
    // Leading silence still advances elapsed_, so a frame that starts with a space keeps its
    // timing.
    if (out_.empty()) return;  // nothing to see before the first mark
    if (out_.size() % 2 == 0)
        out_.back() += us;
    else
        out_.push_back(us);
}

void SignalBuilder::padFrameTo(double us) {
    // Example: frame started at 1000, now at 68500, padding to 108000 adds a space of 40500; a
    // frame already longer than `us` adds nothing.
    double used = elapsed_ - frameStart_;
    space(us > used ? us - used : 0);
}

void SignalBuilder::pulseCoded(std::uint64_t value, int bits, bool lsbFirst, Pair zero, Pair one) {
    for (int i = 0; i < bits; ++i) {
        // Picks bit i from the low end for lsbFirst, otherwise from the high end.
        int pos = lsbFirst ? i : bits - 1 - i;
        const Pair& p = ((value >> pos) & 1u) ? one : zero;
        mark(p.mark);
        space(p.space);
    }
}

void SignalBuilder::biphaseBit(bool bit, double halfLength, bool oneIsMarkFirst) {
    if (bit == oneIsMarkFirst) {
        mark(halfLength);
        space(halfLength);
    } else {
        space(halfLength);
        mark(halfLength);
    }
}

void SignalBuilder::biphase(std::uint64_t value, int bits, double half, bool oneIsMarkFirst) {
    // Bi-phase bits always go most significant first.
    for (int i = bits - 1; i >= 0; --i) biphaseBit((value >> i) & 1u, half, oneIsMarkFirst);
}

Micros SignalBuilder::finish(double trailingSilence) {
    space(trailingSilence);
    return out_;
}

}  // namespace rivo::sim
