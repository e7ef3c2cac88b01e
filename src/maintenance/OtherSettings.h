#pragma once
// The other-settings byte: switching the PC on after a power failure and
// the LED flash on every key press. Read with "ER1", written with "ES1"
// (no acknowledgement).
#include <cstdint>
#include <string>

#include "device/Device.h"
#include "device/WriteCheck.h"

namespace rivo::maintenance {

enum class LedFlash { None, Green, Red };

struct OtherSettings {
    bool powerRestore = false;  // bit 0
    LedFlash flash = LedFlash::None;  // bit 1 green, bit 2 red
};

// As the window shows a byte: green wins when both flash bits are set.
OtherSettings decodeOtherSettings(std::uint8_t byte);
std::uint8_t encodeOtherSettings(const OtherSettings& s);

std::uint8_t readOtherSettings(device::Device& d);
// "ES1", the guard token from firmware 1.1 on, the byte; sent without
// discarding input first.
std::string writeOtherSettingsCommand(std::uint8_t firmware, std::uint8_t byte);
void writeOtherSettings(device::Device& d, std::uint8_t byte);

// The byte read twice before a change is written back: Ok and the byte, or
// why nothing may be written (the reads disagree, or nothing came).
struct SettingsRead {
    device::WriteCheck check = device::WriteCheck::NoAnswer;
    std::uint8_t byte = device::kNoByte;
};
SettingsRead readOtherSettingsTwice(device::Device& d);

// Writes the byte and reads it back; `readBack` gets what the device now
// holds. The messages are left to the caller (device::reportWriteCheck).
device::WriteCheck writeOtherSettingsChecked(device::Device& d, std::uint8_t byte, std::uint8_t& readBack);

const char* ledFlashName(LedFlash f);  // "none", "green", "red"

}  // namespace rivo::maintenance
