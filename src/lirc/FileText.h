#pragma once
// Text of the LIRC files at the boundary: lircd.conf is written in
// Windows-1252; the key-name file may be in either encoding.
#include <string>

namespace rivo::lirc {

// UTF-8 to Windows-1252, one character at a time, so that a character the
// code page lacks costs only itself: it becomes "?".
std::string toFileText(const std::string& utf8);

// Without blanks, tabs and other control characters at both ends, as the
// lines of hand-edited files carry them.
std::string trimLine(const std::string& s);

// True when the bytes are well-formed UTF-8.
bool isUtf8(const std::string& bytes);

}  // namespace rivo::lirc
