#pragma once
// Intel HEX text for tests: records with correct checksums, and whole images
// from address/byte runs.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace rivo::test {

inline std::string hexRecord(std::uint16_t offset, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> b{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(offset >> 8),
                                static_cast<std::uint8_t>(offset), type};
    b.insert(b.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (auto v : b) sum = static_cast<std::uint8_t>(sum + v);
    b.push_back(static_cast<std::uint8_t>(-sum));
    std::string s = ":";
    char buf[3];
    for (auto v : b) {
        std::snprintf(buf, sizeof buf, "%02X", v);
        s += buf;
    }
    return s;
}

inline std::string upperRecord(std::uint16_t upper) {
    return hexRecord(0, 4, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
}

inline std::string eofRecord() { return hexRecord(0, 1, {}); }

// Bytes by address; written as records of up to 16 bytes within one 16-byte
// row, with an extended address record whenever the upper 16 bits change.
using Memory = std::map<std::uint32_t, std::uint8_t>;

inline std::vector<std::string> hexLines(const Memory& mem) {
    std::vector<std::string> lines;
    long upper = -1;
    auto it = mem.begin();
    while (it != mem.end()) {
        std::uint32_t start = it->first;
        if (static_cast<long>(start >> 16) != upper) {
            upper = start >> 16;
            lines.push_back(upperRecord(static_cast<std::uint16_t>(upper)));
        }
        std::vector<std::uint8_t> data;
        std::uint32_t next = start;
        while (it != mem.end() && it->first == next && (data.empty() || (next & 0xF) != 0)) {
            data.push_back(it->second);
            ++it;
            ++next;
        }
        lines.push_back(hexRecord(static_cast<std::uint16_t>(start), 0, data));
    }
    lines.push_back(eofRecord());
    return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

inline std::string hexImage(const Memory& mem) { return joinLines(hexLines(mem)); }

// A run of n bytes from `address`, value = f(address).
template <class F>
void fill(Memory& mem, std::uint32_t address, std::uint32_t n, F f) {
    for (std::uint32_t a = address; a < address + n; ++a) mem[a] = static_cast<std::uint8_t>(f(a));
}

inline constexpr std::uint32_t kAppStart = 0x0800, kAppEnd = 0x8000;

// A sparse image: a few rows spread over the application area, the version
// byte at its end, and bytes the update must never send (update-mode area,
// configuration words, ID locations).
inline Memory imageFor(std::uint8_t version, std::uint8_t seed) {
    Memory m;
    fill(m, 0x0000, 0x10, [](std::uint32_t) { return 0xEF; });
    fill(m, 0x0800, 0x90, [seed](std::uint32_t a) { return (a * 5 + seed) & 0xFF; });
    fill(m, 0x3FF8, 0x10, [seed](std::uint32_t a) { return (a ^ seed) & 0xFF; });
    fill(m, 0x7FF0, 0x0F, [seed](std::uint32_t a) { return (a + seed) & 0xFF; });
    m[0x7FFF] = version;
    fill(m, 0x200000, 8, [](std::uint32_t) { return 0x00; });
    fill(m, 0x300000, 14, [](std::uint32_t) { return 0x0F; });
    fill(m, 0xF00000, 16, [](std::uint32_t) { return 0x33; });
    return m;
}

// What the stand-in's application area must hold after installing `m`.
inline std::vector<unsigned char> expectedFlash(const Memory& m) {
    std::vector<unsigned char> flash(kAppEnd - kAppStart, 0xFF);
    for (auto [a, v] : m)
        if (a >= kAppStart && a < kAppEnd) flash[a - kAppStart] = v;
    return flash;
}

}  // namespace rivo::test
