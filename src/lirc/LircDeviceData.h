#pragma once
// What the lircd.conf writer takes from the receiver: the profile name for
// the remote's name, and for the auto-configuration lines the protocol block
// and the power-on codes.
#include <functional>
#include <vector>

#include "device/Device.h"
#include "device/WriteCheck.h"
#include "lirc/LircFile.h"
#include "remote/ProfileStorage.h"

namespace rivo::lirc {

// Reads the power on/off table's codes, in table order; handed in by the
// caller, which owns the action table.
using PowerOnCodesReader = std::function<std::vector<T6ByteArray>()>;

// deviceFound false: the name is "unknown" and nothing is asked. The
// auto-configuration lines are only gathered when `withAutoConfig` and the
// device holds a configured profile.
WriterDeviceData readWriterDeviceData(const remote::DeviceAccess* device, bool withAutoConfig,
                                      const PowerOnCodesReader& powerOnCodes);

// The same, with the power-on codes from the device's table, for a file
// written from it: read twice (device/CheckedRead.h), and Ok with the data
// in `out` only when name, protocol block and table came whole both times
// and agree.
device::WriteCheck readWriterDeviceDataTwice(device::Device& d, bool withAutoConfig, WriterDeviceData& out);

}  // namespace rivo::lirc
