#include "actions/KeyCode.h"

#include "util/Text.h"

namespace rivo::actions {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

bool allHex(const std::string& text) {
    for (char c : text)
        if (!util::isHexDigit(c)) return false;
    return true;
}

}  // namespace

std::string codeText(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first: 0x4E gives "4E".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string codeText(const T6ByteArray& code) { return util::codeText(code); }

bool Validate_FBCode(const std::string& text) { return text.size() <= 12 && allHex(text); }

bool validateFullCodeText(const std::string& text) { return text.size() == 12 && allHex(text); }

std::optional<T6ByteArray> codeFromText(const std::string& text, bool allCodes) {
    // With allCodes set, the text is ignored, even when it is invalid.
    if (allCodes) return kAnyCode;
    if (!Validate_FBCode(text)) return std::nullopt;
    // "1F" becomes "00000000001F", which parses to 00 00 00 00 00 1F.
    std::string padded = std::string(12 - text.size(), '0') + text;
    T6ByteArray code{};
    for (std::size_t i = 0; i < 6; ++i)
        code[i] = static_cast<std::uint8_t>(util::hexDigitValue(padded[2 * i]) * 16 + util::hexDigitValue(padded[2 * i + 1]));
    return code;
}

bool isAllZeroCodeText(const std::string& text) {
    // "000" is true; the empty text is false.
    return !text.empty() && text.find_first_not_of('0') == std::string::npos;
}

}  // namespace rivo::actions
