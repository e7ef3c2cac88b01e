#pragma once
// One 32-byte block of the receiver's 256-byte configuration memory, read
// with "EB" and written with "EC". Backup, restore, reset and the interval
// fix after a firmware update all move the memory through these two calls.
#include <array>
#include <cstdint>
#include <optional>

#include "device/Device.h"

namespace rivo::maintenance {

constexpr int kConfigBlocks = 8;
constexpr int kConfigBlockSize = 32;
constexpr int kConfigImageSize = kConfigBlocks * kConfigBlockSize;

using ConfigBlock = std::array<std::uint8_t, kConfigBlockSize>;
using ConfigImage = std::array<std::uint8_t, kConfigImageSize>;

// The pause between the read request and reading the reply that a backup
// gives the device to fetch the block from its memory.
constexpr unsigned kBlockReadPauseMs = 250;

// The two halves of a block read, for callers that keep a window alive
// during the pause with a timer instead of a wait: the request discards
// pending input and sends "EB" with the block number; the reply is taken as
// readConfigBlock takes it.
void requestConfigBlock(device::Device& d, int block);
std::optional<ConfigBlock> receiveConfigBlock(device::Device& d);

// Discards pending input, sends "EB" and the block number, pauses `pauseMs`
// through the device's waiter, then reads the reply whole. Only a complete
// block counts: a reply that stays short gives std::nullopt, so that a
// missing byte can never be taken for a zero.
std::optional<ConfigBlock> readConfigBlock(device::Device& d, int block, unsigned pauseMs = kBlockReadPauseMs);

// Whether "EC" carries the guard token by the firmware rule (not for 1.0),
// or always, as the interval fix after a firmware update sends it.
enum class BlockToken { ByFirmware, Always };

// Sends "EC", the block number, the guard token and the 32 bytes in one
// write (no flush before it) and waits for the "OK"; true when it came.
bool writeConfigBlock(device::Device& d, int block, const ConfigBlock& data,
                      BlockToken token = BlockToken::ByFirmware);

// Block `block` of an image, and back.
ConfigBlock blockOf(const ConfigImage& image, int block);
void putBlock(ConfigImage& image, int block, const ConfigBlock& data);

}  // namespace rivo::maintenance
