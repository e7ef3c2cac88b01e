/*
 * Builds the "EB" read request and the "EC" write command for one block of the configuration
 * memory, and copies blocks into and out of a 256-byte image. A read is split into request and
 * receive so that a caller can pause between them. readConfigBlock joins the two halves with a
 * pause through the device's waiter. A write sends the command and the 32 data bytes in one
 * string, then waits for the device's "OK".
 */
#include "maintenance/ConfigBlocks.h"

#include <algorithm>
#include <string>

namespace rivo::maintenance {

namespace {
// Any version above 1.0 makes the link add the token.
constexpr std::uint8_t kGuardedFirmware = 33;
}  // namespace

void requestConfigBlock(device::Device& d, int block) {
    d.request(std::string{'E', 'B', static_cast<char>(block)});
}

std::optional<ConfigBlock> receiveConfigBlock(device::Device& d) {
    ConfigBlock out{};
    // A reply shorter than 32 bytes is rejected whole rather than handed on with zeros in the
    // missing places.
    if (d.readReply(out) < kConfigBlockSize) return std::nullopt;
    return out;
}

std::optional<ConfigBlock> readConfigBlock(device::Device& d, int block, unsigned pauseMs) {
    // A block number outside 0..7 returns before anything is sent to the device.
    if (block < 0 || block >= kConfigBlocks) return std::nullopt;
    requestConfigBlock(d, block);
    if (pauseMs > 0) d.waiter().waitMs(pauseMs);
    return receiveConfigBlock(d);
}

bool writeConfigBlock(device::Device& d, int block, const ConfigBlock& data, BlockToken token) {
    if (block < 0 || block >= kConfigBlocks) return false;
    // With Always, firmware 33 is passed in place of the device's own version, so the token is
    // added even for a 1.0 device.
    std::uint8_t fw = token == BlockToken::Always ? kGuardedFirmware : static_cast<std::uint8_t>(d.FirmwareVersion);
    std::string cmd = device::guardedCommand(device::Guarded::WriteConfigBlock, fw, static_cast<std::uint8_t>(block));
    cmd.append(reinterpret_cast<const char*>(data.data()), data.size());
    d.port().WriteComString(d.ComHandle, cmd);
    return d.port().WaitForOK(d.ComHandle);
}

ConfigBlock blockOf(const ConfigImage& image, int block) {
    ConfigBlock out{};
    // No range check here: the caller keeps block within 0..7. Block 7, for example, covers
    // offsets 224..255.
    std::copy_n(image.begin() + block * kConfigBlockSize, kConfigBlockSize, out.begin());
    return out;
}

void putBlock(ConfigImage& image, int block, const ConfigBlock& data) {
    std::copy(data.begin(), data.end(), image.begin() + block * kConfigBlockSize);
}

}  // namespace rivo::maintenance
