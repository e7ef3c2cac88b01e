/*
 * Converts a protocol record to and from the device's 42-byte block. headFields lists the ten
 * scalar fields in block order, so encoding and decoding walk the same table; the symbol pairs,
 * mask, NRC17 and Mode follow at fixed offsets. Bytes 34 and 35 are written in one meaning chosen
 * by firmware but decoded into both meanings. The all-0xFF test leaves those two bytes out because
 * their meaning varies.
 */
#include "remote/ProtocolBlock.h"

#include <algorithm>

namespace rivo::remote {

using analysis::TProtocol;

namespace {

// Bytes 0..9: the scalar fields in the device's order, which differs from the
// record's (Coding comes first).
constexpr std::size_t kHeadFields = 10;
// The pointers point into `p`, so `p` must stay alive and mutable while they are used; the same
// list serves both reading and writing.
std::array<std::uint8_t*, kHeadFields> headFields(TProtocol& p) {
    return {&p.Coding,    &p.Modulation, &p.Bits,        &p.Header.Pulse, &p.Header.Space,
            &p.Separator, &p.ToggleBit,  &p.preDataBits, &p.CodeCount,    &p.EPS};
}

// Symbols 0..7 take two bytes each, Pulse then Space, filling 10..25; the six mask bytes fill
// 26..31.
constexpr std::size_t kSymbolOffset = 10;
constexpr std::size_t kMaskOffset = 26;
constexpr std::size_t kNrc17Offset = 32;
constexpr std::size_t kModeOffset = 33;

}  // namespace

ProtocolBlock encodeProtocolBlock(const TProtocol& protocol, std::uint8_t firmwareVersion) {
    ProtocolBlock b{};
    TProtocol p = protocol;  // headFields() hands out pointers into a mutable record
    auto head = headFields(p);
    for (std::size_t i = 0; i < kHeadFields; ++i) b[i] = *head[i];
    for (int s = 0; s < 8; ++s) {
        b[kSymbolOffset + 2 * s] = p.symbol(s).Pulse;
        b[kSymbolOffset + 2 * s + 1] = p.symbol(s).Space;
    }
    std::copy(p.Mask.begin(), p.Mask.end(), b.begin() + kMaskOffset);
    b[kNrc17Offset] = p.NRC17;
    b[kModeOffset] = p.Mode;
    // Firmware 32 gets the pause and a zero; firmware 33 and later gets RepeatDelay and
    // RepeatInterval.
    if (firmwareStoresRepeat(firmwareVersion)) {
        b[34] = p.RepeatDelay;
        b[35] = p.RepeatInterval;
    } else {
        b[34] = p.Pause;
        b[35] = 0;
    }
    std::copy(p.System.begin(), p.System.end(), b.begin() + kBlockSystemOffset);
    return b;
}

void decodeCommonBlockBytes(const std::uint8_t* block, TProtocol& p) {
    auto head = headFields(p);
    for (std::size_t i = 0; i < kHeadFields; ++i) *head[i] = block[i];
    for (int s = 0; s < 8; ++s) {
        p.symbol(s).Pulse = block[kSymbolOffset + 2 * s];
        p.symbol(s).Space = block[kSymbolOffset + 2 * s + 1];
    }
    std::copy_n(block + kMaskOffset, p.Mask.size(), p.Mask.begin());
    p.NRC17 = block[kNrc17Offset];
    p.Mode = block[kModeOffset];
}

void decodeSystemBytes(const std::uint8_t* six, TProtocol& p) {
    std::copy_n(six, p.System.size(), p.System.begin());
}

void decodeProtocolBlock(const ProtocolBlock& block, TProtocol& p) {
    decodeCommonBlockBytes(block.data(), p);
    p.Pause = block[34];
    p.RepeatDelay = block[34];
    p.RepeatInterval = block[35];
    decodeSystemBytes(block.data() + kBlockSystemOffset, p);
}

bool noDeviceStoresThis(const std::uint8_t* common, const std::uint8_t* system) {
    auto allFF = [](const std::uint8_t* b, std::size_t n) {
        return std::all_of(b, b + n, [](std::uint8_t v) { return v == 0xFF; });
    };
    return allFF(common, kBlockCommonBytes) && allFF(system, 6);
}

bool noDeviceStoresThis(const ProtocolBlock& block) {
    return noDeviceStoresThis(block.data(), block.data() + kBlockSystemOffset);
}

}  // namespace rivo::remote
