#pragma once
// Giving a device that does not know its hardware version one: the versions
// on offer for its edition, and writing the chosen one.
#include <cstdint>
#include <string>
#include <vector>

#include "device/Device.h"
#include "device/WriteCheck.h"

namespace rivo::device {

// The supported versions whose major number is the edition + 1, ascending;
// the last one is the suggested choice. Empty for other editions.
std::vector<std::uint8_t> hardwareVersionChoices(const Device& device);
// "v1.2" for 18.
std::string hardwareVersionLabel(std::uint8_t version);
// Writes the version: the update-mode packet when the device is in update
// mode, else "EH" (guarded by firmware).
void writeHardwareVersion(Device& device, std::uint8_t version);

// The hardware version the device reports: from program memory in update
// mode, else the first byte of "VV". `whole` the reply came.
struct HardwareVersionRead {
    std::uint8_t version = kNoByte;
    bool whole = false;
};
HardwareVersionRead readHardwareVersion(Device& device);

// Writes the version and reads it back, as neither write is acknowledged:
// `version` is what the device now holds when `check` is Ok, and 255 (an
// unidentified device) otherwise, so that nothing goes on with a version the
// device may not have.
struct WrittenHardwareVersion {
    WriteCheck check = WriteCheck::NoAnswer;
    int version = 255;
};
WrittenHardwareVersion writeHardwareVersionChecked(Device& device, std::uint8_t version);

inline constexpr const char* kHardwareVersionWarning =
    "Führen Sie diesen Vorgang nur mit einem Rivomatic USB aus!\n\nDie Benutzung dieser Funktion mit einem "
    "anderen Gerät\nkann dazu führen, dass dieses nicht mehr funktioniert!";

}  // namespace rivo::device
