#include "remote/CaptureLink.h"

namespace rivo::remote {

void PortCaptureLink::send(const std::string& command) {
    port_.FlushComPort(handle_);
    port_.WriteComString(handle_, command);
}

std::uint8_t PortCaptureLink::readByte() { return port_.ReadComByte(handle_); }

}  // namespace rivo::remote
