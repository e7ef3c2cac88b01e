#include "remote/ProfileName.h"

#include <vector>

#include "util/Codec1252.h"
#include "util/Text.h"

namespace rivo::remote {
namespace {

// Splits UTF-8 into its characters (each a short UTF-8 string); a malformed
// byte stands for itself, so it is refused by the codec like any other.
std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        if (i + len > utf8.size()) len = 1;
        out.push_back(utf8.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace

std::size_t characterCount(const std::string& utf8) { return characters(utf8).size(); }

EncodedName encodeProfileName(const std::string& utf8Name) {
    std::string bytes;
    for (const auto& ch : characters(utf8Name)) {
        auto b = util::toCp1252(ch);
        if (!b) {
            // A lone malformed byte cannot be shown as itself.
            bool malformed = ch.size() == 1 && static_cast<unsigned char>(ch[0]) >= 0x80;
            std::string shown = malformed ? "?" : ch;
            return {std::nullopt, "Der Profilname enthält das Zeichen \"" + shown +
                                      "\", das der Rivomatic USB nicht speichern kann.\n"
                                      "Bitte verwenden Sie nur Buchstaben, Ziffern und übliche Satzzeichen."};
        }
        // Bytes below 31 would end the name early when a profile file is
        // read; 31 itself is text there and is kept.
        if (static_cast<unsigned char>((*b)[0]) < 0x1F)
            return {std::nullopt, "Der Profilname darf keine Steuerzeichen enthalten!"};
        bytes += *b;
    }
    if (bytes.size() > kMaxProfileNameLength) return {std::nullopt, "Der Profilname darf max. 16 Zeichen lang sein!"};
    return {bytes, {}};
}

std::string profileNameFileBytes(const std::string& utf8Name) {
    std::string bytes;
    for (const auto& ch : characters(utf8Name)) {
        auto b = util::toCp1252(ch);
        bytes += b ? *b : "?";
        if (bytes.size() >= kMaxProfileNameLength) break;
    }
    return bytes.substr(0, kMaxProfileNameLength);
}

std::string decodeDeviceName(const std::string& raw) {
    std::string bytes;
    for (char c : raw)
        if (c != '\0') bytes += c;
    return util::fromCp1252(bytes);
}

EncodedName encodeRenameText(const std::string& editorText) {
    std::string trimmed = util::trim(editorText);
    if (trimmed.empty()) return {std::nullopt, "Geben Sie einen Namen für das Profil ein!"};
    // The untrimmed text is what gets stored, so it must fit as well.
    if (characterCount(editorText) > kMaxProfileNameLength)
        return {std::nullopt, "Der Profilname darf max. 16 Zeichen lang sein!"};
    return encodeProfileName(editorText);
}

std::optional<std::string> checkRenameText(const std::string& editorText) {
    auto encoded = encodeRenameText(editorText);
    if (!encoded) return encoded.error;
    return std::nullopt;
}

std::optional<std::string> checkWizardName(const std::string& name) {
    if (name.empty()) return "Sie müssen einen Namen für das Profile angeben!";
    if (characterCount(name) > kMaxProfileNameLength) return "Der Profilname darf max. 16 Zeichen lang sein!";
    auto encoded = encodeProfileName(name);
    if (!encoded) return encoded.error;
    return std::nullopt;
}

}  // namespace rivo::remote
