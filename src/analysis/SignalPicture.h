#pragma once
// How a capture is drawn, shared by the signal window and the SVG file: one
// colour per length group, the rows of the picture and its scale, and the
// SVG rendering itself.
#include <string>

#include "analysis/SignalAnnotation.h"

namespace rivo::analysis {

// Rows of the picture (px from the top) and its scale at zoom 1.
namespace picture {
// 0.02 px per µs shows a 560 µs pulse 11 px wide and a 68 ms frame in 1400 px.
constexpr double kPxPerMicro = 0.02;
constexpr double kLeft = 20, kTop = 40, kMarkHeight = 40, kSpaceHeight = 4, kRoleTop = 90, kRoleHeight = 8,
                 kBitsTop = 116, kAxisTop = 140, kHeight = 190;
}  // namespace picture

// A time-axis step (µs) that puts the labels at least 80 px apart at the
// given scale.
double axisStep(double pxPerMicro);
// Length of the whole capture in µs.
double totalMicros(const AnnotatedAnalysis& a);

// Colour of a length group as "#rrggbb": header groups in greys, the pulse
// and space groups in hues that stay apart for the first eight groups.
std::string clusterColour(const LengthCluster& cluster);
// Colour of the group a length fell into; a neutral grey for none.
std::string durationColour(const AnnotatedAnalysis& a, const AnnotatedDuration& d);
// Colour of a role band ("#rrggbb").
std::string roleColour(DurationRole role);

// One line: modulation, definition, bit count, code, bits (or "nicht
// dekodierbar"), then the failure unless left out.
std::string frameSummary(const AnnotatedAnalysis& a, bool withFailure = true);

// The capture as an SVG document (with a viewBox, so it scales): each pulse
// a <rect class="mark">, each space a <rect class="space">, the roles as a
// band beneath, the bits as <text class="bits"> under the lengths that gave
// them, the failure position marked (class "failure"), a time axis in µs,
// and a legend of the colours (<g class="legend">). Any title is taken,
// bytes that are no UTF-8 included (shown as U+FFFD).
std::string signalSvg(const AnnotatedAnalysis& a, const std::string& title);

}  // namespace rivo::analysis
