#pragma once
// Matching a decoded frame against the known codings, deciding whether two
// frames come from the same protocol, and merging their symbol lengths.
#include <cstdint>

#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// Score of a decoded protocol against a template; 0 = no match. Template
// fields of 0 are not checked; a template Mode of 255 matches every mode.
int compareCodingWithTemplate(const AnalysisState& s, const TProtocol& decoded, const TProtocol& tmpl);

// Nummer of the best-matching coding. A coding the protocol already has
// stays while its score is at most one below the best. When no definition
// fits, the catch-all definition of the protocol's modulation (0 when the
// file has none).
std::uint8_t calcCoding(const AnalysisState& s, const TProtocol& p);

// A catch-all definition names a modulation and nothing else that a frame is
// checked against: it takes any frame of that modulation that no other
// definition fits, so that the frames of an unlisted protocol agree with
// each other and the remote is learned with its measured lengths.
bool isCatchAll(const TProtocol& tmpl);
// Nummer of the catch-all definition for a modulation; 0 when there is none.
std::uint8_t catchAllCoding(const AnalysisState& s, std::uint8_t modulation);
// True for coding 0 and for catch-all codings: no definition fits the frame.
bool isUnlistedCoding(const AnalysisState& s, std::uint8_t coding);

// The frame fits a listed definition of its modulation but for one or two
// lengths that match none of the definition's symbol lengths and stand
// alone in the capture: a length the receiver got wrong. Decoding such a
// frame would give a wrong code.
bool strayLengthOfListedProtocol(AnalysisState& s, const TProtocol& p);

// Older frame a, newer frame b: true when they are the same protocol; then
// b holds the merged symbol lengths and its coding is matched again. An RC6
// frame next to an MCE frame turns b into the merged RC6/MCE coding.
bool compareCoding(AnalysisState& s, const TProtocol& a, TProtocol& b);

// Index 0..7 of the first symbol whose pulse (space) the length matches; 255 when none.
std::uint8_t findPulseLengthInCoding(const AnalysisState& s, int length, const TProtocol& p);
std::uint8_t findSpaceLengthInCoding(const AnalysisState& s, int length, const TProtocol& p);

// The symbol lengths of a and b, without near-duplicates, ascending, into b;
// at most the eight shortest are kept.
void combineCodings(const AnalysisState& s, const TProtocol& a, TProtocol& b);

// True when the length is 0 or matches an element.
bool isBitlengthInArray(const AnalysisState& s, int length, const TByteArray& values);

// Keeps only the newest frame, as entry 0 of Protocols.
void clearProtocolArray(AnalysisState& s);

}  // namespace rivo::analysis
