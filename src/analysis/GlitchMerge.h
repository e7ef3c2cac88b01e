#pragma once
// Lengths a recording tore apart: a receiver's output pulse lasts several
// carrier cycles, and so does the pause between two bursts, so a mark or
// space of at most three ticks (127 µs) in a frame whose other marks (or
// spaces) and whose neighbours last three times as long and more is no
// symbol of the remote.
// It is light caught in a pause, or a burst torn by a dropout, and the
// receiver that filters such pulses measures one length across it.
#include <vector>

#include "analysis/AnalysisState.h"

namespace rivo::analysis {

struct GlitchMerge {
    int leading = 0;          // positions dropped before the first frame (0 or 2)
    std::vector<int> joined;  // positions (after the merge) of the joined lengths, ascending
};

// Joins every such glitch with the lengths on both sides of it into one
// length (capped at 255), and drops a glitch mark before the first mark
// together with the silence after it. The later positions move down; the
// capture is then its stored lengths, shortened by as many.
GlitchMerge mergeGlitches(CaptureTables& cap);

}  // namespace rivo::analysis
