#pragma once
// Shape tests on the length tables of a capture that tell the modulation
// families apart. Every comparison uses the session's tolerance.
#include <bitset>
#include <cstdint>

#include "analysis/AnalysisState.h"

namespace rivo::analysis {

using LengthSet = std::bitset<256>;

// The length matches a member of the set; members are tried in ascending
// order and the search gives up after the first member above 50 that does
// not match.
bool compareBitArray(const AnalysisState& s, int length, const LengthSet& set);

bool checkITV(const AnalysisState& s);
bool checkRC6(const AnalysisState& s);
bool checkRC5(const AnalysisState& s);
bool checkSonavis(const AnalysisState& s);
// Two pulse and two space lengths, the long ones twice the short ones, and
// the frame reads as Manchester (readsAsManchester).
bool checkBiPhase(const AnalysisState& s);
// Taken as halves of bits (a short length one half, a long one two), the
// data lengths change level in the middle of every bit. Frames whose short
// and long lengths are one and two units of a plain on/off (NRZ) signal do
// not: read as Manchester they would lose lengths and give wrong codes.
bool readsAsManchester(const AnalysisState& s);
bool checkIMON(const AnalysisState& s);
// Pulse width with a constant bit period: two pulse and two space lengths,
// and every pulse with the space after it lasts the same time (a long pulse
// is followed by a short space and the other way round).
bool checkConstantPeriod(const AnalysisState& s);
// Keeps SerialFrameLength, the running mean of the frame lengths seen.
bool checkSerial(AnalysisState& s);
// A decoded bi-phase entry that is really an RC6 mode-7 frame.
bool checkRC6_Mode7(const AnalysisState& s, const TProtocol& p);

}  // namespace rivo::analysis
