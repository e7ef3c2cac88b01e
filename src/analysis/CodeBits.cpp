#include "analysis/CodeBits.h"

#include "util/Text.h"

namespace rivo::analysis {

bool getBitFromByte(std::uint8_t value, int bit) { return util::testBit(value, bit); }

std::uint8_t setBitInByte(std::uint8_t value, int bit, int newValue) {
    return newValue != 0 ? util::setBit(value, bit) : util::clearBit(value, bit);
}

bool compare6ByteArray(const T6ByteArray& a, const T6ByteArray& b) { return a == b; }

bool codeBit(const T6ByteArray& code, int position) {
    if (position < 0 || position >= kCodeBits) return false;
    return util::testBit(code[position / 8], position % 8);
}

void setCodeBit(T6ByteArray& code, int position, bool value) {
    if (position < 0 || position >= kCodeBits) return;
    auto& byte = code[position / 8];
    byte = setBitInByte(byte, position % 8, value ? 1 : 0);
}

std::uint8_t findToggleBit(const T6ByteArray& a, const T6ByteArray& b) {
    std::uint8_t result = 0;
    for (int p = 0; p < kCodeBits; ++p) {
        if (codeBit(a, p) == codeBit(b, p)) continue;
        // A difference at position 0 leaves the result 0, so a later single
        // difference is still reported as the toggle bit.
        if (result != 0) return 255;
        result = static_cast<std::uint8_t>(p);
    }
    return result;
}

std::uint8_t continueToggleBit(const T6ByteArray& before, const T6ByteArray& code,
                               std::optional<std::uint8_t> runSoFar) {
    const std::uint8_t t = findToggleBit(before, code);
    return runSoFar && t != *runSoFar ? 255 : t;
}

T6ByteArray calcSystemMask(const AProtocol& frames, const TProtocol& current) {
    // Every bit that differs between some pair of codes differs between one
    // of them and the first code, so one pass over the list is enough.
    T6ByteArray result{};
    for (std::size_t i = 1; i < frames.size(); ++i)
        for (int k = 0; k < 6; ++k)
            result[k] |= static_cast<std::uint8_t>(frames[i].Code[k] ^ frames[0].Code[k]);

    if (current.ToggleBit != 0) setCodeBit(result, current.ToggleBit, false);

    int lowest = -1, highest = -1;
    for (int p = 0; p < kCodeBits; ++p) {
        if (!codeBit(result, p)) continue;
        if (lowest < 0) lowest = p;
        highest = p;
    }
    // The key part of a code is one field; a toggle bit inside it is set again.
    for (int p = lowest; lowest >= 0 && p <= highest; ++p) setCodeBit(result, p, true);

    for (int k = 0; k < 6; ++k) result[k] |= current.Mask[k];
    return result;
}

void calcSystemCode(TProtocol& protocol) {
    for (int k = 0; k < 6; ++k)
        protocol.System[k] = static_cast<std::uint8_t>(protocol.Code[k] & ~protocol.Mask[k]);
    if (protocol.ToggleBit != 0) setCodeBit(protocol.System, protocol.ToggleBit, false);
}

}  // namespace rivo::analysis
