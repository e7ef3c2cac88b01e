#pragma once
// Everything the stand-in receiver remembers across restarts: identity,
// configuration memory, pin and action table, clock settings, update mode and
// program memory. Kept in one JSON file that is replaced atomically.
#include <array>
#include <cstdint>
#include "Expected.h"
#include <map>
#include <string>
#include <vector>

namespace rivo::sim {

using Bytes = std::vector<std::uint8_t>;

// The configuration memory doubles as the profile store: the protocol block
// sits at its start and the profile name right after it, so that a backup or
// restore of the memory carries the profile along, as on the real device.
constexpr std::size_t kEepromSize = 256;
constexpr std::size_t kProtocolOffset = 0;
constexpr std::size_t kProtocolSize = 42;
constexpr std::size_t kNameOffset = 42;
constexpr std::size_t kNameSize = 16;
constexpr std::size_t kCorrectionOffset = 250;  // int32, least significant byte first
constexpr std::size_t kBlockSize = 32;

// Program memory of the update mode is kept sparse, in 32-byte pages; bytes
// never written read as 0xFF (erased flash).
constexpr std::uint32_t kPageSize = 32;
constexpr std::uint32_t kAddressLimit = 0x1000000;  // 24-bit addresses
// The last byte of the application area names the firmware version of the
// image written there; the device reports it after restarting from update
// mode. Never-written (0xFF) or zero leaves the version as it was.
constexpr std::uint32_t kFirmwareVersionAddress = 0x007FFF;
// Where the bootloader keeps the hardware version: 0x02, version, six 0xFF.
constexpr std::uint32_t kHardwareIdAddress = 0x200000;

struct Identity {
    std::uint8_t hardware = 18;
    std::uint8_t firmware = 33;
    std::uint8_t edition = 1;
    std::string name = "Rivomatic USB";  // Windows-1252 bytes, as the device sends them
};

struct ClockSettings {
    std::int64_t offsetSeconds = 0;  // device time minus host local time, when it was set (DeviceClock.h)
    std::int64_t setAtEpoch = 0;     // host time when the clock was last set
    bool autoCalibration = false;
    bool daylightSaving = false;
    std::array<std::uint8_t, 5> wakeup{};  // year-2000, month, day, hour, minute; month 0 = off
};

struct SimState {
    Identity identity;
    std::array<std::uint8_t, kEepromSize> eeprom{};
    std::uint8_t otherSettings = 0;
    std::uint8_t pinDirections = 0;
    std::uint8_t pinInvert = 0;
    std::uint8_t actionCount = 0;
    std::map<std::uint8_t, Bytes> actions;  // slot -> stored entry bytes
    ClockSettings clock;
    bool updateMode = false;
    std::map<std::uint32_t, std::array<std::uint8_t, kPageSize>> program;  // page address -> bytes

    // The image the program's own initialisation writes into a blank device.
    static std::array<std::uint8_t, kEepromSize> initialisedImage(const Identity& id);
    static SimState fresh(const Identity& id, bool blank, std::int64_t nowEpoch);

    std::int32_t correction() const;
    void setCorrection(std::int32_t value);
    std::uint8_t programByte(std::uint32_t address) const;
    void setProgramByte(std::uint32_t address, std::uint8_t value);
};

std::string toJson(const SimState& state);
Expected<SimState> fromJson(const std::string& text);

// Reads a state file; an error names the file and what is wrong with it.
Expected<SimState> loadState(const std::string& path);
// Writes to a temporary file beside the target and renames it over the target.
Expected<void> saveState(const SimState& state, const std::string& path);

std::string hexText(const std::uint8_t* data, std::size_t n);
Expected<Bytes> parseHex(const std::string& text);

}  // namespace rivo::sim
