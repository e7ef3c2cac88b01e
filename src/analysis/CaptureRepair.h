#pragma once
// Lengths of a capture that belong to no symbol of the frame: a noise spike
// the receiver caught inside a space, a lead-in train that carries no bits
// before the frame, the closing mark of a pulse-distance frame. Each is a
// fact of how remotes and receivers behave, not of one protocol.
#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// A mark at most a third as long as most marks of the frame, between
// two spaces that together with it last as long as a space the frame uses
// elsewhere: ambient light or a weak signal gave the receiver a spike inside
// one space. The three positions become that one space. Only for captures
// that hold all their lengths. Returns how many spikes were taken out.
int mergeNoiseSpikes(CaptureTables& cap);

// Some remotes send a train of equal marks and equal spaces before the
// frame, then a pause. A train has one pulse and one space length, so it
// carries no bits: the capture is moved down to the frame after the pause.
// Returns the number of positions dropped (0 when the capture does not
// start with such a train followed by a frame).
int skipDatalessLeadIn(CaptureTables& cap, int tolerance);

// The frame's last mark only ends its last space: in a pulse-distance frame
// (a header, one data pulse length, spaces in a ratio no bi-phase frame
// has) a last mark of a length of its own is no symbol. Its cluster is taken
// out of the pulse table; true when it was.
bool dropClosingMark(CaptureTables& cap);

// Bi-phase codes that pause for whole bit times inside the frame (RC5
// extended, with a gap of two bit times after the address): every length
// is one or two half bits but one space, which is five half bits or more.
// The gap's whole bit times are taken out of that space, so that the frame
// reads as one bi-phase frame; the phase of the bits after it is kept.
// True when a gap was closed.
bool closeBiphaseGap(CaptureTables& cap);

}  // namespace rivo::analysis
