#pragma once
// The profile name at the device and file boundary: at most 16 characters,
// one Windows-1252 byte each. The program works in UTF-8; a character that
// has no byte in that code page is refused before anything is sent, so the
// device never stores a mangled name.
#include <cstddef>
#include <optional>
#include <string>

namespace rivo::remote {

constexpr std::size_t kMaxProfileNameLength = 16;

// Either the Windows-1252 bytes of a name or the message that says why it
// cannot be stored.
struct EncodedName {
    std::optional<std::string> bytes;
    std::string error;
    explicit operator bool() const { return bytes.has_value(); }
};

// The bytes for "FNS". Refuses characters outside Windows-1252 (naming the
// first one) and names longer than 16 characters.
EncodedName encodeProfileName(const std::string& utf8Name);

// For the profile file, which keeps the file format's rule: a character
// without a byte becomes "?"; cut to 16 bytes.
std::string profileNameFileBytes(const std::string& utf8Name);

// What "FNR" returned (16 bytes, zero-padded) as UTF-8. Zero bytes are
// skipped wherever they stand.
std::string decodeDeviceName(const std::string& raw);

// Number of characters (not bytes) of a UTF-8 text.
std::size_t characterCount(const std::string& utf8);

// Checks of the in-place rename editor (trimmed for the checks, stored
// untrimmed): the bytes to send, or the message to show.
EncodedName encodeRenameText(const std::string& editorText);
// The same, the message only.
std::optional<std::string> checkRenameText(const std::string& editorText);

// Check of the wizard's name page ("Weiter").
std::optional<std::string> checkWizardName(const std::string& name);

}  // namespace rivo::remote
