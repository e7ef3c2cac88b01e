#include "device/HardwareVersion.h"

namespace rivo::device {

std::vector<std::uint8_t> hardwareVersionChoices(const Device& device) {
    std::vector<std::uint8_t> out;
    for (int v : device.SupportedDeviceVersions)
        if (v >= 0 && v <= 255 && (v >> 4) == device.Edition + 1) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

std::string hardwareVersionLabel(std::uint8_t version) {
    return "v" + std::to_string(version >> 4) + "." + std::to_string(version & 0x0F);
}

void writeHardwareVersion(Device& device, std::uint8_t version) {
    COMPort& port = device.port();
    if (device.BootloaderFound) {
        const std::uint8_t packet[] = {0x02, 0x08, 0x00, 0x00, 0x20, 0x02, version, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        port.FlushComPort(device.ComHandle);
        port.WriteComBlock(device.ComHandle, packet, sizeof packet);
        return;
    }
    std::string cmd = guardedCommand(Guarded::WriteHardwareVersion, static_cast<std::uint8_t>(device.FirmwareVersion));
    cmd += '\x02';
    cmd += static_cast<char>(version);
    device.request(cmd);
}

}  // namespace rivo::device
