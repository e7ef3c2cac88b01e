#pragma once
// The capture exchange of teach-in: two-letter commands without guard token
// or acknowledgement ("AA", "AS", "AB" arm, "AC" asks for the count, "AR"
// sends the lengths), replies read byte by byte. An interface so that the
// engine can be driven by a scripted receiver in tests.
#include <cstdint>
#include <string>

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
