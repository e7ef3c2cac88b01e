#pragma once
// The capture exchange of teach-in: two-letter commands without guard token
// or acknowledgement ("AA", "AS", "AB" arm, "AC" asks for the count, "AR"
// sends the lengths). An interface so that the engine can be driven by a
// scripted receiver in tests.
#include <cstdint>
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
    // Up to n (1..255) reply bytes into out, in the order they came; returns
    // how many arrived (0 when none did within the byte time-out). Unlike
    // readByte() this tells an arrived 0xFF from a missing byte.
    virtual int readBytes(std::uint8_t* out, int n) = 0;
};

// A capture whose lengths stop arriving is given up after this many byte
// time-outs in a row.
constexpr int kMaxCaptureReadTimeouts = 3;

// "AC": the number of lengths the armed capture holds; 0 while none, -1
// when no answer came. When there are some, "AR" has been sent for them.
int requestCapture(CaptureLink& link);

// The lengths read after "AR": whole when all `announced` arrived. The
// receiver clamps a pulse longer than 255 ticks to 255, so a 0xFF that
// arrives is a real length (a long header mark, say), never "no byte".
struct CaptureLengths {
    std::vector<std::uint8_t> ticks;  // the lengths that arrived, in order
    int announced = 0;
    bool whole() const { return static_cast<int>(ticks.size()) == announced; }
};

// The `announced` lengths after "AR". A device that stops sending
// mid-capture gives it up after kMaxCaptureReadTimeouts time-outs in a row:
// the result is then not whole and holds what came.
CaptureLengths readCaptureLengths(CaptureLink& link, int announced);

class PortCaptureLink : public CaptureLink {
public:
    // Keeps a reference to the connection's handle, so that a link made once
    // (the remote window lives for the whole run) follows a reconnection.
    PortCaptureLink(device::COMPort& port, const device::PortHandle& handle) : port_(port), handle_(handle) {}
    PortCaptureLink(device::COMPort& port, device::PortHandle&& handle) = delete;
    void send(const std::string& command) override;
    std::uint8_t readByte() override;
    int readBytes(std::uint8_t* out, int n) override;

private:
    device::COMPort& port_;
    const device::PortHandle& handle_;
};

}  // namespace rivo::remote
