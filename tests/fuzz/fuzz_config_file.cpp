// Backup files come from anywhere (another computer, a damaged disk); the
// reader must answer every byte sequence with an image or its message, and
// what it accepts must convert into every device layout without leaving the
// image's bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "maintenance/ConfigImage.h"

using namespace rivo::maintenance;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto parsed = parseConfigFile(bytes);
    if (auto* why = std::get_if<std::string>(&parsed)) {
        if (*why != kRejectedFileMessage) std::abort();
        return 0;
    }
    const ConfigFile& file = std::get<ConfigFile>(parsed);
    if (size != kConfigFileSize) std::abort();
    if (file.fileVersion != 16 && file.fileVersion != 32 && file.fileVersion != 33) std::abort();
    for (int fw : {16, 17, 18, 32, 33}) {
        ConfigImage img = imageForDevice(file, fw);
        // Bytes outside the moved range are only ever the repeat bytes.
        for (std::size_t i = 0; i < 59; ++i)
            if (i != 34 && i != 35 && img[i] != file.image[i]) std::abort();
        for (std::size_t i = 243; i < img.size(); ++i)
            if (img[i] != file.image[i]) std::abort();
    }
    // Saved again, the image reads back unchanged.
    int fw = file.fileVersion == 16 ? 17 : file.fileVersion;
    auto again = parseConfigFile(configFileBytes(fw, file.image));
    if (!std::holds_alternative<ConfigFile>(again) || std::get<ConfigFile>(again).image != file.image) std::abort();
    return 0;
}
