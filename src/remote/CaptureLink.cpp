#include "remote/CaptureLink.h"

#include <algorithm>

namespace rivo::remote {

void PortCaptureLink::send(const std::string& command) {
    port_.FlushComPort(handle_);
    port_.WriteComString(handle_, command);
}

int requestCapture(CaptureLink& link) {
    link.send("AC");
    const std::uint8_t n = link.readByte();
    if (n == device::kNoByte) return -1;
    if (n == 0) return 0;
    link.send("AR");
    return n;
}

std::optional<std::vector<std::uint8_t>> readCaptureLengths(CaptureLink& link, int announced) {
    std::vector<std::uint8_t> ticks;
    ticks.reserve(static_cast<std::size_t>(std::max(announced, 0)));
    int timeouts = 0;
    while (static_cast<int>(ticks.size()) < announced) {
        const std::uint8_t b = link.readByte();
        if (b == device::kNoByte) {
            if (++timeouts >= kMaxCaptureReadTimeouts) return std::nullopt;
            continue;
        }
        timeouts = 0;
        ticks.push_back(b);
    }
    return ticks;
}

std::uint8_t PortCaptureLink::readByte() { return port_.ReadComByte(handle_); }

}  // namespace rivo::remote
