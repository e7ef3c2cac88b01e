/*
 * Offers, writes and reads back a device's hardware version. In update mode (BootloaderFound), raw
 * byte packets go straight to the port. Otherwise the guarded "EH" command and the "VV" query go
 * through Device::request. writeHardwareVersionChecked chains the write, a fixed wait and a
 * read-back compared with the value written.
 */
#include "device/HardwareVersion.h"

#include "device/CheckedRead.h"

namespace rivo::device {

namespace {
constexpr unsigned kHardwareVersionStoreMs = 500;
}  // namespace

std::vector<std::uint8_t> hardwareVersionChoices(const Device& device) {
    std::vector<std::uint8_t> out;
    // The high nibble must be Edition + 1: for Edition 1 only 32..47 qualify. Values outside a
    // byte are skipped before the shift, so they cannot land in range.
    for (int v : device.SupportedDeviceVersions)
        if (v >= 0 && v <= 255 && (v >> 4) == device.Edition + 1) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

std::string hardwareVersionLabel(std::uint8_t version) {
    // The high nibble is the major number and the low nibble the minor one: 33 (0x21) gives
    // "v2.1".
    return "v" + std::to_string(version >> 4) + "." + std::to_string(version & 0x0F);
}

void writeHardwareVersion(Device& device, std::uint8_t version) {
    COMPort& port = device.port();
    if (device.BootloaderFound) {
        // The flush drops stale bytes first. No reply is read here; the read-back is left to the
        // caller.
        const std::uint8_t packet[] = {0x02, 0x08, 0x00, 0x00, 0x20, 0x02, version, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        port.FlushComPort(device.ComHandle);
        port.WriteComBlock(device.ComHandle, packet, sizeof packet);
        return;
    }
    // guardedCommand gives bare "EH" for firmware 16 or below and "EH" plus the token above that.
    // The bytes 0x02 and the version follow.
    std::string cmd = guardedCommand(Guarded::WriteHardwareVersion, static_cast<std::uint8_t>(device.FirmwareVersion));
    cmd += '\x02';
    cmd += static_cast<char>(version);
    device.request(cmd);
}

HardwareVersionRead readHardwareVersion(Device& device) {
    if (device.BootloaderFound) {
        const std::uint8_t readVersion[] = {0x06, 0x01, 0x01, 0x00, 0x20};
        device.port().FlushComPort(device.ComHandle);
        device.port().WriteComBlock(device.ComHandle, readVersion, sizeof readVersion);
        std::array<std::uint8_t, 1> b{};
        bool whole = device.readReply(b) == 1;
        return {b[0], whole};
    }
    device.request("VV");
    std::array<std::uint8_t, 2> versions{};
    // "VV" answers two bytes. Only the first is kept, but whole needs both.
    bool whole = device.readReply(versions) == 2;
    return {versions[0], whole};
}

WrittenHardwareVersion writeHardwareVersionChecked(Device& device, std::uint8_t version) {
    writeHardwareVersion(device, version);
    // The device stores the version before it can report it.
    device.waiter().waitMs(kHardwareVersionStoreMs);
    auto read = [&device] {
        auto r = readHardwareVersion(device);
        return Reading<std::uint8_t>{r.version, r.whole};
    };
    WrittenHardwareVersion out;
    out.check = readBack(device, read, version);
    // On any other check, version stays 255, so a failed write never reports the intended version.
    if (out.check == WriteCheck::Ok) out.version = version;
    return out;
}

}  // namespace rivo::device
