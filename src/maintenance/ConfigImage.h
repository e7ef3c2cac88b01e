#pragma once
// The configuration memory as one 256-byte image: the two layouts of
// firmware 1.x and 2.x, the repeat bytes at 34 and 35, the image a reset
// writes, and the backup file (".cfg") that carries an image.
#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "maintenance/ConfigBlocks.h"

namespace rivo::maintenance {

// Firmware 2.x (32 and above) keeps one byte more at offset 59.
constexpr int kFirstLayout2Firmware = 32;

// Moves offsets 59..241 up by one (16 -> 32; 59 becomes 0xFF, the old 242 is
// lost) or down by one (32 -> 16; 242 becomes 0). Any other pair of versions
// leaves the image as it is.
void ConvertConfig(ConfigImage& image, int fromVersion, int toVersion);

// The repeat bytes after a restore from a file of version `fileVersion` into
// a device with `firmwareVersion`: 36/0 when a 2.1 file goes to an older
// firmware, 48/0 when an older file goes to 2.1.
void adjustRepeatBytes(ConfigImage& image, int fileVersion, int firmwareVersion);

// What "Zurücksetzen" writes: the program's fresh configuration with the
// repeat bytes of the firmware, byte 59 of the 2.x layout, and the device's
// own correction value (the four "TCR" bytes, most significant first).
// All zero for a device or firmware this program does not know.
ConfigImage resetImage(int deviceVersion, int firmwareVersion, const std::array<std::uint8_t, 4>& tcr);

// ---- the backup file ----
constexpr std::size_t kTitleLength = 40;
constexpr std::size_t kConfigFileSize = kTitleLength + 2 + kConfigImageSize;  // 298

// The title written for a firmware version ("v1.0" up to 31, "v2.0" for 32,
// "v2.1" above).
std::string configFileTitle(int firmwareVersion);
// The whole file for an image read from a device with that firmware.
std::string configFileBytes(int firmwareVersion, const ConfigImage& image);

struct ConfigFile {
    int fileVersion = 0;  // 16, 32 or 33 by the title
    ConfigImage image{};
};
// The text shown for a file that is not a backup of a supported version.
extern const char* const kRejectedFileMessage;
// A file's bytes as a backup; the rejection message when the title is not
// one of the three (exactly, case included) or the size is not 298.
std::variant<ConfigFile, std::string> parseConfigFile(const std::string& bytes);

// The image to write into a device with `firmwareVersion`: the file's
// image converted to the device's layout, its repeat bytes adjusted.
ConfigImage imageForDevice(const ConfigFile& file, int firmwareVersion);

}  // namespace rivo::maintenance
