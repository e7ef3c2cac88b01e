/*
 * Maps the other-settings byte to and from its fields and moves it to and from the device. A read
 * sends "ER1" and takes one byte; a write sends the guarded command with the byte appended. The
 * checked variants wrap each read in a Reading for device::readTwice and device::readBack.
 */
#include "maintenance/OtherSettings.h"

#include "device/CheckedRead.h"

namespace rivo::maintenance {

OtherSettings decodeOtherSettings(std::uint8_t byte) {
    OtherSettings s;
    s.powerRestore = byte & 0x01;
    // For example, 0x07 decodes to powerRestore on with Green flash, because bit 1 is tested
    // before bit 2.
    if (byte & 0x02)
        s.flash = LedFlash::Green;
    else if (byte & 0x04)
        s.flash = LedFlash::Red;
    return s;
}

std::uint8_t encodeOtherSettings(const OtherSettings& s) {
    std::uint8_t b = s.powerRestore ? 0x01 : 0x00;
    // Encoding never sets both flash bits, and None leaves both clear.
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
    // The firmware version is cut to one byte for the guard check.
    d.port().WriteComString(d.ComHandle,
                            writeOtherSettingsCommand(static_cast<std::uint8_t>(d.FirmwareVersion), byte));
}

namespace {
// One "ER1": a silent device answers the no-byte value, which no setting
// the program writes has.
device::Reading<std::uint8_t> settingsReading(device::Device& d) {
    std::uint8_t b = readOtherSettings(d);
    return {b, b != device::kNoByte};
}
}  // namespace

SettingsRead readOtherSettingsTwice(device::Device& d) {
    SettingsRead r{device::WriteCheck::NoAnswer, device::kNoByte};
    // The read is passed as a lambda so that readTwice can repeat it.
    r.check = device::readTwice(d, [&d] { return settingsReading(d); }, r.byte);
    return r;
}

device::WriteCheck writeOtherSettingsChecked(device::Device& d, std::uint8_t byte, std::uint8_t& readBack) {
    writeOtherSettings(d, byte);
    return device::readBack(d, [&d] { return settingsReading(d); }, byte, readBack);
}

const char* ledFlashName(LedFlash f) {
    switch (f) {
    case LedFlash::None: return "none";
    case LedFlash::Green: return "green";
    case LedFlash::Red: return "red";
    }
    // Reached only for a value outside the three enumerators.
    return "none";
}

}  // namespace rivo::maintenance
