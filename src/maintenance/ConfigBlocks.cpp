#include "maintenance/ConfigBlocks.h"

#include <algorithm>
#include <string>

namespace rivo::maintenance {

namespace {
// An empty read call lasts the link's 10 ms read time-out, so this many in a
// row make up the byte time-out of every other reply.
constexpr int kQuietReadsBeforeGivingUp = static_cast<int>(device::kByteTimeoutMs / 10);
// Any version above 1.0 makes the link add the token.
constexpr std::uint8_t kGuardedFirmware = 33;
}  // namespace

void requestConfigBlock(device::Device& d, int block) {
    d.request(std::string{'E', 'B', static_cast<char>(block)});
}

std::optional<ConfigBlock> receiveConfigBlock(device::Device& d) {
    std::string got;
    int quiet = 0;
    while (got.size() < kConfigBlockSize && quiet < kQuietReadsBeforeGivingUp) {
        if (!d.port().isOpen(d.ComHandle)) break;
        std::string part = d.port().ReadComBlock(d.ComHandle, static_cast<int>(kConfigBlockSize - got.size()));
        quiet = part.empty() ? quiet + 1 : 0;
        got += part;
    }
    if (got.size() < kConfigBlockSize) return std::nullopt;
    ConfigBlock out{};
    std::copy_n(got.begin(), kConfigBlockSize, out.begin());
    return out;
}

std::optional<ConfigBlock> readConfigBlock(device::Device& d, int block, unsigned pauseMs) {
    if (block < 0 || block >= kConfigBlocks) return std::nullopt;
    requestConfigBlock(d, block);
    if (pauseMs > 0) d.waiter().waitMs(pauseMs);
    return receiveConfigBlock(d);
}

bool writeConfigBlock(device::Device& d, int block, const ConfigBlock& data, BlockToken token) {
    if (block < 0 || block >= kConfigBlocks) return false;
    std::uint8_t fw = token == BlockToken::Always ? kGuardedFirmware : static_cast<std::uint8_t>(d.FirmwareVersion);
    std::string cmd = device::guardedCommand(device::Guarded::WriteConfigBlock, fw, static_cast<std::uint8_t>(block));
    cmd.append(reinterpret_cast<const char*>(data.data()), data.size());
    d.port().WriteComString(d.ComHandle, cmd);
    return d.port().WaitForOK(d.ComHandle);
}

ConfigBlock blockOf(const ConfigImage& image, int block) {
    ConfigBlock out{};
    std::copy_n(image.begin() + block * kConfigBlockSize, kConfigBlockSize, out.begin());
    return out;
}

void putBlock(ConfigImage& image, int block, const ConfigBlock& data) {
    std::copy(data.begin(), data.end(), image.begin() + block * kConfigBlockSize);
}

}  // namespace rivo::maintenance
