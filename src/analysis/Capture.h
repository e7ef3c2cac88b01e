#pragma once
// Primitives on the raw capture and its length tables: the tolerance rule,
// clustering of lengths, sorted access to the clusters, the shift registers
// codes are built in, and the comparisons of RAW-mode bit images.
//
// Every function is safe for any capture: positions at or beyond the 128
// stored lengths read as 0, walks over the announced length stop at the
// stored ones, and no table or buffer is indexed outside its bounds.
#include <cstdint>
#include <span>

#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// Length at a capture position; 0 outside the stored positions 0..127.
std::uint8_t lengthAt(const CaptureTables& cap, int pos);
// How many positions a walk over the announced lengths visits:
// IR_BufferLength clipped to 0..128.
int storedLength(const CaptureTables& cap);
// Takes `count` stored lengths out from `from` on: the lengths after them
// move down, the positions freed at the end read as 0, and the capture then
// holds its stored lengths less as many.
void removeStoredLengths(CaptureTables& cap, int from, int count);
// The median of the stored lengths at first, first + 2, ... below `end`
// (the marks or the spaces of a stretch); 0 when there are none.
int medianLength(const CaptureTables& cap, int first, int end);

// A receiver measures marks longer and spaces shorter than sent, by about
// the same number of ticks; this is the range it does so in.
constexpr int kMinStretch = -2;
constexpr int kMaxStretch = 6;

// a matches b: b - tolerance <= a <= b + tolerance, in integers.
bool compareBitLength(int a, int b, int tolerance);
bool compareBitLength(const AnalysisState& s, int a, int b);

// Each of the four tables := one placeholder entry.
void clearDecoder(CaptureTables& cap);
// 1-based position of the first placeholder or matching entry; 0 when none.
int DecodeFindPosition(const AnalysisState& s, const ADecode& table, std::uint8_t length);
// Adds the length to entry index and recomputes its mean; ignores a bad index.
void DecodeInsertToBuffer(ADecode& table, std::uint8_t length, int index);
// Puts one length into the first matching cluster (creation order) or a new one.
void DecodeBits(const AnalysisState& s, ADecode& table, std::uint8_t length);
// Adds a member-less entry unless the length is 0 or already matches an entry.
void InsertLengthToTable(const AnalysisState& s, ADecode& table, std::uint8_t length);
// Trunc(sum / count + 0.5); 0 for an empty array.
std::uint8_t makeAverage(const TByteArray& values);
// n-th smallest Laenge (0-based); 0 when n is outside the table.
std::uint8_t getSortedBitLength(const ADecode& table, int n);
// Sorted index of the first cluster (ascending) the length matches; 255 when none.
std::uint8_t getBitByLength(const AnalysisState& s, const ADecode& table, std::uint8_t length);
// Largest spread (max member - min member) of any entry.
std::uint8_t calcEPS(const ADecode& table);
// Ascending in place.
void sortArray(TByteArray& values);

// Builds the four tables of the session's capture, including the header test.
// Clusters that a receiver's jitter split are joined again afterwards
// (joinSplitClusters).
void decodeIR_Buffer(AnalysisState& s);
// The bit period of a frame whose every pulse and the space after it, from
// position `first` on, last the same time (at least four of them); 0 when
// they do not. Both halves jitter: a sum may miss by twice the tolerance,
// more for long periods (periodJitter).
int constantBitPeriod(const AnalysisState& s, int first);
int periodJitter(const AnalysisState& s, int period);

// Joins neighbouring clusters of a table whose members run into each other
// (the largest member of one lies within 2 ticks of the smallest of the
// next, 4 where either cluster shows jitter) and whose lengths differ by at
// most 30 % of the longer or by 4 ticks: a receiver stretches and jitters
// lengths, so one symbol length can open a second cluster while the table
// is built in arrival order. Distinct symbol lengths keep a wider gap
// between their members and stay apart. With `other`, the frame's other
// table: when that has one length only, the last two lengths of this table
// carry the frame's data and are never joined (a frame whose symbols are 20
// and 24 ticks stays a frame of two symbols).
void joinSplitClusters(const AnalysisState& s, ADecode& table, const ADecode* other = nullptr);

// Length of the first frame of a capture: a capture can hold a frame and the
// start of its repetition when the pause between them is shorter than the
// device's end-of-capture pause. The frame ends before a pulse and space
// that repeat the header (a header pulse of 2.1 ms or more, at least half
// again as long as every data pulse before it) or at a pause far longer
// than every space before it; a pause as long as the header space is a
// separator inside the frame. Returns the
// stored length when the capture holds one frame.
int firstFrameLength(const CaptureTables& cap, int tolerance);
// A mark far shorter than every other mark, followed by a space far longer
// than every other space, before the first frame: a glitch the receiver
// caught before the signal began. Removes the two positions and returns
// true. Only for captures that hold all their lengths.
bool dropLeadingGlitch(CaptureTables& cap);
// Shortens the session's capture to its first frame; the positions after it
// read as 0. True when it was cut.
bool cutToFirstFrame(AnalysisState& s);
// Two captures are of different keys as a receiver sees them when at some
// position from `from` on (within the shorter one) their lengths differ by
// more than 4 ticks and more than 30 % of the longer: more than a receiver's
// jitter and stretch, and more than the swing of a long header.
bool capturesDistinguishable(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::size_t from = 0);

// Removes one position, moving the later stored ones down (127 keeps its value);
// nothing for an index outside 0..126.
void popIR_Buffer(CaptureTables& cap, int index);
// Sum of the stored lengths of the frame (ticks).
int countFrameLength(const CaptureTables& cap);

// 48-bit code << 1, bit (non-zero = 1) into bit 0 of byte 0.
void shiftBuffer(T6ByteArray& code, int bit);
// The same over the 256-bit RAW image.
void shiftRawBuffer(T32ByteArray& image, int bit);
bool compareRawArray(const T32ByteArray& a, const T32ByteArray& b);
// Byte position (0..31) equal in RawFrames 0..4; false outside 0..31.
bool compareByteInRawBuffer(const AnalysisState& s, int position);
// Highest byte index non-zero in any of RawFrames 0..4, plus 1 (1 when all zero).
std::uint8_t countRawByteCount(const AnalysisState& s);

// Frame types of getBiphaseBitcount.
constexpr int kBiphasePlain = 0;
constexpr int kBiphaseRC5 = 5;
constexpr int kBiphaseSonavis = 11;
// Half bits of a bi-phase frame from position `start` on: a length of the
// smallest pulse or space cluster is one, of the next one two, any other
// three.
int biphaseHalves(const AnalysisState& s, const CaptureTables& cap, int start);
// Number of bits of a bi-phase frame, counted in half bits from the smallest
// pulse and space clusters.
int getBiphaseBitcount(const AnalysisState& s, const CaptureTables& cap, int type);
inline int getBiphaseBitcount(const AnalysisState& s, int type) { return getBiphaseBitcount(s, s, type); }

}  // namespace rivo::analysis
