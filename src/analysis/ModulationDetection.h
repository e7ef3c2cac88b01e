#pragma once
// Recognising the modulation of the session's capture (whose length tables
// are built), decoding it into a new entry of Protocols and matching that
// entry against the known codings, raising the tolerance where needed.
#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// True when a modulation was recognised: Protocols has a new, decoded entry
// at ProtocolIndex. False leaves Protocols unchanged.
bool decodeProtocol(AnalysisState& s);

// Runs the decoder of the newest entry's modulation on the capture.
bool decodeCode(AnalysisState& s);

// Removes the separator clusters (single long spaces) from SpaceLengths and
// returns the separator length (0 when there is none).
std::uint8_t removeSeparator(AnalysisState& s);

// Modulation the classification rules give the capture; UNKNOWN when none
// applies. Updates the teach-in flags the rules keep (PulseDistanceSeen,
// SonavisMode, SerialFrameLength).
std::uint8_t classifyModulation(AnalysisState& s);

// Raises the tolerance step by step while the entry matches no coding and
// its symbol lengths leave room; keeps the raised tolerance on success.
void searchCodingWithTolerance(AnalysisState& s, TProtocol& p);

}  // namespace rivo::analysis
