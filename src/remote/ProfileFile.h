#pragma once
// Profile files (*.rcc, "Remote Control Configfile"): a header line that
// records which meaning block bytes 34 and 35 have, the profile name and the
// protocol block. 89 bytes as written; older files carry 40- or 41-byte
// bodies and still load.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>

#include "analysis/Protocol.h"

namespace rivo::remote {

inline constexpr const char* kProfileHeaderV10 = "[BROVI RC Config-File | v1.0]";
inline constexpr const char* kProfileHeaderV21 = "[BROVI RC Config-File | v2.1]";
constexpr std::size_t kProfileHeaderLength = 29;
constexpr std::size_t kProfileNameOffset = 31;  // after header and CR LF
constexpr std::size_t kProfileBodyOffset = 47;  // after the 16-byte name field
constexpr std::size_t kProfileFileSize = 89;

inline constexpr const char* kProfileLoadError =
    "Fehler beim Einlesen der Datei!\n\nDie angegebene Datei ist keine BROVI-\nKonfigurationsdatei oder die Datei "
    "ist beschädigt!";

// Added to the load error of a file whose protocol is all 0xFF bytes.
inline constexpr const char* kProfileBodyBlank =
    "\n\n(Das Protokoll in der Datei besteht nur aus 0xFF-Bytes, wie ein Gerät, das nicht geantwortet hat. "
    "Es wird nicht in den Rivomatic USB geschrieben.)";

// Added to the refusal of a loaded profile's name: the device was not
// touched.
inline constexpr const char* kNothingWritten = "\n\nEs wurde nichts in den Rivomatic USB geschrieben.";

// Reads a text field: bytes up to the first one below 31 (which stays
// unread) or up to maxChars bytes, whichever comes first. No code-page
// conversion. Also used by the configuration backup reader.
std::string ReadStringFromFile(std::istream& in, std::size_t maxChars);

// The 89 bytes of a profile file. The name is converted to Windows-1252
// ("?" for characters without a byte there), cut to 16 bytes and padded
// with zero bytes.
std::string profileFileBytes(const std::string& utf8Name, const analysis::TProtocol& p, std::uint8_t firmwareVersion);

// Writes a profile file; an existing file is replaced only once the new one
// is complete on disk. Returns the message to show on failure.
std::optional<std::string> saveProfileFile(const std::filesystem::path& path, const std::string& utf8Name,
                                           const analysis::TProtocol& p, std::uint8_t firmwareVersion);

struct LoadedProfile {
    bool ok = false;
    std::string name;               // UTF-8
    analysis::TProtocol protocol;   // `current` with the file's fields applied
    std::string error;              // the message to show when !ok
};

// Interprets the bytes of a profile file for a device with the given
// firmware. Fields the file does not carry keep the values of `current`
// (Code and Template always; the repeat values with the older bodies).
LoadedProfile parseProfile(const std::string& bytes, const analysis::TProtocol& current, std::uint8_t firmwareVersion);

// Reads and interprets a profile file. Nothing is written anywhere.
LoadedProfile loadProfileFile(const std::filesystem::path& path, const analysis::TProtocol& current,
                              std::uint8_t firmwareVersion);

}  // namespace rivo::remote
