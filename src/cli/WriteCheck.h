#pragma once
// The exit code of a checked write (device/WriteCheck.h), whose messages
// the core has shown already.
#include "cli/DeviceSession.h"
#include "device/WriteCheck.h"

namespace rivo::cli {

// `readsDiffer`: the command's code for two reads that disagreed.
inline int exitCodeOf(device::WriteCheck check, int readsDiffer = exitcode::NotTaken) {
    switch (check) {
    case device::WriteCheck::Ok: return exitcode::Ok;
    case device::WriteCheck::NoAnswer: return exitcode::DeviceLost;
    case device::WriteCheck::NotTaken: return exitcode::NotTaken;
    case device::WriteCheck::ReadsDiffer: return readsDiffer;
    }
    return exitcode::NotTaken;
}

}  // namespace rivo::cli
