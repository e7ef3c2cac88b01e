#pragma once
// The device and the binary files hold 8-bit Windows-1252 text; the program
// works in UTF-8. This is the one place where the two meet.
#include <optional>
#include <string>

namespace rivo::util {

// UTF-8 to Windows-1252. Empty optional when a character has no byte there
// (or the input is not valid UTF-8); such text must not reach the device.
std::optional<std::string> toCp1252(const std::string& utf8);

// Windows-1252 to UTF-8; the five unassigned bytes map to U+FFFD.
std::string fromCp1252(const std::string& bytes);

}  // namespace rivo::util
