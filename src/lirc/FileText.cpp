/*
 * Converts text for LIRC files to Windows-1252, checks UTF-8 structure and trims lines. toFileText
 * tries the whole string at once and, if that fails, converts one UTF-8 sequence at a time.
 */
#include "lirc/FileText.h"

#include "util/Codec1252.h"

namespace rivo::lirc {
namespace {
// Bytes of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    // A lead of 110xxxxx starts 2 bytes, 1110xxxx starts 3 and 11110xxx starts 4. Continuation
    // bytes and 0xF8..0xFF give 0. For example, 0xC3 >> 5 is 6, so 0xC3 starts 2 bytes.
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
}
}  // namespace

std::string toFileText(const std::string& utf8) {
    if (auto whole = util::toCp1252(utf8)) return *whole;
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t len = sequenceLength(static_cast<unsigned char>(utf8[i]));
        // An invalid lead, or a sequence cut off by the end, is taken as one byte, so the loop
        // always advances. Each piece that fails to convert becomes one "?".
        if (len == 0 || i + len > utf8.size()) len = 1;
        auto one = util::toCp1252(utf8.substr(i, len));
        out += one ? *one : "?";
        i += len;
    }
    return out;
}

std::string trimLine(const std::string& s) {
    std::size_t b = 0, e = s.size();
    // Every byte up to 0x20, control characters included, counts as blank. Bytes from 0x80 up are
    // kept.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool isUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t len = sequenceLength(static_cast<unsigned char>(s[i]));
        if (len == 0 || i + len > s.size()) return false;
        // Each byte after the lead must be 10xxxxxx.
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += len;
    }
    return true;
}

}  // namespace rivo::lirc
