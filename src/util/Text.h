#pragma once
// Small text and bit helpers shared by every subsystem.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rivo::util {

// A version byte: high nibble major, low nibble minor ("1.2" for 18).
std::string versionText(std::uint8_t v);

// Splits at a separator string; an empty text gives one empty element.
std::vector<std::string> Explode(const std::string& text, const std::string& separator);

inline bool testBit(std::uint8_t value, int bit) { return (value >> bit) & 1u; }
inline std::uint8_t setBit(std::uint8_t value, int bit) { return static_cast<std::uint8_t>(value | (1u << bit)); }
inline std::uint8_t clearBit(std::uint8_t value, int bit) { return static_cast<std::uint8_t>(value & ~(1u << bit)); }

// 12 upper-case hexadecimal digits, two per byte, byte 0 first.
std::string codeText(const std::array<std::uint8_t, 6>& code);

// The value of one hexadecimal digit ("0" to "9", "A" to "F", "a" to "f"),
// -1 for any other character.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
inline bool isHexDigit(char c) { return hexDigitValue(c) >= 0; }

// Hex dump "45 42 00" for logs and test messages.
std::string hexBytes(const std::string& bytes);

std::string trim(const std::string& s);

}  // namespace rivo::util
