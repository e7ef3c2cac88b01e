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

// No device: the name is "unknown" and nothing is asked. The
// auto-configuration lines are only gathered when `withAutoConfig` and the
// device holds a configured profile. What goes into the file is read twice
// (device/CheckedRead.h): Ok with `out` filled, or why the file must not be
// written with it (a name or block garbled on the way would be kept there).
device::WriteCheck readWriterDeviceData(device::Device* device, bool withAutoConfig,
                                        const PowerOnCodesReader& powerOnCodes, WriterDeviceData& out);

}  // namespace rivo::lirc
