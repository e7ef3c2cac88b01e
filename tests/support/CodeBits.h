#pragma once
// Codes and listed bits as numbers, for the tests that hold what the
// annotation lists against the code the decoder built.
#include <bitset>
#include <cstdint>
#include <string>

#include "analysis/Protocol.h"

namespace rivo::testsupport {

// The code as a 48-bit number (byte 0 lowest).
inline std::uint64_t codeValue(const analysis::T6ByteArray& code) {
    std::uint64_t v = 0;
    for (int i = 5; i >= 0; --i) v = (v << 8) | code[static_cast<std::size_t>(i)];
    return v;
}

// The last 48 listed bits as a number: what the code's shift register holds.
inline std::uint64_t bitsValue(const std::string& bits) {
    const std::string tail = bits.size() > 48 ? bits.substr(bits.size() - 48) : bits;
    return tail.empty() ? 0 : std::bitset<64>(tail).to_ullong();
}

}  // namespace rivo::testsupport
