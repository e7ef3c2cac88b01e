#pragma once
// The 42-byte form in which the receiver stores a protocol ("FPR"/"FPS") and
// which is also the body of a profile file. Bytes 34 and 35 changed meaning
// with firmware 2.1: before, the key pause and a zero; from then on, the two
// key-repeat values.
#include <array>
#include <cstddef>
#include <cstdint>

#include "analysis/Protocol.h"

namespace rivo::remote {

constexpr std::size_t kProtocolBlockSize = 42;
using ProtocolBlock = std::array<std::uint8_t, kProtocolBlockSize>;

// Block bytes 0..33 are the same in every firmware; 34 and 35 depend on it;
// the system code fills 36..41.
constexpr std::size_t kBlockCommonBytes = 34;
constexpr std::size_t kBlockSystemOffset = 36;

// Firmware 2.1 (33) is the first that keeps the repeat settings in the block.
constexpr std::uint8_t kFirmwareWithRepeat = 33;
inline bool firmwareStoresRepeat(std::uint8_t firmwareVersion) { return firmwareVersion >= kFirmwareWithRepeat; }

// The block the device gets for `p`. Code and Template never reach the device.
ProtocolBlock encodeProtocolBlock(const analysis::TProtocol& p, std::uint8_t firmwareVersion);

// Fills `p` from bytes 0..33 of a block (Coding .. Mode, Mask included).
void decodeCommonBlockBytes(const std::uint8_t* block, analysis::TProtocol& p);
// Fills `p.System` from six bytes.
void decodeSystemBytes(const std::uint8_t* six, analysis::TProtocol& p);

// Whether the bytes that mean the same in every firmware (the 34 common
// bytes and the 6 system bytes) are all 0xFF: what a silent device or a lost
// "FPR" reply reads as. No device stores such a protocol, so a profile made
// of it is refused before anything is written.
bool noDeviceStoresThis(const std::uint8_t* common, const std::uint8_t* system);
bool noDeviceStoresThis(const ProtocolBlock& block);

// A block as the device returns it: byte 34 goes into both Pause and
// RepeatDelay and byte 35 into RepeatInterval, whatever the firmware, so the
// record holds the device's value under either meaning. Code and Template
// keep their values.
void decodeProtocolBlock(const ProtocolBlock& block, analysis::TProtocol& p);

}  // namespace rivo::remote
