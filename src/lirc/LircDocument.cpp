/*
 * Holds the document's key list and the helpers around it for codes, line splitting and name
 * checks.
 */
#include "lirc/LircDocument.h"

#include <algorithm>

#include "util/Text.h"

namespace rivo::lirc {

void LircDocument::insertIntoLircArray(int index, const T_LircEntry& entry) {
    // An index out of range appends the entry instead of failing.
    if (index < 0 || static_cast<std::size_t>(index) >= LircEntries.size())
        LircEntries.push_back(entry);
    else
        LircEntries.insert(LircEntries.begin() + index, entry);
}

void LircDocument::deleteFromLircArray(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= LircEntries.size()) return;
    LircEntries.erase(LircEntries.begin() + index);
}

int LircDocument::indexOfKey(const std::string& name) const {
    // The scan runs from the end, so the last entry with that name is returned.
    for (int i = static_cast<int>(LircEntries.size()) - 1; i >= 0; --i)
        if (LircEntries[static_cast<std::size_t>(i)].KeyName == name) return i;
    return -1;
}

std::string T6ByteArrayToString(const T6ByteArray& code) { return util::codeText(code); }

T6ByteArray StringToT6ByteArray(const std::string& text) {
    T6ByteArray code{};
    // A digit that is missing or not hex counts as 0. Example: "1F" gives the first byte 0x1F and
    // zeros in the rest.
    auto digit = [&](std::size_t i) { return i < text.size() ? std::max(0, util::hexDigitValue(text[i])) : 0; };
    for (std::size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<std::uint8_t>(digit(2 * i) * 16 + digit(2 * i + 1));
    return code;
}

std::vector<std::string> parseLine(char separator, const std::string& text) {
    // One pass over the line: the text after each separator, less the blanks
    // around it, is what is left to split. (Copying that rest for every
    // token made a long line cost the square of its length.)
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::vector<std::string> tokens;
    tokens.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1);
    std::size_t pos = 0, end = text.size();
    bool endTrimmed = false;
    for (;;) {
        const std::size_t sep = text.find(separator, pos);
        // The end is trimmed after the first separator, so a text without a separator comes back
        // whole, blanks included.
        if (sep == std::string::npos || sep >= end) {
            tokens.push_back(text.substr(pos, end - pos));
            return tokens;
        }
        tokens.push_back(text.substr(pos, sep - pos));
        pos = sep + 1;
        if (!endTrimmed) {
            while (end > pos && blank(text[end - 1])) --end;
            endTrimmed = true;
        }
        while (pos < end && blank(text[pos])) ++pos;
        if (pos >= end) return tokens;
    }
}

bool check_Keyname(const std::string& name) {
    // An empty name passes this check; callers test for empty before it.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool Validate_FBCode(const std::string& text) {
    // Blanks around the code make it fail; only exactly 12 hex digits pass.
    return text.size() == 12 && std::all_of(text.begin(), text.end(), util::isHexDigit);
}

bool isZeroCode(const T6ByteArray& code) {
    return std::all_of(code.begin(), code.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace rivo::lirc
