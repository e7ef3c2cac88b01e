#pragma once
// Bit operations on the 48-bit key codes, the toggle-bit finder and the
// system mask / system code a remote's codes share.
#include <cstdint>
#include <optional>

#include "analysis/Protocol.h"

namespace rivo::analysis {

// A code position p is byte p / 8, bit p % 8; positions 0..47.
constexpr int kCodeBits = 48;

bool getBitFromByte(std::uint8_t value, int bit);
std::uint8_t setBitInByte(std::uint8_t value, int bit, int newValue);
bool compare6ByteArray(const T6ByteArray& a, const T6ByteArray& b);

bool codeBit(const T6ByteArray& code, int position);
void setCodeBit(T6ByteArray& code, int position, bool value);

// Position of the single bit in which two presses of the same key differ;
// 0 when they are equal (or differ only at position 0, which cannot be
// stored as a toggle bit), 255 when two or more bits differ.
std::uint8_t findToggleBit(const T6ByteArray& a, const T6ByteArray& b);

// The next step of a run of presses of one key: the toggle bit between the
// press before and this one; 255 when the run already showed a toggle bit
// (`runSoFar`, absent for the run's first pair) and this pair gives another.
std::uint8_t continueToggleBit(const T6ByteArray& before, const T6ByteArray& code,
                               std::optional<std::uint8_t> runSoFar);

// The bits that change from key to key over all frames, as one contiguous
// field, joined with the mask the protocol already has. `current` supplies
// the known toggle bit and mask.
T6ByteArray calcSystemMask(const AProtocol& frames, const TProtocol& current);

// System := Code without the mask bits and without the toggle bit.
void calcSystemCode(TProtocol& protocol);

}  // namespace rivo::analysis
