// The protocol table of the synthesizer. Timings in microseconds as the
// protocol reference gives them; each encoder writes one key press: what a
// short press sends, plus `held` repeats.
#include <array>
#include <bit>
#include <functional>

#include "SignalBuilder.h"
#include "SynthTable.h"

namespace rivo::sim {
namespace {

using Pair = SignalBuilder::Pair;

// The bits >= 32 guard avoids shifting 1u by 32, which is undefined. For example, low(0x1234, 8)
// is 0x34, and 0 bits gives 0.
std::uint32_t low(std::uint32_t v, int bits) { return bits >= 32 ? v : v & ((1u << bits) - 1u); }
// Complement trimmed to the field width: inv(0x12, 8) is 0xED.
std::uint32_t inv(std::uint32_t v, int bits) { return low(~v, bits); }
// A negative held count is treated as no repeats.
int repeatsOf(const KeyPress& p) { return p.held > 0 ? p.held : 0; }

// --- pulse-distance families -------------------------------------------

struct NecTiming {
    // Period is the start-to-start time of a frame; dittoSpace is the short space of a repeat.
    double headerMark, headerSpace, mark, zero, one, period, dittoSpace;
};
constexpr NecTiming kNec{9000, 4500, 560, 560, 1690, 108000, 2250};

// A header, the payload bits LSB first, a stop mark, then NEC-style dittos.
void necFrames(SignalBuilder& b, const NecTiming& t, std::uint64_t payload, int bits, int held) {
    // startFrame marks where padFrameTo measures from, so each frame occupies exactly one period.
    b.startFrame();
    b.mark(t.headerMark);
    b.space(t.headerSpace);
    // Zero and one share the mark and differ only in the space: 560 µs against 1690 µs.
    b.pulseCoded(payload, bits, true, {t.mark, t.zero}, {t.mark, t.one});
    b.mark(t.mark);
    b.padFrameTo(t.period);
    // Each held repeat is a ditto: header mark, 2.25 ms space and stop mark, with no data.
    for (int i = 0; i < held; ++i) {
        b.startFrame();
        b.mark(t.headerMark);
        b.space(t.dittoSpace);
        b.mark(t.mark);
        b.padFrameTo(t.period);
    }
}

void encodeNec(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t a = low(p.address, 8), c = low(p.command, 8);
    // Byte order from bit 0 is address, ~address, command, ~command, sent LSB first. Address 0x04
    // with command 0x08 gives 0xF708FB04.
    necFrames(b, kNec, a | inv(a, 8) << 8 | c << 16 | std::uint64_t(inv(c, 8)) << 24, 32, repeatsOf(p));
}

void encodeNecExt(const KeyPress& p, SignalBuilder& b) {
    // The address fills both low bytes, so no inverted address is sent.
    std::uint64_t a = low(p.address, 16), c = low(p.command, 8);
    necFrames(b, kNec, a | c << 16 | std::uint64_t(inv(c, 8)) << 24, 32, repeatsOf(p));
}

void encodeApple(const KeyPress& p, SignalBuilder& b) {
    // D = 0xEE, S = 0x87, parity bit, 7-bit command, pairing id.
    std::uint32_t f = low(p.command, 7), id = low(p.address, 8);
    // Parity is 1 when command and pairing id together have an even number of set bits, making the
    // total over parity, command and id odd. For example, f = 0x05 and id = 0x01 have 3 set bits,
    // so parity is 0.
    std::uint64_t parity = 1 - (std::popcount(f) + std::popcount(id)) % 2;
    NecTiming t{9024, 4512, 564, 564, 1692, 108000, 2256};
    // Layout from bit 0: 0xEE, 0x87, parity at bit 16, command at 17-23, id at 24-31.
    necFrames(b, t, 0xEEu | 0x87u << 8 | parity << 16 | std::uint64_t(f) << 17 | std::uint64_t(id) << 24, 32,
              repeatsOf(p));
}

void encodeSanyo(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t a = low(p.address, 13), c = low(p.command, 8);
    // The 42 bits are address 0-12, ~address 13-25, command 26-33 and ~command 34-41. The 64-bit
    // casts keep the shifts past 32 from overflowing.
    std::uint64_t payload = a | std::uint64_t(inv(a, 13)) << 13 | c << 26 | std::uint64_t(inv(c, 8)) << 34;
    necFrames(b, kNec, payload, 42, repeatsOf(p));
}

// Whole frames repeated with a fixed start-to-start period.
void repeatedFrames(SignalBuilder& b, int count, double period, const std::function<void()>& frame) {
    // frame writes into the same builder that startFrame and padFrameTo act on.
    for (int i = 0; i < count; ++i) {
        b.startFrame();
        frame();
        b.padFrameTo(period);
    }
}

// Mark and the two data spaces of Samsung's pulse-distance frames (µs):
// the 1650/1680 µs long space of some sources, and the 1500 µs one that
// other sources give and most real Samsung remotes send.
struct SamsungUnits {
    double mark, zero, one;
};
constexpr SamsungUnits kSamsung32{550, 550, 1650}, kSamsung36{560, 560, 1680}, kSamsungShort{500, 500, 1500};

void encodeSamsung32(const KeyPress& p, SignalBuilder& b, SamsungUnits u) {
    std::uint64_t a = low(p.address, 8), c = low(p.command, 8);
    // The address byte is sent twice and not inverted.
    std::uint64_t payload = a | a << 8 | c << 16 | std::uint64_t(inv(c, 8)) << 24;
    repeatedFrames(b, 1 + repeatsOf(p), 108000, [&] {
        b.mark(4500);
        b.space(4500);
        b.pulseCoded(payload, 32, true, {u.mark, u.zero}, {u.mark, u.one});
        b.mark(u.mark);
    });
}

void encodeSamsung36(const KeyPress& p, SignalBuilder& b, SamsungUnits u) {
    // The command's bits 8-11 become E and its low byte F.
    std::uint64_t d = low(p.address, 16), e = low(p.command >> 8, 4), f = low(p.command, 8);
    repeatedFrames(b, 1 + repeatsOf(p), 108000, [&] {
        b.mark(4500);
        b.space(4500);
        b.pulseCoded(d, 16, true, {u.mark, u.zero}, {u.mark, u.one});
        b.mark(u.mark);
        // 5040 µs separator after the 16 address bits and their stop mark.
        b.space(5040);
        // The second run is 20 bits: E at 0-3, F at 4-11 and ~F at 12-19.
        b.pulseCoded(e | f << 4 | std::uint64_t(inv(f, 8)) << 12, 20, true, {u.mark, u.zero}, {u.mark, u.one});
        b.mark(u.mark);
    });
}

void encodePioneer(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t a = low(p.address, 8), c = low(p.command, 8);
    std::uint64_t payload = a | inv(a, 8) << 8 | c << 16 | std::uint64_t(inv(c, 8)) << 24;
    // Sent at least twice, 26 ms of silence between the frames.
    for (int i = 0; i < 2 + repeatsOf(p); ++i) {
        b.mark(8500);
        b.space(4225);
        b.pulseCoded(payload, 32, true, {500, 500}, {500, 1500});
        b.mark(500);
        b.space(26000);
    }
}

void encodeLG(const KeyPress& p, SignalBuilder& b) {
    std::uint32_t c = low(p.command, 16);
    // The low nibble of the sum is the sum of the four command nibbles mod 16, so command 0x1234
    // gives 1+2+3+4 = 10, which is 0xA.
    std::uint32_t sum = ((c >> 12) + (c >> 8) + (c >> 4) + c) & 0xF;
    // Address at 20-27, command at 4-19 and checksum at 0-3, sent MSB first so the address goes
    // out first.
    std::uint64_t payload = std::uint64_t(low(p.address, 8)) << 20 | std::uint64_t(c) << 4 | sum;
    b.startFrame();
    b.mark(8500);
    b.space(4250);
    b.pulseCoded(payload, 28, false, {550, 550}, {550, 1600});
    b.mark(550);
    b.padFrameTo(108050);
    // Repeats are a 2.25 ms-space ditto on a 108.05 ms period.
    for (int i = 0; i < repeatsOf(p); ++i) {
        b.startFrame();
        b.mark(8500);
        b.space(2250);
        b.mark(550);
        b.padFrameTo(108050);
    }
}

void encodeKathrein(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t d = low(p.address, 4), f = low(p.command, 8);
    b.startFrame();
    b.mark(8640);
    b.space(4320);
    // 24 bits LSB first: D, ~D, F, ~F.
    b.pulseCoded(d | inv(d, 4) << 4 | f << 8 | std::uint64_t(inv(f, 8)) << 16, 24, true, {540, 540}, {540, 1620});
    b.mark(540);
    b.padFrameTo(105000);
    for (int i = 0; i < repeatsOf(p); ++i) {
        b.startFrame();
        b.mark(8640);
        b.space(4320);
        // Unlike NEC dittos, a repeat resends the 8-bit command after a full header.
        b.pulseCoded(f, 8, true, {540, 540}, {540, 1620});
        b.mark(540);
        b.padFrameTo(105000);
    }
}

void encodeJVC(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t payload = low(p.address, 8) | low(p.command, 8) << 8;
    // The header goes out once; the loop below sends only data frames.
    b.mark(8400);
    b.space(4200);
    // Repeats are the bare frame without the header.
    for (int i = 0; i < 1 + repeatsOf(p); ++i) {
        b.pulseCoded(payload, 16, true, {527, 527}, {527, 1581});
        b.mark(527);
        // 45 units of 527 µs, 23.7 ms, after each frame.
        b.space(45 * 527);
    }
}

// Kaseikyo: 16-bit vendor, vendor parity, 4-bit device, 8-bit sub-device,
// 8-bit function, 4-bit extension, 4-bit checksum.
std::uint64_t kaseikyoPayload(std::uint32_t vendor, std::uint32_t d, std::uint32_t s, std::uint32_t f,
                              std::uint32_t e) {
    // Vendor parity is the xor of the four vendor nibbles; vendor 0x2002 gives 2^0^0^2 = 0.
    std::uint32_t x = (vendor ^ vendor >> 4 ^ vendor >> 8 ^ vendor >> 12) & 0xF;
    // Device and extension count by their low nibble, sub-device and function by both nibbles.
    std::uint32_t c = (d ^ s ^ s >> 4 ^ f ^ f >> 4 ^ e) & 0xF;
    return std::uint64_t(vendor) | std::uint64_t(x) << 16 | std::uint64_t(d) << 20 | std::uint64_t(s) << 24 |
           std::uint64_t(f) << 32 | std::uint64_t(e) << 40 | std::uint64_t(c) << 44;
}

void kaseikyoFrames(SignalBuilder& b, std::uint64_t payload, int count) {
    for (int i = 0; i < count; ++i) {
        // Unit 432 µs: an 8-unit mark and 4-unit space lead in; the 173-unit gap is 74.7 ms.
        b.mark(8 * 432);
        b.space(4 * 432);
        b.pulseCoded(payload, 48, true, {432, 432}, {432, 1296});
        b.mark(432);
        b.space(173 * 432);
    }
}

void encodeKaseikyo(const KeyPress& p, SignalBuilder& b) {
    // Address bits 0-15 are the vendor, 16-19 the device and 20-27 the sub-device. Command bits
    // 0-7 are the function and 8-11 the extension.
    std::uint32_t a = p.address;
    kaseikyoFrames(b,
                   kaseikyoPayload(low(a, 16), low(a >> 16, 4), low(a >> 20, 8), low(p.command, 8),
                                   low(p.command >> 8, 4)),
                   1 + repeatsOf(p));
}

void encodePanasonic(const KeyPress& p, SignalBuilder& b) {
    // Vendor 0x2002; device and sub-device bytes, function byte, xor check.
    std::uint64_t d = low(p.address, 8), s = low(p.address >> 8, 8), f = low(p.command, 8);
    // Here the device fills all of bits 16-23, with no separate parity nibble. Bits 40-47 hold the
    // xor of the device, sub-device and function bytes.
    std::uint64_t payload = 0x2002u | d << 16 | s << 24 | f << 32 | (d ^ s ^ f) << 40;
    kaseikyoFrames(b, payload, 1 + repeatsOf(p));
}

void encodeSharpDenon(const KeyPress& p, SignalBuilder& b, Pair zero, Pair one, std::uint32_t ext1,
                      std::uint32_t ext2) {
    std::uint64_t d = low(p.address, 5), f = low(p.command, 8);
    // 165 units of 264 µs, 43.56 ms, follow each half.
    double gap = 165 * 264.0;
    for (int i = 0; i < 1 + repeatsOf(p); ++i) {
        // Each half is 15 bits LSB first: 5 address bits, 8 command bits and two extension bits at
        // 13-14. Sharp uses 01 then 10, Denon 00 then 11.
        b.pulseCoded(d | f << 5 | std::uint64_t(ext1) << 13, 15, true, zero, one);
        b.mark(zero.mark);
        b.space(gap);
        b.pulseCoded(d | std::uint64_t(inv(f, 8)) << 5 | std::uint64_t(ext2) << 13, 15, true, zero, one);
        b.mark(zero.mark);
        b.space(gap);
    }
}

void encodeSharp(const KeyPress& p, SignalBuilder& b) {
    encodeSharpDenon(p, b, {320, 680}, {320, 1680}, 1, 2);
}
void encodeDenon(const KeyPress& p, SignalBuilder& b) {
    encodeSharpDenon(p, b, {264, 792}, {264, 1848}, 0, 3);
}

void encodeMitsubishi(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t payload = low(p.address, 8) | low(p.command, 8) << 8;
    for (int i = 0; i < 1 + repeatsOf(p); ++i) {
        // No header: 16 bits LSB first, then an 80-unit (24 ms) gap.
        b.pulseCoded(payload, 16, true, {300, 900}, {300, 2100});
        b.mark(300);
        b.space(80 * 300);
    }
}

void encodeThomson(const KeyPress& p, SignalBuilder& b) {
    // Address at 0-3, toggle at 4, command at 5-11, on an 80 ms period.
    std::uint64_t payload = low(p.address, 4) | std::uint64_t(p.toggle) << 4 | low(p.command, 7) << 5;
    repeatedFrames(b, 1 + repeatsOf(p), 80000, [&] {
        b.pulseCoded(payload, 12, true, {500, 2000}, {500, 4500});
        b.mark(500);
    });
}

void encodeRecs80(const KeyPress& p, SignalBuilder& b) {
    // Sent MSB first, so the fixed reference bit 10 leads, then the toggle at 9, address at 6-8
    // and command at 0-5.
    std::uint64_t payload = 1u << 10 | std::uint64_t(p.toggle) << 9 | low(p.address, 3) << 6 | low(p.command, 6);
    for (int i = 0; i < 1 + repeatsOf(p); ++i) {
        b.pulseCoded(payload, 11, false, {158, 31 * 158}, {158, 47 * 158});
        b.mark(158);
        b.space(45000);
    }
}

void encodeRecs80Ext(const KeyPress& p, SignalBuilder& b) {
    // After the 158/3637 µs start pair, bit 11 is a constant 1, then the toggle at 10, address at
    // 6-9 and command at 0-5.
    std::uint64_t payload = 1u << 11 | std::uint64_t(p.toggle) << 10 | low(p.address, 4) << 6 | low(p.command, 6);
    for (int i = 0; i < 1 + repeatsOf(p); ++i) {
        b.mark(158);
        b.space(3637);
        b.pulseCoded(payload, 12, false, {158, 4902}, {158, 7432});
        b.mark(158);
        b.space(45000);
    }
}

void encodeRCA(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t d = low(p.address, 4), f = low(p.command, 8);
    // MSB first, so D (20-23) is sent first, then F (12-19), ~D (8-11) and ~F (0-7).
    std::uint64_t payload = d << 20 | f << 12 | std::uint64_t(inv(d, 4)) << 8 | inv(f, 8);
    for (int i = 0; i < 1 + repeatsOf(p); ++i) {
        b.mark(8 * 460);
        b.space(8 * 460);
        b.pulseCoded(payload, 24, false, {460, 920}, {460, 1840});
        b.mark(460);
        b.space(16 * 460);
    }
}

void encodeBose(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t f = low(p.command, 8);
    for (int i = 0; i < 1 + repeatsOf(p); ++i) {
        b.mark(1000);
        b.space(1500);
        b.pulseCoded(f << 8 | inv(f, 8), 16, false, {500, 500}, {500, 1500});
        b.mark(500);
        b.space(50000);
    }
}

void encodeMatsushita(const KeyPress& p, SignalBuilder& b) {
    // Sent LSB first, so the command's 12 bits precede the address.
    std::uint64_t payload = low(p.command, 12) | std::uint64_t(low(p.address, 12)) << 12;
    for (int i = 0; i < 1 + repeatsOf(p); ++i) {
        b.mark(3488);
        b.space(3488);
        b.pulseCoded(payload, 24, true, {872, 872}, {872, 2616});
        b.mark(872);
        b.space(40000);
    }
}

void encodeRCMM(const KeyPress& p, SignalBuilder& b) {
    // Two bits per symbol: a 6-cycle mark and a 10/16/22/28-cycle space.
    constexpr double cycle = 1e6 / 36000.0;
    // Address at 16-31, toggle at 15, bits 8-14 zero, command at 0-7.
    std::uint64_t payload = std::uint64_t(low(p.address, 16)) << 16 | std::uint64_t(p.toggle) << 15 |
                            low(p.command, 8);
    repeatedFrames(b, 1 + repeatsOf(p), 100000, [&] {
        b.mark(15 * cycle);
        b.space(10 * cycle);
        // Sixteen 2-bit symbols, most significant first. Each space is 10 + 6 × symbol cycles, so
        // symbol 0 is about 278 µs and symbol 3 about 778 µs.
        for (int i = 15; i >= 0; --i) {
            b.mark(6 * cycle);
            b.space((10 + 6 * ((payload >> (2 * i)) & 3u)) * cycle);
        }
        b.mark(6 * cycle);
    });
}

// --- pulse-width: Sony -----------------------------------------------------

void encodeSony(const KeyPress& p, SignalBuilder& b, int addressBits) {
    // Command at 0-6 and address above, sent LSB first. A one is a 1200 µs mark and a zero a 600
    // µs mark, both followed by a 600 µs space.
    std::uint64_t payload = low(p.command, 7) | std::uint64_t(low(p.address, addressBits)) << 7;
    // At least three frames, 45 ms from start to start.
    repeatedFrames(b, 3 + repeatsOf(p), 45000, [&] {
        b.mark(2400);
        b.space(600);
        b.pulseCoded(payload, 7 + addressBits, true, {600, 600}, {1200, 600});
    });
}

// --- bi-phase families -------------------------------------------------------

void encodeRC5(const KeyPress& p, SignalBuilder& b) {
    // S1, S2 (the inverted seventh command bit), toggle, 5 address, 6 command bits.
    std::uint32_t c = low(p.command, 7);
    // Bit 13 is always 1; bit 12 is 1 only when command bit 6 is clear. Command 70 (0x46)
    // therefore sends S2 = 0 and low command bits 6.
    std::uint64_t bits = 1u << 13 | std::uint64_t(!(c & 0x40)) << 12 | std::uint64_t(p.toggle) << 11 |
                         low(p.address, 5) << 6 | (c & 0x3F);
    // 14 bits MSB first in 889 µs halves. Here oneIsMarkFirst is false, unlike RC6 and NRC17,
    // which pass true.
    repeatedFrames(b, 1 + repeatsOf(p), 113778, [&] { b.biphase(bits, 14, 889, false); });
}

void encodeRC5X(const KeyPress& p, SignalBuilder& b) {
    KeyPress x = p;
    // Forcing bit 6 clears S2, so commands 0-63 given here are sent as RC5 commands 64-127.
    x.command = low(p.command, 6) | 0x40;
    encodeRC5(x, b);
}


void encodeRC6(const KeyPress& p, SignalBuilder& b) {
    std::uint64_t payload = std::uint64_t(low(p.address, 8)) << 8 | low(p.command, 8);
    repeatedFrames(b, 1 + repeatsOf(p), 107000, [&] { rc6Frame(b, 0, p.toggle, payload, 16); });
}

void encodeRC6_6_20(const KeyPress& p, SignalBuilder& b) {
    // Address bits 0-7 go to payload 12-19 and address bits 8-11 to payload 8-11, with the command
    // at 0-7.
    std::uint64_t payload = std::uint64_t(low(p.address, 8)) << 12 | std::uint64_t(low(p.address >> 8, 4)) << 8 |
                            low(p.command, 8);
    repeatedFrames(b, 1 + repeatsOf(p), 107000, [&] { rc6Frame(b, 6, p.toggle, payload, 20); });
}

void encodeMCE(const KeyPress& p, SignalBuilder& b) {
    // OEM 0x80, second OEM byte and 7-bit device from the address; the toggle
    // is payload bit 15, the RC6 trailer bit stays 0.
    std::uint64_t payload = 0x80ull << 24 | std::uint64_t(low(p.address >> 7, 8)) << 16 |
                            std::uint64_t(p.toggle) << 15 | std::uint64_t(low(p.address, 7)) << 8 |
                            low(p.command, 8);
    repeatedFrames(b, 1 + repeatsOf(p), 107000, [&] { rc6Frame(b, 6, false, payload, 32); });
}

// Each packet is a 500 µs mark, a 2.5 ms space, a start 1 in 500 µs halves, then 16 bits LSB
// first: command in the low byte, address in the high byte.
void nrc17Packet(SignalBuilder& b, std::uint32_t command, std::uint32_t address, double gapAfter) {
    b.mark(500);
    b.space(2500);
    b.biphaseBit(true, 500, true);
    std::uint32_t payload = command | address << 8;
    for (int i = 0; i < 16; ++i) b.biphaseBit((payload >> i) & 1u, 500, true);
    b.space(gapAfter);
}

void encodeNRC17(const KeyPress& p, SignalBuilder& b) {
    // Every press starts with the same start message, 14 ms before the data.
    nrc17Packet(b, 0xFE, 0xFF, 14000);
    for (int i = 0; i < 1 + repeatsOf(p); ++i) nrc17Packet(b, low(p.command, 8), low(p.address, 8), 110000);
    nrc17Packet(b, 0xFE, 0xFF, 100000);
}

// This order is what synthProtocolTable and synthProtocols report. Each variant lambda fixes one
// timing set for a shared encoder.
const std::vector<SynthEntry> kTable = {
    {{"NEC", 8, 8, false, "address A, ~A, command C, ~C; 9.0/4.5 ms header"}, encodeNec},
    {{"NECext", 16, 8, false, "16-bit address, command C, ~C"}, encodeNecExt},
    {{"Apple", 8, 7, false, "NEC timing, D=0xEE S=0x87, parity, 7-bit command, address = pairing id"}, encodeApple},
    {{"Samsung32", 8, 8, false, "custom code twice, command C, ~C; 4.5/4.5 ms header"}, [](const KeyPress& p, SignalBuilder& b) { encodeSamsung32(p, b, kSamsung32); }},
    {{"Samsung36", 16, 12, false, "16-bit address, separator, E:4 (command bits 8-11), F:8, ~F:8"}, [](const KeyPress& p, SignalBuilder& b) { encodeSamsung36(p, b, kSamsung36); }},
    {{"Samsung32-1500", 8, 8, false, "Samsung32 with 500 us units and a 1500 us long space"}, [](const KeyPress& p, SignalBuilder& b) { encodeSamsung32(p, b, kSamsungShort); }},
    {{"Samsung36-1500", 16, 12, false, "Samsung36 with 500 us units and a 1500 us long space"}, [](const KeyPress& p, SignalBuilder& b) { encodeSamsung36(p, b, kSamsungShort); }},
    {{"SIRC", 5, 7, false, "Sony 12 bit: command 7, device 5"}, [](const KeyPress& p, SignalBuilder& b) { encodeSony(p, b, 5); }},
    {{"SIRC15", 8, 7, false, "Sony 15 bit: command 7, device 8"}, [](const KeyPress& p, SignalBuilder& b) { encodeSony(p, b, 8); }},
    {{"SIRC20", 13, 7, false, "Sony 20 bit: command 7, device 5 (address bits 0-4), extended 8 (bits 5-12)"}, [](const KeyPress& p, SignalBuilder& b) { encodeSony(p, b, 13); }},
    {{"RC5", 5, 7, true, "Philips RC5: 5-bit system, 7-bit command (bit 6 = inverted second start bit)"}, encodeRC5},
    {{"RC5X", 5, 6, true, "RC5 with the second start bit 0 (commands 64-127)"}, encodeRC5X},
    {{"RC6", 8, 8, true, "RC6 mode 0: 8-bit address, 8-bit command, toggle in the trailer bit"}, encodeRC6},
    {{"RC6-6-20", 12, 8, true, "RC6 mode 6, 20 bit: D:8 (address bits 0-7), S:4 (bits 8-11), F:8"}, encodeRC6_6_20},
    {{"MCE", 15, 8, true, "RC6 mode 6, 32 bit: OEM 0x80, OEM2 (address bits 7-14), toggle, device 7, command 8"}, encodeMCE},
    {{"JVC", 8, 8, false, "8-bit address, 8-bit command; repeats without header"}, encodeJVC},
    {{"Kaseikyo", 28, 12, false, "vendor 16 (address bits 0-15), device 4, sub-device 8; function 8, extension 4"}, encodeKaseikyo},
    {{"Panasonic", 16, 8, false, "Kaseikyo vendor 0x2002: device 8, sub-device 8, function 8, xor check"}, encodePanasonic},
    {{"Sharp", 5, 8, false, "5-bit address, 8-bit command, second half inverted 40 ms later"}, encodeSharp},
    {{"Denon", 5, 8, false, "as Sharp with 264 us units and other extension bits"}, encodeDenon},
    {{"NRC17", 8, 8, false, "Nokia: 8-bit command, address 4 + sub-code 4; start message 0xFE/0xFF first"}, encodeNRC17},
    {{"RECS80", 3, 6, true, "reference bit, toggle, 3-bit address, 6-bit command"}, encodeRecs80},
    {{"RECS80ext", 4, 6, true, "start 158/3637 us, second start bit, toggle, 4-bit address, 6-bit command"}, encodeRecs80Ext},
    {{"Thomson", 4, 7, true, "4-bit address, toggle, 7-bit command, LSB first"}, encodeThomson},
    {{"Mitsubishi", 8, 8, false, "8-bit device, 8-bit command, no header"}, encodeMitsubishi},
    {{"Sanyo", 13, 8, false, "LC7461: 13-bit address, ~address, command, ~command"}, encodeSanyo},
    {{"Pioneer", 8, 8, false, "NEC layout with 8.5/4.2 ms header and 500 us units, sent twice"}, encodePioneer},
    {{"LG", 8, 16, false, "28 bit MSB first: address 8, command 16, nibble checksum"}, encodeLG},
    {{"Kathrein", 4, 8, false, "D:4, ~D:4, F:8, ~F:8; repeats carry the command"}, encodeKathrein},
    {{"RCA", 4, 8, false, "58 kHz: D:4, F:8, ~D:4, ~F:8, MSB first"}, encodeRCA},
    {{"Bose", 0, 8, false, "command F and ~F, MSB first"}, encodeBose},
    {{"Matsushita", 12, 12, false, "12-bit command then 12-bit address, LSB first"}, encodeMatsushita},
    {{"RC-MM", 16, 8, true, "Nokia32: D:8, S:8, toggle, 7 zero bits, F:8 in 2-bit symbols"}, encodeRCMM},
};

}  // namespace

// A reference to the namespace-scope table, valid for the life of the program.
const std::vector<SynthEntry>& synthTable() { return kTable; }

// Unit 444 µs: a 6-unit mark, a 2-unit space and a start 1 come first. Then come the 3 mode bits
// MSB first and the trailer bit in double-width (888 µs) halves, followed by the payload MSB
// first.
void rc6Frame(SignalBuilder& b, int mode, bool trailer, std::uint64_t payload, int bits) {
    constexpr double unit = 444;
    b.mark(6 * unit);
    b.space(2 * unit);
    b.biphaseBit(true, unit, true);
    b.biphase(static_cast<std::uint64_t>(mode), 3, unit, true);
    b.biphaseBit(trailer, 2 * unit, true);
    b.biphase(payload, bits, unit, true);
}

}  // namespace rivo::sim
