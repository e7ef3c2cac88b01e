// A firmware image comes from the network or a file at hand; the check must
// answer every text with an image or a message, and an accepted image must
// only ever yield write packets inside the application area.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "maintenance/FirmwareTransfer.h"
#include "maintenance/IntelHex.h"

using namespace rivo::maintenance;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto r = parseHexImage(text);
    if (!r.ok()) {
        if (!r.image.chunks.empty()) std::abort();
        return 0;
    }
    bool inside = false;
    for (const auto& chunk : r.image.chunks) {
        if (chunk.data.empty() || chunk.line < 0 || chunk.line >= r.image.lineCount) std::abort();
        for (std::size_t i = 0; i < chunk.data.size(); ++i)
            inside = inside || inApplicationArea(chunk.address + static_cast<std::uint32_t>(i));
    }
    if (!inside) std::abort();
    auto packets = buildWritePackets(r.image);
    if (packets.empty()) std::abort();
    int last = 0;
    for (const auto& p : packets) {
        std::uint32_t block = p.packet[2] | p.packet[3] << 8 | static_cast<std::uint32_t>(p.packet[4]) << 16;
        if (p.packet[0] != 0x02 || p.packet[1] != 0x20 || (block & 31) != 0 || !inApplicationArea(block)) std::abort();
        // The bar stays within its range and never goes back.
        if (p.progress > 100 || p.progress < last) std::abort();
        last = p.progress;
    }
    return 0;
}
