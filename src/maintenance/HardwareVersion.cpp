/*
 * Offers and writes a hardware version for a device that has none yet. The offered choices are the
 * supported versions whose high nibble is the edition plus one. The write is a bootloader packet
 * or a guarded command, depending on which mode the device is in.
 */
#include "maintenance/HardwareVersion.h"

#include <cstdint>

#include "device/Device.h"

namespace rivo::maintenance {

// std::set iterates in ascending order, so the result is ascending too. For example, edition 0
// needs major 1, which keeps 16 to 31 (0x10 to 0x1F) and drops everything else.
std::vector<int> hardwareVersionChoices(const std::set<int>& supported, int edition) {
    std::vector<int> out;
    for (int v : supported)
        if (v >= 0 && v <= 255 && (v >> 4) == edition + 1) out.push_back(v);
    return out;
}

std::string hardwareVersionLabel(int version) {
    return "v" + std::to_string((version >> 4) & 0x0F) + "." + std::to_string(version & 0x0F);
}

std::string hardwareVersionCommand(int firmwareVersion, int version) {
    std::string cmd = device::guardedCommand(device::Guarded::WriteHardwareVersion,
                                             static_cast<std::uint8_t>(firmwareVersion));
    cmd += '\x02';
    // The version travels as one byte after the 0x02 marker, so only 0 to 255 arrive unchanged.
    cmd += static_cast<char>(version);
    return cmd;
}

std::string hardwareVersionPacket(int version) {
    std::string p{'\x02', '\x08', '\x00', '\x00', '\x20', '\x02'};
    p += static_cast<char>(version);
    // Six prefix bytes, the version and six 0xFF make a packet of 13 bytes.
    p.append(6, '\xFF');
    return p;
}

void writeHardwareVersion(device::Device& device, int version) {
    // In bootloader mode the firmware version is not used at all.
    std::string bytes = device.BootloaderFound ? hardwareVersionPacket(version)
                                               : hardwareVersionCommand(device.FirmwareVersion, version);
    device.request(bytes);
}

}  // namespace rivo::maintenance
