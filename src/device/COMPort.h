#pragma once
// The serial link to the receiver: open a port exclusively, 9600 8N1 raw,
// write commands, read replies whole within a deadline. No queue, no
// thread, no protocol state: callers build each command and read exactly the
// bytes it returns. Device failures show up as 0xFF bytes, short reads and a
// missing "OK", never as exceptions.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "util/Clock.h"

namespace rivo::device {

using PortHandle = int;
constexpr PortHandle kInvalidHandle = -1;
// What a single-byte read yields when nothing arrived in time.
constexpr std::uint8_t kNoByte = 0xFF;
// How long a device may take to begin a reply (ReadComReply, ReadComByte,
// each byte of WaitForOK).
constexpr std::uint32_t kByteTimeoutMs = 300;

// Why an open failed, so that the front ends can say something useful.
enum class OpenError { None, NotFound, Busy, PermissionDenied, NotASerialPort, Other };

// The port handles it gives out are its own numbers, never reused within one
// COMPort: a handle that was closed (or lost to a hang-up) can therefore never
// reach a file descriptor that the process opened later for something else.
class COMPort {
public:
    explicit COMPort(util::TimeOfDay& clock = util::systemTimeOfDay());
    ~COMPort();
    COMPort(const COMPort&) = delete;
    COMPort& operator=(const COMPort&) = delete;

    // Opens a serial device exclusively; anything that is not a serial
    // terminal is refused before it is opened.
    PortHandle OpenComPort(const std::string& name, OpenError* why = nullptr);
    void CloseComPort(PortHandle handle);
    bool SetupComPort(PortHandle handle);
    void FlushComPort(PortHandle handle);
    // A reply of known length n (1..255), read whole: its first byte may take
    // the byte time-out, the rest as long as it takes at 9600 baud plus the
    // same margin again. Returns the moment all n bytes are there, or at the
    // deadline with what came. out[0..n) holds the reply; bytes that did not
    // arrive read as kNoByte. Returns the number of bytes that arrived (0 for
    // a silent device, after the byte time-out).
    int ReadComReply(PortHandle handle, std::uint8_t* out, int n);
    // A one-byte reply; kNoByte when none came within the byte time-out.
    std::uint8_t ReadComByte(PortHandle handle);
    // One read of up to n (1..255) bytes: what has arrived within 10 ms. For
    // polling reports that come when they come (key codes); a reply of known
    // length is read with ReadComReply.
    std::string ReadComBlock(PortHandle handle, int n);
    // Raw bytes; text for the device is converted by the caller (Codec1252).
    void WriteComString(PortHandle handle, const std::string& bytes);
    void WriteComChar(PortHandle handle, std::uint16_t code);
    void WriteComBlock(PortHandle handle, const std::uint8_t* data, int n);
    // True when "O" and then "K" arrive, each within the byte time-out, in
    // however many pieces the line delivers them.
    bool WaitForOK(PortHandle handle);

    // True once the port behind the handle hung up (device unplugged); the
    // handle is then closed by the link and every further call fails fast.
    bool hungUp(PortHandle handle) const;
    bool isOpen(PortHandle handle) const;

    PortHandle LastOpenedPort() const { return lastOpened_; }

private:
    struct Open {
        PortHandle handle;
        int fd;
        std::string path;
        unsigned long rdev;  // the device the path named when it was opened
    };
    Open* find(PortHandle handle);
    int fdOf(PortHandle handle);
    // Up to n bytes, back as soon as all n are there, else at the deadline
    // with what came. -1 when the handle is not open or the line hung up
    // (the port is then closed).
    int readUntil(PortHandle handle, std::uint8_t* buf, int n, std::chrono::steady_clock::time_point deadline);
    // One read call as the device driver would make it: readUntil 10 ms.
    int readCall(PortHandle handle, std::uint8_t* buf, int n);
    void write(PortHandle handle, const std::uint8_t* data, std::size_t n);
    void hangUp(PortHandle handle);
    // A silent read may mean that the device node went away without a
    // hang-up reaching the descriptor; then it counts as one.
    void checkStillThere(PortHandle handle);
    bool withinByteDeadline(std::uint32_t start, std::uint32_t now);

    util::TimeOfDay& clock_;
    std::vector<Open> open_;
    std::vector<PortHandle> hungUp_;
    PortHandle nextHandle_ = 1;
    PortHandle lastOpened_ = kInvalidHandle;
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
// comes between the letters and the token, so it is passed here; WakeupOff
// is complete (its ten zeros included).
std::string guardedCommand(Guarded command, std::uint8_t firmwareVersion, std::uint8_t block = 0);

}  // namespace rivo::device
