#pragma once
// Which device nodes count as serial ports, and which of them the automatic
// search tries. Only serial terminals are ever opened: probing writes bytes,
// and bytes written to the wrong device node can do harm.
#include <string>
#include <vector>

#include "device/COMPort.h"

namespace rivo::device {

// Checks a path before anything opens it: a character device that the
// kernel lists as a serial terminal (USB ACM/serial adapters, UARTs,
// pseudo-terminal slaves). Consoles, /dev/tty and everything else are
// refused. NotFound when the path does not exist.
OpenError checkSerialDevice(const std::string& path);

struct PortCandidate {
    std::string path;         // what is opened and shown as the port name
    std::string description;  // what it is, for the port list
};

// The system's USB serial ports (ttyACM*, ttyUSB*), each named by its stable
// /dev/serial/by-id link when it has one, in natural order.
std::vector<PortCandidate> systemSerialPorts(const std::string& devDir = "/dev");

// Identity of the device a path leads to (after symbolic links), for
// de-duplication; empty when the path does not exist.
std::string deviceIdentity(const std::string& path);

}  // namespace rivo::device
