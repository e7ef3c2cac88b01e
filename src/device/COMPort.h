#pragma once
// The serial link to the receiver: open a port exclusively, 9600 8N1 raw,
// write commands, read replies byte by byte within a deadline. No queue, no
// thread, no protocol state: callers build each command and read exactly the
// bytes it returns. Device failures show up as 0xFF bytes, short reads and a
// missing "OK", never as exceptions.
#include <cstdint>
#include <string>

#include "util/Clock.h"

namespace rivo::device {

using PortHandle = int;
constexpr PortHandle kInvalidHandle = -1;
// What a single-byte read yields when nothing arrived in time.
constexpr std::uint8_t kNoByte = 0xFF;
// Byte time-out of ReadComByte and WaitForOK.
constexpr std::uint32_t kByteTimeoutMs = 300;

// Why an open failed, so that the front ends can say something useful.
enum class OpenError { None, NotFound, Busy, PermissionDenied, NotASerialPort, Other };

class COMPort {
public:
    explicit COMPort(util::TimeOfDay& clock = util::systemTimeOfDay());
    ~COMPort();
    COMPort(const COMPort&) = delete;
    COMPort& operator=(const COMPort&) = delete;

    PortHandle OpenComPort(const std::string& name, OpenError* why = nullptr);
    void CloseComPort(PortHandle handle);
    bool SetupComPort(PortHandle handle);
    void FlushComPort(PortHandle handle);
    std::uint8_t ReadComByte(PortHandle handle);
    // One read of up to n (1..255) bytes: what has arrived within 10 ms.
    std::string ReadComBlock(PortHandle handle, int n);
    void WriteComString(PortHandle handle, const std::string& bytes);
    void WriteComChar(PortHandle handle, std::uint16_t code);
    void WriteComBlock(PortHandle handle, const std::uint8_t* data, int n);
    bool WaitForOK(PortHandle handle);

    // True once the port behind the handle hung up (device unplugged); the
    // handle is then closed by the link and every further call fails fast.
    bool hungUp(PortHandle handle) const;

    PortHandle LastOpenedPort() const { return lastOpened_; }

private:
    util::TimeOfDay& clock_;
    PortHandle lastOpened_ = kInvalidHandle;
    PortHandle hungUp_ = kInvalidHandle;
};

// The commands that newer firmware only accepts with the guard token "QJV".
enum class Guarded {
    StopKeyCapture,     // "LQJV", always guarded
    StartKeyCapture,    // "GQJV"; firmware 16 "C", 17 "G"
    StoreProfileName,   // "FNS"
    StoreProtocol,      // "FPS"
    WritePinDirections, // "SIS"
    WriteEntryCount,    // "SCS"
    WriteEntry,         // "SAS"
    WritePinInversion,  // "SVS", always guarded
    WriteConfigBlock,   // "EC" + block number + token
    WriteHardwareVersion, // "EH"
    WriteOtherSettings, // "ES1"
    EnterUpdateMode,    // "EF"
    SetClock,           // "TS"
    SetClockCorrection, // "TCS"
    SetDaylightSaving,  // "TDS"
    SetWakeup,          // "WS"
    WakeupOff,          // "WS" + ten zeros
};

// The command letters, with the guard token where the firmware needs it;
// the caller appends the payload. For WriteConfigBlock the block number
// comes between the letters and the token, so it is passed here.
std::string guardedCommand(Guarded command, std::uint8_t firmwareVersion, std::uint8_t block = 0);

}  // namespace rivo::device
