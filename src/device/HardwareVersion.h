#pragma once
// Giving a device that does not know its hardware version one: the versions
// on offer for its edition, and writing the chosen one.
#include <cstdint>
#include <string>
#include <vector>

#include "device/Device.h"

namespace rivo::device {

// The supported versions whose major number is the edition + 1, ascending;
// the last one is the suggested choice. Empty for other editions.
std::vector<std::uint8_t> hardwareVersionChoices(const Device& device);
// "v1.2" for 18.
std::string hardwareVersionLabel(std::uint8_t version);
// Writes the version: the update-mode packet when the device is in update
// mode, else "EH" (guarded by firmware).
void writeHardwareVersion(Device& device, std::uint8_t version);

inline constexpr const char* kHardwareVersionWarning =
    "Führen Sie diesen Vorgang nur mit einem Rivomatic USB aus!\n\nDie Benutzung dieser Funktion mit einem "
    "anderen Gerät\nkann dazu führen, dass dieses nicht mehr funktioniert!";

}  // namespace rivo::device
