/*
 * Helpers that turn bytes into text: version nibbles, hexadecimal codes and dumps. Also splitting
 * at a separator and trimming blanks.
 */
#include "util/Text.h"

#include <cstdio>

namespace rivo::util {

std::string versionText(std::uint8_t v) {
    // For example, 18 (0x12) gives "1.2" and 0xAB gives "10.11".
    return std::to_string(v >> 4) + "." + std::to_string(v & 0x0F);
}

std::vector<std::string> Explode(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    if (separator.empty()) return {text};
    // The added separator lets the loop find the last piece too. "a,b," gives "a", "b", "", and an
    // empty text gives one "".
    std::string rest = text + separator;
    std::size_t pos;
    while ((pos = rest.find(separator)) != std::string::npos) {
        parts.push_back(rest.substr(0, pos));
        rest.erase(0, pos + separator.size());
        if (rest.empty()) break;
    }
    return parts;
}

std::string codeText(const std::array<std::uint8_t, 6>& code) {
    // Twelve digits plus the terminator.
    char buf[13];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X", code[0], code[1], code[2], code[3],
                  code[4], code[5]);
    return buf;
}

std::string hexBytes(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (char c : bytes) {
        // The cast keeps bytes of 0x80 and above at two digits, where a negative char would widen.
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

std::string trim(const std::string& s) {
    // Only these four characters count as blank.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace rivo::util
