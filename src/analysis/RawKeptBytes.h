#pragma once
// Which six bytes of a RAW image the device reports for a profile learned in
// RAW mode: the number of image bytes it ignores before them.
#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// Bytes the device reports of a RAW image.
constexpr int kRawKeptBytes = 6;

// The bytes to ignore, given the learned images (RawFrames 0..4, presses of
// different keys) and the image's byte count: the six bytes kept are those
// that tell the most learned frames apart, and among those the ones where
// the frames differ most often.
int rawIgnoredBytes(const AnalysisState& s, int byteCount);

}  // namespace rivo::analysis
