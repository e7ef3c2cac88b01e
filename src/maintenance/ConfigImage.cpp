/*
 * Converts configuration images between the firmware 1.x and 2.x layouts and sets their repeat
 * bytes. It also builds the image a reset writes and reads and writes the backup file. A backup
 * file is a 40-character title, two line-break bytes and the 256-byte image. parseConfigFile maps
 * the title to a file version, and imageForDevice turns that file's image into the layout and
 * repeat bytes the target firmware expects.
 */
#include "maintenance/ConfigImage.h"

#include <algorithm>

#include "device/Device.h"

namespace rivo::maintenance {

namespace {

// The layouts differ only inside offsets 59..242. Going from 16 to 32, the byte at 59 moves to 60
// and the one at 241 moves to 242.
constexpr std::size_t kShiftFirst = 59;
constexpr std::size_t kShiftLast = 242;
constexpr std::size_t kRepeatDelay = 34, kRepeatInterval = 35;

struct Title {
    const char* text;
    int fileVersion;
};
constexpr Title kTitles[] = {
    {"[BROVI Rivomatic USB Config-File | v1.0]", 16},
    {"[BROVI Rivomatic USB Config-File | v2.0]", 32},
    {"[BROVI Rivomatic USB Config-File | v2.1]", 33},
};

}  // namespace

const char* const kRejectedFileMessage =
    "Fehler beim Einlesen der Datei!\n\nDie angegebene Datei ist keine BROVI-Konfigurationsdatei\noder die "
    "Konfiguration stammt von einer nicht unterstützten Version\noder die Datei ist beschädigt!";

void ConvertConfig(ConfigImage& image, int fromVersion, int toVersion) {
    if (fromVersion == 16 && toVersion == 32) {
        // Copying from the top down reads each byte before it is overwritten. i runs from 242 down
        // to 60.
        for (std::size_t i = kShiftLast; i > kShiftFirst; --i) image[i] = image[i - 1];
        image[kShiftFirst] = 0xFF;
    } else if (fromVersion == 32 && toVersion == 16) {
        // Copying bottom-up for the shift down keeps the same rule: each byte is read before it is
        // overwritten.
        for (std::size_t i = kShiftFirst; i < kShiftLast; ++i) image[i] = image[i + 1];
        image[kShiftLast] = 0;
    }
}

void adjustRepeatBytes(ConfigImage& image, int fileVersion, int firmwareVersion) {
    // Only these two combinations change the bytes. A 2.1 file going to firmware 32 gets 36/0; a
    // 2.0 file going to firmware 33 gets 48/0.
    if (fileVersion == 33 && firmwareVersion <= 32) {
        image[kRepeatDelay] = 36;
        image[kRepeatInterval] = 0;
    } else if ((fileVersion == 16 || fileVersion == 32) && firmwareVersion > 32) {
        image[kRepeatDelay] = 48;
        image[kRepeatInterval] = 0;
    }
}

ConfigImage resetImage(int deviceVersion, int firmwareVersion, const std::array<std::uint8_t, 4>& tcr) {
    ConfigImage image = device::Device::freshConfiguration(deviceVersion, firmwareVersion);
    // The fresh configuration is all zero exactly for the versions a reset
    // leaves at zero as well.
    if (std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0; })) return image;
    // Firmware 33 gets 48 and 24 here, and every other known firmware gets 36 and 0.
    image[kRepeatDelay] = firmwareVersion == 33 ? 48 : 36;
    image[kRepeatInterval] = firmwareVersion == 33 ? 24 : 0;
    if (firmwareVersion == 32 || firmwareVersion == 33) image[kShiftFirst] = 0xFF;
    // The reply is stored reversed: tcr[0] goes to offset 253 and tcr[3] to offset 250.
    for (std::size_t i = 0; i < 4; ++i) image[253 - i] = tcr[i];
    return image;
}

std::string configFileTitle(int firmwareVersion) {
    // Firmware up to 31 (16, 17 and 18 included) gets the v1.0 title, 32 gets v2.0, and anything
    // above 32 gets v2.1.
    if (firmwareVersion <= 31) return kTitles[0].text;
    return firmwareVersion == 32 ? kTitles[1].text : kTitles[2].text;
}

std::string configFileBytes(int firmwareVersion, const ConfigImage& image) {
    std::string out = configFileTitle(firmwareVersion) + "\r\n";
    out.append(reinterpret_cast<const char*>(image.data()), image.size());
    return out;
}

std::variant<ConfigFile, std::string> parseConfigFile(const std::string& bytes) {
    // The title ends after 40 characters, at the end of the file, or before
    // the first control character.
    std::size_t titleEnd = 0;
    while (titleEnd < kTitleLength && titleEnd < bytes.size() && static_cast<unsigned char>(bytes[titleEnd]) >= 31)
        ++titleEnd;
    std::string title = bytes.substr(0, titleEnd);
    const Title* match = nullptr;
    for (const Title& t : kTitles)
        if (title == t.text) match = &t;
    if (!match) return std::string(kRejectedFileMessage);
    // The line break after the title is not checked; exactly one image must follow.
    std::size_t imageStart = titleEnd + 2;
    // With a full 40-character title the image starts at 42, so the file must be exactly 298
    // bytes. The first test keeps the unsigned subtraction from wrapping when the file is shorter
    // than the title plus two.
    if (bytes.size() < imageStart || bytes.size() - imageStart != kConfigImageSize)
        return std::string(kRejectedFileMessage);
    ConfigFile file;
    file.fileVersion = match->fileVersion;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(imageStart), kConfigImageSize, file.image.begin());
    return file;
}

ConfigImage imageForDevice(const ConfigFile& file, int firmwareVersion) {
    ConfigImage image = file.image;
    // The layout follows the target firmware, not the file. A version-16 file going to firmware 33
    // is shifted up, and adjustRepeatBytes then sets 48/0.
    if (file.fileVersion == 16 && firmwareVersion >= kFirstLayout2Firmware)
        ConvertConfig(image, 16, 32);
    else if ((file.fileVersion == 32 || file.fileVersion == 33) && firmwareVersion < kFirstLayout2Firmware)
        ConvertConfig(image, 32, 16);
    adjustRepeatBytes(image, file.fileVersion, firmwareVersion);
    return image;
}

}  // namespace rivo::maintenance
