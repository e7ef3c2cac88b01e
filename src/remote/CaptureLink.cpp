/*
 * Implements the capture exchange over a COM port, and the two steps that work on any CaptureLink.
 * requestCapture sends "AC" and reads the count, and sends "AR" only for a non-zero count.
 * readCaptureLengths then collects the announced lengths in reads of at most 255.
 */
#include "remote/CaptureLink.h"

#include <algorithm>

namespace rivo::remote {

void PortCaptureLink::send(const std::string& command) {
    // Flushing first means that a stale byte still pending is not read as the answer to this
    // command.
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

CaptureLengths readCaptureLengths(CaptureLink& link, int announced) {
    CaptureLengths read;
    // A negative count, such as -1 from requestCapture, becomes 0 and gives an empty, whole
    // result.
    read.announced = std::max(announced, 0);
    read.ticks.resize(static_cast<std::size_t>(read.announced));
    int got = 0;
    int timeouts = 0;
    while (got < read.announced) {
        const int want = std::min(read.announced - got, 255);
        // The clamp keeps got within the buffer even if a link reports more bytes than were asked
        // for, or a negative count.
        const int r = std::clamp(link.readBytes(read.ticks.data() + got, want), 0, want);
        if (r == 0) {
            if (++timeouts >= kMaxCaptureReadTimeouts) break;
            continue;
        }
        timeouts = 0;
        got += r;
    }
    read.ticks.resize(static_cast<std::size_t>(got));
    return read;
}

std::uint8_t PortCaptureLink::readByte() { return port_.ReadComByte(handle_); }

int PortCaptureLink::readBytes(std::uint8_t* out, int n) { return port_.ReadComReply(handle_, out, n); }

}  // namespace rivo::remote
