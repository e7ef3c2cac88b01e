#pragma once
// The capture exchange of teach-in: two-letter commands without guard token
// or acknowledgement ("AA", "AS", "AB" arm, "AC" asks for the count, "AR"
// sends the lengths), replies read byte by byte. An interface so that the
// engine can be driven by a scripted receiver in tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/COMPort.h"

namespace rivo::remote {

class CaptureLink {
public:
    virtual ~CaptureLink() = default;
    // Discards pending input, then writes the command.
    virtual void send(const std::string& command) = 0;
    // One reply byte; device::kNoByte when none arrived within the byte time-out.
    virtual std::uint8_t readByte() = 0;
};

// A capture whose lengths stop arriving is given up after this many byte
// time-outs in a row.
constexpr int kMaxCaptureReadTimeouts = 3;

// "AC": the number of lengths the armed capture holds; 0 while none, -1
// when no answer came. When there are some, "AR" has been sent for them.
int requestCapture(CaptureLink& link);

// The `announced` lengths after "AR"; a 0xFF is no length and is read
// again. std::nullopt when the device stops sending mid-capture.
std::optional<std::vector<std::uint8_t>> readCaptureLengths(CaptureLink& link, int announced);

class PortCaptureLink : public CaptureLink {
public:
    // Keeps a reference to the connection's handle, so that a link made once
    // (the remote window lives for the whole run) follows a reconnection.
    PortCaptureLink(device::COMPort& port, const device::PortHandle& handle) : port_(port), handle_(handle) {}
    PortCaptureLink(device::COMPort& port, device::PortHandle&& handle) = delete;
    void send(const std::string& command) override;
    std::uint8_t readByte() override;

private:
    device::COMPort& port_;
    const device::PortHandle& handle_;
};

}  // namespace rivo::remote
