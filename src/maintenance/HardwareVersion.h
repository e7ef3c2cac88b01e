#pragma once
// Giving a device that does not know its hardware version one: which
// versions may be offered, and the two ways of writing the choice.
#include <set>
#include <string>
#include <vector>

namespace rivo::device {
class Device;
}

namespace rivo::maintenance {

// The dialog's result for "no version chosen".
constexpr int kNoHardwareVersion = 255;

inline constexpr const char* kInitHeading = "Gerät initialisieren";
inline constexpr const char* kInitExplanation =
    "Das Gerät wurde noch nicht initialisiert.               Es ist noch keine Device-Kennung vorhanden.      "
    "Deshalb konnte nicht ermittelt werden, um  welche Version des Rivomatic es sich handelt.";
inline constexpr const char* kInitWarning =
    "Führen Sie diesen Vorgang nur mit einem Rivomatic USB aus!\n\nDie Benutzung dieser Funktion mit einem anderen "
    "Gerät\nkann dazu führen, dass dieses nicht mehr funktioniert!";

// Every supported version whose major number is the edition + 1, ascending.
std::vector<int> hardwareVersionChoices(const std::set<int>& supported, int edition);
// "v1.2" for 18.
std::string hardwareVersionLabel(int version);

// "EH" (guarded from firmware 1.1 on), 0x02, version.
std::string hardwareVersionCommand(int firmwareVersion, int version);
// The update-mode write of 8 bytes at 0x200000: 0x02, version, six 0xFF.
std::string hardwareVersionPacket(int version);
// Discards pending input and sends the form the device's mode understands.
void writeHardwareVersion(device::Device& device, int version);

}  // namespace rivo::maintenance
