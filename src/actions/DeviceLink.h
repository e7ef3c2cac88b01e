#pragma once
// What the action commands need of the connection: the link, the open port
// and the two versions that decide command forms and the memory size.
#include <cstdint>

#include "device/COMPort.h"
#include "device/Device.h"

namespace rivo::actions {

struct DeviceLink {
    device::COMPort& port;
    device::PortHandle handle;
    int deviceVersion;
    int firmwareVersion;
};

inline DeviceLink deviceLink(device::Device& d) {
    return {d.port(), d.ComHandle, d.DeviceVersion, d.FirmwareVersion};
}

}  // namespace rivo::actions
