#pragma once
// Opening the device for a terminal command. Every command that talks to the
// receiver goes through one DeviceSession:
//
//     DeviceSession session(options);
//     if (int code = session.open(); code != exitcode::Ok) return code;
//     device::Device& dev = session.device();   // connected, versions checked
//     ...
//
// open() connects as the desktop program does at start-up (search over the
// candidate ports), or to --port only; it prints every message and question
// through the terminal prompter and maps each way of failing to its own exit
// code. The destructor lets go of the device the way closing the main window
// does ("I", 100 ms, close).
//
// A session only reads unless the command says it writes (writesToDevice):
// then a blank configuration memory or a missing hardware version is offered
// for initialisation, written only on an answer read from stdin. Without it
// nothing is asked and nothing written, whatever the memory holds. --init
// initialises without asking in either kind.
#include <iostream>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/TerminalPrompter.h"
#include "device/Device.h"
#include "device/WriteCheck.h"

namespace rivo::cli {

namespace exitcode {
inline constexpr int Ok = 0;
inline constexpr int Usage = 2;
inline constexpr int NoDevice = 3;          // nothing answered, or the port does not exist
inline constexpr int PortBusy = 4;          // held by another program
inline constexpr int PortNotPermitted = 5;  // no permission (dialout group)
inline constexpr int ForeignDevice = 6;     // something else answers on the port
inline constexpr int Unsupported = 7;       // hardware or firmware version not supported
inline constexpr int UpdateMode = 8;        // device waits in update mode
inline constexpr int DeviceLost = 9;        // vanished during the command
inline constexpr int NotInitialised = 10;   // blank memory, initialisation declined
inline constexpr int NotASerialPort = 11;   // --port names something that is not a serial port
inline constexpr int NotTaken = 14;         // a write the device does not acknowledge did not read back
}  // namespace exitcode

// Exit codes several commands share beyond the connection's.
inline constexpr int kCancelled = 1;              // a question was answered "Nein", or a run was cancelled
inline constexpr int kRefused = exitcode::Usage;  // a code, name, number or table the device cannot take
inline constexpr int kFileError = 12;             // a file that cannot be read, written or understood

class DeviceSession {
public:
    explicit DeviceSession(const GlobalOptions& options, std::istream& in = std::cin, std::ostream& err = std::cerr);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Connects; exitcode::Ok when the normal firmware is connected and its
    // versions passed the check. With allowPartial, a device in update mode
    // or with unsupported versions stays connected (so that what it told can
    // be shown) and the code still says what is wrong.
    int open(bool allowPartial = false);
    // A device waiting in update mode counts as opened (the firmware
    // install continues from there).
    void acceptUpdateMode() { acceptUpdateMode_ = true; }
    // The command writes to the device: the connection may ask to
    // initialise it. Before open().
    void writesToDevice();

    device::Device& device() { return device_; }
    // `code`, unless the device went away meanwhile: then the message and
    // exitcode::DeviceLost.
    int lostOr(int code);
    // The message that the device went away, and exitcode::DeviceLost.
    int deviceLost();
    TerminalPrompter& prompter() { return prompter_; }
    std::ostream& err() { return err_; }

private:
    int reportOpenFailure(const std::string& port, device::OpenError why);
    int chooseHardwareVersion();

    const GlobalOptions& options_;
    std::ostream& err_;
    TerminalPrompter prompter_;
    device::Device device_;
    bool acceptUpdateMode_ = false;
};

}  // namespace rivo::cli
