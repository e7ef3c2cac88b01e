/*
 * Decides whether the newest frame is only the later bits of a frame like the previous one, by
 * comparing modulation, header, bit count and the zero and one symbols.
 */
#include "analysis/CutFrame.h"

#include "analysis/AnalysisState.h"
#include "analysis/Capture.h"

namespace rivo::analysis {
namespace {

// A zero length matches only another zero, so a half missing in one symbol never matches a present
// one.
bool sameLength(const AnalysisState& s, int a, int b) { return (a == 0) == (b == 0) && compareBitLength(s, a, b); }

bool sameSymbol(const AnalysisState& s, const TBit& a, const TBit& b) {
    return sameLength(s, a.Pulse, b.Pulse) && sameLength(s, a.Space, b.Space);
}

}  // namespace

bool isTailOfPreviousFrame(const AnalysisState& s, const TProtocol& previous, const TProtocol& newest) {
    if (previous.Modulation != newest.Modulation || (newest.Modulation != PDM && newest.Modulation != PWM))
        return false;
    const TBit none{};
    if (previous.Header != none || newest.Header != none) return false;
    // An empty frame, or one with as many bits as the previous, is no tail.
    if (newest.Bits == 0 || newest.Bits >= previous.Bits) return false;
    return sameSymbol(s, previous.Zero, newest.Zero) && sameSymbol(s, previous.One, newest.One);
}

}  // namespace rivo::analysis
