#pragma once
// The exit code of a checked write (device/WriteCheck.h).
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

// Shows why a checked write failed (nothing when it did not) and returns
// its exit code.
inline int reportedExitCode(util::Prompter& prompter, device::WriteCheck check, bool severalCommands,
                            int readsDiffer = exitcode::NotTaken) {
    device::reportWriteCheck(prompter, check, severalCommands);
    return exitCodeOf(check, readsDiffer);
}

}  // namespace rivo::cli
