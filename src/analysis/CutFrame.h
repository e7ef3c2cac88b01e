#pragma once
// Frames whose beginning the receiver missed: a receiver settles its gain
// on the first bursts of a frame, so of a code without header (whose first
// burst is a data bit) it may deliver only the later bits. Such a frame has
// the symbols of the keys before it and fewer bits; it is no other protocol.
#include "analysis/Protocol.h"

namespace rivo::analysis {

struct AnalysisState;

// The newest frame is the tail of a frame like the previous one: both
// pulse-distance or both pulse-width frames without header, the newest
// with fewer bits and the same symbol lengths.
bool isTailOfPreviousFrame(const AnalysisState& s, const TProtocol& previous, const TProtocol& newest);

}  // namespace rivo::analysis
