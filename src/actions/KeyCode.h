#pragma once
// A key code as the receiver reports and stores it: six bytes, byte 0 first.
// Its code text is 12 upper-case hexadecimal digits in the same order; the
// editors accept shorter texts and pad them with leading zeros.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/Protocol.h"

namespace rivo::actions {

using analysis::T6ByteArray;

// Every received code triggers an entry that holds this value.
constexpr T6ByteArray kAnyCode{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// An entry that has no code yet.
constexpr T6ByteArray kEmptyCode{};

inline bool isAnyCode(const T6ByteArray& c) { return c == kAnyCode; }
inline bool isEmptyCode(const T6ByteArray& c) { return c == kEmptyCode; }

// "0A1B2C3D4E5F" for 0A 1B 2C 3D 4E 5F.
std::string codeText(const T6ByteArray& code);
// Two digits per byte for the bytes given (a short device report gives a
// shorter text).
std::string codeText(const std::uint8_t* bytes, std::size_t count);

// The editors' check: 0 to 12 characters, each 0-9, A-F or a-f. The empty
// text passes (the caller checks emptiness).
bool Validate_FBCode(const std::string& text);
// The LIRC key editor's check: exactly 12 such characters.
bool validateFullCodeText(const std::string& text);

// The editors' conversion on saving: the any-code value when `allCodes`,
// else the text padded in front with "0" to 12 digits, two digits per byte.
// std::nullopt when the text does not pass Validate_FBCode.
std::optional<T6ByteArray> codeFromText(const std::string& text, bool allCodes = false);

// A typed code of only zeros would be stored as the any-code value (the
// device cannot tell them apart) and so switch on every key; the editors and
// the terminal refuse it with this check. True for a non-empty text made of
// "0" characters only.
bool isAllZeroCodeText(const std::string& text);

}  // namespace rivo::actions
