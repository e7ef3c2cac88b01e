#include "maintenance/OtherSettings.h"

namespace rivo::maintenance {

OtherSettings decodeOtherSettings(std::uint8_t byte) {
    OtherSettings s;
    s.powerRestore = byte & 0x01;
    if (byte & 0x02)
        s.flash = LedFlash::Green;
    else if (byte & 0x04)
        s.flash = LedFlash::Red;
    return s;
}

std::uint8_t encodeOtherSettings(const OtherSettings& s) {
    std::uint8_t b = s.powerRestore ? 0x01 : 0x00;
    if (s.flash == LedFlash::Green) b |= 0x02;
    if (s.flash == LedFlash::Red) b |= 0x04;
    return b;
}

std::uint8_t readOtherSettings(device::Device& d) {
    d.request("ER1");
    return d.readByte();
}

std::string writeOtherSettingsCommand(std::uint8_t firmware, std::uint8_t byte) {
    return device::guardedCommand(device::Guarded::WriteOtherSettings, firmware) + static_cast<char>(byte);
}

void writeOtherSettings(device::Device& d, std::uint8_t byte) {
    d.port().WriteComString(d.ComHandle,
                            writeOtherSettingsCommand(static_cast<std::uint8_t>(d.FirmwareVersion), byte));
}

SettingsRead readOtherSettingsTwice(device::Device& d) {
    std::uint8_t first = readOtherSettings(d);
    std::uint8_t again = readOtherSettings(d);
    bool answered = first != device::kNoByte || again != device::kNoByte;
    return {device::judgeTwoReads(d.connected(), answered, first == again), first};
}

device::WriteCheck writeOtherSettingsChecked(device::Device& d, std::uint8_t byte, std::uint8_t& readBack) {
    writeOtherSettings(d, byte);
    readBack = readOtherSettings(d);
    bool answered = readBack != device::kNoByte || byte == device::kNoByte;
    return device::judgeReadBack(d.connected(), answered, readBack == byte);
}

const char* ledFlashName(LedFlash f) {
    switch (f) {
    case LedFlash::None: return "none";
    case LedFlash::Green: return "green";
    case LedFlash::Red: return "red";
    }
    return "none";
}

}  // namespace rivo::maintenance
