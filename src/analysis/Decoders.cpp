#include "analysis/Decoders.h"

#include <algorithm>
#include <cstdio>

#include "analysis/AnalysisRecorder.h"
#include "analysis/Capture.h"

namespace rivo::analysis {

namespace {

bool hasHeader(const CaptureTables& cap) { return !cap.HeaderPulseLengths.empty(); }

std::uint8_t toByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Shifts the bits of symbol e, most significant first; the width follows the
// number of symbol classes. An unmatched length (255) adds nothing.
void shiftSymbol(T6ByteArray& code, std::uint8_t e, std::uint8_t codeCount) {
    if (e == 255) return;
    if (codeCount > 4) shiftBuffer(code, e & 4);
    if (codeCount > 2) shiftBuffer(code, e & 2);
    shiftBuffer(code, e & 1);
}

std::uint8_t firstLaenge(const ADecode& table) { return table.empty() ? 0 : table.front().Laenge; }

int symbolWidth(std::uint8_t codeCount) { return codeCount > 4 ? 3 : codeCount > 2 ? 2 : 1; }

// Notes a symbol whose length at dataPos was looked up in `table`; the
// length at cellPos is the other half of the symbol (-1 for none).
void recordSymbol(const AnalysisState& s, const ADecode& table, int cellPos, int dataPos, int length,
                  std::uint8_t e, std::uint8_t codeCount) {
    AnalysisRecorder* r = s.Recorder;
    if (cellPos >= 0) r->role(cellPos, DurationRole::BitCell);
    // A walk may read one symbol past the frame's end, where lengths read as 0.
    if (length == 0) return;
    if (e == 255) {
        r->role(dataPos, DurationRole::BitCell);
        r->unmatchedLength(s, table, dataPos, length);
        return;
    }
    r->bits(dataPos, e, symbolWidth(codeCount));
    r->group(dataPos, dataPos % 2 == 0 ? ClusterKind::Pulse : ClusterKind::Space, getSortedBitLength(table, e));
}

void recordHeader(const AnalysisState& s, int k0) {
    if (!s.Recorder || k0 == 0) return;
    s.Recorder->role(0, DurationRole::Header);
    s.Recorder->role(1, DurationRole::Header);
    s.Recorder->group(0, ClusterKind::HeaderPulse, firstLaenge(s.HeaderPulseLengths));
    s.Recorder->group(1, ClusterKind::HeaderSpace, firstLaenge(s.HeaderSpaceLengths));
}

// Header and first symbol of the length-coded families. Returns the first
// symbol index; a frame without header has one symbol more.
int takeHeader(const CaptureTables& cap, TProtocol& p, int& bits) {
    if (hasHeader(cap)) {
        p.Header.Pulse = lengthAt(cap, 0);
        p.Header.Space = lengthAt(cap, 1);
        return 1;
    }
    ++bits;
    return 0;
}

// Everything of a pulse-distance frame but its code; returns the first
// symbol index and the last one in `bits`.
int pdmShape(const CaptureTables& cap, TProtocol& p, int& bits) {
    bits = std::max(cap.IR_BufferLength / 2 - 1, 0);
    const int k0 = takeHeader(cap, p, bits);
    p.Zero.Pulse = firstLaenge(cap.PulseLengths);
    p.Zero.Space = getSortedBitLength(cap.SpaceLengths, 0);
    for (int k = 1; k < 8; ++k) {
        p.symbol(k).Space = getSortedBitLength(cap.SpaceLengths, k);
        if (p.symbol(k).Space != 0) p.CodeCount = toByte(k + 1);
    }
    p.preDataBits = 0;
    p.Bits = toByte(p.Separator != 0 ? bits - 1 : bits);
    return k0;
}

void pdm(const AnalysisState& s, const CaptureTables& cap, TProtocol& p) {
    int bits = 0;
    const int k0 = pdmShape(cap, p, bits);
    p.Code = {};
    recordHeader(s, k0);
    for (int k = k0; k <= bits; ++k) {
        const std::uint8_t space = lengthAt(cap, 2 * k + 1);
        if (p.Separator != 0 && compareBitLength(s, space, p.Separator)) {
            if (s.Recorder) s.Recorder->role(2 * k + 1, DurationRole::Separator);
            continue;
        }
        const std::uint8_t e = getBitByLength(s, cap.SpaceLengths, space);
        if (s.Recorder) recordSymbol(s, cap.SpaceLengths, 2 * k, 2 * k + 1, space, e, p.CodeCount);
        shiftSymbol(p.Code, e, p.CodeCount);
    }
    if (p.Separator != 0) --bits;
    p.Bits = toByte(bits);
}

// Bi-phase half lengths: short and long pulse and space from the two
// smallest clusters.
void setHalfLengths(const CaptureTables& cap, TProtocol& p) {
    p.Zero.Pulse = getSortedBitLength(cap.PulseLengths, 0);
    p.Zero.Space = getSortedBitLength(cap.SpaceLengths, 0);
    p.One.Pulse = getSortedBitLength(cap.PulseLengths, 1);
    p.One.Space = getSortedBitLength(cap.SpaceLengths, 1);
}

// A bi-phase walk tells a short half from any other: the short one is the
// shortest group, any other the group a lookup gives (none for a length
// that fits no group, which the walk still takes as long).
void recordHalf(const AnalysisState& s, const CaptureTables& cap, int pos, int shortLength, bool shortHalf) {
    const bool pulse = pos % 2 == 0;
    const ADecode& table = pulse ? cap.PulseLengths : cap.SpaceLengths;
    int length = shortLength;
    if (!shortHalf) {
        const std::uint8_t e = getBitByLength(s, table, lengthAt(cap, pos));
        if (e == 255) return;
        length = getSortedBitLength(table, e);
    }
    s.Recorder->group(pos, pulse ? ClusterKind::Pulse : ClusterKind::Space, length);
}

void walk(const AnalysisState& s, const CaptureTables& cap, int start, int bitCount,
          std::uint8_t shortPulse, std::uint8_t shortSpace, int firstBit, T6ByteArray& code,
          DurationRole role = DurationRole::BitCell) {
    AnalysisRecorder* r = s.Recorder;
    code = {};
    int bit = firstBit != 0 ? 1 : 0;
    code[0] = static_cast<std::uint8_t>(bit);
    if (r) r->bits(start, static_cast<unsigned>(bit), 1, role);
    int pos = start;
    for (int i = 1; i < bitCount; ++i) {
        const int at = pos;
        const int expected = pos % 2 == 0 ? shortPulse : shortSpace;
        const bool shortHalf = compareBitLength(s, lengthAt(cap, pos), expected);
        if (shortHalf)
            ++pos;  // short half: its partner belongs to the same bit
        else
            bit = 1 - bit;
        shiftBuffer(code, bit);
        if (r) {
            r->bits(at, static_cast<unsigned>(bit), 1, role);
            recordHalf(s, cap, at, expected, shortHalf);
            if (shortHalf) r->role(at + 1, role);
        }
        ++pos;
    }
}

// Whether a Manchester walk from `start` keeps its phase to the frame's
// end: every length it skips as the partner of a short half is short too.
// A walk that skips a long half has lost a half and reads every bit after
// it wrongly.
bool walkKeepsPhase(const AnalysisState& s, const CaptureTables& cap, int start, std::uint8_t shortPulse,
                    std::uint8_t shortSpace) {
    for (int pos = start, n = storedLength(cap); pos + 1 < n; ++pos) {
        const auto expected = [&](int at) { return at % 2 == 0 ? shortPulse : shortSpace; };
        if (!compareBitLength(s, lengthAt(cap, pos), expected(pos))) continue;
        ++pos;
        if (!compareBitLength(s, lengthAt(cap, pos), expected(pos))) return false;
    }
    return true;
}

}  // namespace

std::string codeLogText(const T6ByteArray& code) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02x.%02x.%02x.%02x.%02x.%02x", code[5], code[4], code[3], code[2],
                  code[1], code[0]);
    return buf;
}

void decodePDM(AnalysisState& s, TProtocol& p) {
    pdm(s, s, p);
    p.Modulation = PDM;
}

void decodePDMShape(const AnalysisState& s, TProtocol& p) {
    int bits = 0;
    pdmShape(s, p, bits);
    p.Modulation = PDM;
}

void decodePWM(AnalysisState& s, TProtocol& p) {
    int bits = std::max(s.IR_BufferLength / 2, 0);
    const int k0 = takeHeader(s, p, bits);
    // The shortest space: a pulse-width frame with a constant bit period has
    // two, and the order they arrived in must not decide.
    p.Zero.Space = getSortedBitLength(s.SpaceLengths, 0);
    p.Zero.Pulse = getSortedBitLength(s.PulseLengths, 0);
    for (int k = 1; k < 8; ++k) {
        p.symbol(k).Pulse = getSortedBitLength(s.PulseLengths, k);
        if (p.symbol(k).Pulse != 0) p.CodeCount = toByte(k + 1);
    }
    p.preDataBits = 0;
    std::fill(p.Code.begin() + 1, p.Code.end(), 0);
    recordHeader(s, k0);
    for (int k = k0; k <= bits; ++k) {
        const std::uint8_t pulse = lengthAt(s, 2 * k);
        const std::uint8_t e = getBitByLength(s, s.PulseLengths, pulse);
        if (s.Recorder) recordSymbol(s, s.PulseLengths, 2 * k + 1, 2 * k, pulse, e, p.CodeCount);
        shiftSymbol(p.Code, e, p.CodeCount);
    }
    p.Bits = toByte(bits);
    p.Modulation = PWM;
}

void decodePWDM(AnalysisState& s, TProtocol& p) {
    int bits = std::max(s.IR_BufferLength / 2 - 1, 0);
    const int k0 = takeHeader(s, p, bits);
    p.Zero.Pulse = getSortedBitLength(s.PulseLengths, 0);
    p.One.Pulse = getSortedBitLength(s.PulseLengths, 1);
    if (p.One.Space == 0) {
        // A frame of its own: both space lengths from this capture, shortest
        // first, as the symbols are read.
        p.Zero.Space = getSortedBitLength(s.SpaceLengths, 0);
        p.One.Space = getSortedBitLength(s.SpaceLengths, 1);
    } else {
        // Merged with earlier frames, which gave the second space length.
        p.Zero.Space = firstLaenge(s.SpaceLengths);
    }
    if (p.One.Space != 0) p.CodeCount = 2;
    for (int k = 2; k < 8; ++k) {
        p.symbol(k).Space = getSortedBitLength(s.SpaceLengths, k);
        if (p.symbol(k).Space != 0) p.CodeCount = toByte(k + 1);
    }
    int pulseClasses = p.One.Pulse != 0 ? 2 : 1;
    for (int k = 2; k < 8; ++k) {
        p.symbol(k).Pulse = getSortedBitLength(s.PulseLengths, k);
        if (p.symbol(k).Pulse != 0) pulseClasses = k + 1;
    }
    p.CodeCount = toByte(std::max<int>(p.CodeCount, pulseClasses));
    p.preDataBits = 0;
    p.Code = {};
    recordHeader(s, k0);
    for (int k = k0; k <= bits; ++k) {
        const std::uint8_t pulse = lengthAt(s, 2 * k), space = lengthAt(s, 2 * k + 1);
        const std::uint8_t ep = getBitByLength(s, s.PulseLengths, pulse);
        const std::uint8_t es = getBitByLength(s, s.SpaceLengths, space);
        if (s.Recorder) {
            recordSymbol(s, s.PulseLengths, -1, 2 * k, pulse, ep, p.CodeCount);
            recordSymbol(s, s.SpaceLengths, -1, 2 * k + 1, space, es, p.CodeCount);
        }
        shiftSymbol(p.Code, ep, p.CodeCount);
        shiftSymbol(p.Code, es, p.CodeCount);
    }
    p.Bits = toByte(bits);
    p.Modulation = PWDM;
}

void decodeITV(AnalysisState& s, TProtocol& p) {
    CaptureTables cap = s;
    // A long pulse is a short pulse, a space of 49 and a short pulse. Only the
    // positions of the frame as received are visited, and the capture never
    // grows beyond what the buffer stores.
    const int before = storedLength(cap);
    // Where each position of the expanded copy came from, for the recorder.
    std::vector<int> origin;
    if (s.Recorder) {
        origin.resize(kStoredLengths);
        for (int i = 0; i < kStoredLengths; ++i) origin[static_cast<std::size_t>(i)] = i;
    }
    for (int i = 0; i < before; i += 2) {
        if (!compareBitLength(s, lengthAt(cap, i), 17)) continue;
        if (cap.IR_BufferLength + 2 > kStoredLengths) break;
        auto& b = cap.IR_Buffer;
        std::move_backward(b.begin() + i + 1, b.end() - 2, b.end());
        b[static_cast<std::size_t>(i)] = 10;
        b[static_cast<std::size_t>(i) + 1] = 49;
        b[static_cast<std::size_t>(i) + 2] = 10;
        cap.IR_BufferLength += 2;
        if (s.Recorder) {
            std::move_backward(origin.begin() + i + 1, origin.end() - 2, origin.end());
            origin[static_cast<std::size_t>(i) + 1] = origin[static_cast<std::size_t>(i)];
            origin[static_cast<std::size_t>(i) + 2] = origin[static_cast<std::size_t>(i)];
        }
    }
    if (s.Recorder) s.Recorder->setPositionMap(std::move(origin));
    if (cap.PulseLengths.size() > 1) cap.PulseLengths.resize(1);
    cap.SpaceLengths.clear();
    for (std::uint8_t len : {4, 12, 19, 27, 35, 42, 49}) cap.SpaceLengths.push_back(TDecode{len, {}});
    pdm(s, cap, p);
    if (s.Recorder) s.Recorder->setPositionMap({});
    p.Modulation = ITV;
}

void decodeRAW(AnalysisState& s, TProtocol& p) {
    CaptureTables cap = s;
    T32ByteArray& image = s.RawFrames[5];
    image = {};
    cap.IR_BufferLength = storedLength(cap);
    if (hasHeader(cap)) {
        p.Header.Pulse = lengthAt(cap, 0);
        p.Header.Space = lengthAt(cap, 1);
        popIR_Buffer(cap, 0);
        popIR_Buffer(cap, 0);
        cap.IR_BufferLength = std::max(cap.IR_BufferLength - 2, 0);
    }
    const bool spacesVary = cap.SpaceLengths.size() > 1;
    const bool pulsesVary = cap.PulseLengths.size() > 1;
    // Lengths that are the same in every symbol carry no information.
    for (int i = cap.IR_BufferLength - 1; i >= 0; --i) {
        const bool isSpace = i % 2 == 1;
        if ((isSpace && !spacesVary) || (!isSpace && !pulsesVary)) {
            popIR_Buffer(cap, i);
            --cap.IR_BufferLength;
        }
    }
    cap.PulseLengths.clear();
    for (int i = 0; i < cap.IR_BufferLength; ++i) DecodeBits(s, cap.PulseLengths, lengthAt(cap, i));
    p.Bits = toByte(cap.IR_BufferLength);
    p.Modulation = RAW;
    p.Zero.Space = spacesVary ? 1 : 0;
    p.Zero.Pulse = pulsesVary ? 1 : 0;
    p.preDataBits = 0;
    // 85 symbols of 3 bits fill 255 of the image's 256 bits.
    const int symbols = std::min<int>(p.Bits, 85);
    for (int i = 0; i < symbols; ++i) {
        const std::uint8_t e = getBitByLength(s, cap.PulseLengths, lengthAt(cap, i));
        shiftRawBuffer(image, e & 4);
        shiftRawBuffer(image, e & 2);
        shiftRawBuffer(image, e & 1);
    }
}

void decodeBiPhase1(const AnalysisState& s, int start, int bitCount, std::uint8_t shortPulse,
                    std::uint8_t shortSpace, int firstBit, T6ByteArray& code) {
    walk(s, s, start, bitCount, shortPulse, shortSpace, firstBit, code);
}

void decodeBiPhase(AnalysisState& s, TProtocol& p) {
    int bits = getBiphaseBitcount(s, kBiphasePlain);
    p.Modulation = BIPHASE;
    setHalfLengths(s, p);
    if (!hasHeader(s)) {
        // The first pulse is the first half of a bit, and the walk starts
        // at the space after it, unless the frame began with a half the
        // receiver cannot see (a space): then the first pulse is the second
        // half of the first bit and the walk starts there. So it is when
        // the first pulse is long (the second half of one bit and the first
        // of the next), or when the walk from the space loses the phase
        // where the walk from the pulse keeps it. Every half, seen or not,
        // counts towards the bits.
        const bool fromFirstPulse = compareBitLength(s, lengthAt(s, 0), p.One.Pulse) ||
                                    (!walkKeepsPhase(s, s, 1, p.Zero.Pulse, p.Zero.Space) &&
                                     walkKeepsPhase(s, s, 0, p.Zero.Pulse, p.Zero.Space));
        bits = (biphaseHalves(s, s, 0) + (fromFirstPulse ? 2 : 1)) / 2;
        p.Bits = toByte(bits);
        walk(s, s, fromFirstPulse ? 0 : 1, bits, p.Zero.Pulse, p.Zero.Space, 1, p.Code);
        return;
    }
    p.Bits = toByte(bits);
    p.Header.Pulse = lengthAt(s, 0);
    p.Header.Space = lengthAt(s, 1);
    recordHeader(s, 1);
    p.preDataBits = 1;
    p.CodeCount = 2;
    // The first long half tells where the data bits start.
    for (int pos = 2; pos < kStoredLengths; ++pos) {
        if (pos % 2 == 0 && compareBitLength(s, lengthAt(s, pos), p.One.Pulse)) {
            const int headerSpace = lengthAt(s, 1);
            if (headerSpace > p.Zero.Space + 4)
                p.Header.Space = toByte(headerSpace - p.Zero.Space);
            else if (compareBitLength(s, headerSpace, p.Zero.Space))
                p.Header.Space = 0;
            walk(s, s, 2, bits, p.Zero.Pulse, p.Zero.Space, 0, p.Code);
            return;
        }
        if (pos % 2 == 1 && compareBitLength(s, lengthAt(s, pos), p.One.Space)) {
            // The first data bit's first half is the short pulse before.
            if (s.Recorder) s.Recorder->role(2, DurationRole::BitCell);
            walk(s, s, 3, bits, p.Zero.Pulse, p.Zero.Space, 1, p.Code);
            return;
        }
    }
    p.Code = {};
}

void decodeRC5(AnalysisState& s, TProtocol& p) {
    p.Bits = toByte(getBiphaseBitcount(s, kBiphaseRC5));
    p.Modulation = RC5;
    setHalfLengths(s, p);
    T6ByteArray raw{};
    walk(s, s, 0, 14, p.Zero.Pulse, p.Zero.Space, 1, raw);
    // Received: start, field, toggle, 5 address bits, 6 command bits (MSB first).
    const unsigned frame = raw[0] | (raw[1] << 8);
    const unsigned command = frame & 0x3F;
    const unsigned address = (frame >> 6) & 0x1F;
    const unsigned toggle = (frame >> 11) & 1;
    const unsigned field = (frame >> 12) & 1;
    // Extended RC5: the inverted field bit is the seventh command bit. The
    // toggle bit stays in the code at bit 12, where the toggle-bit phase
    // finds it.
    const unsigned value = command | ((field ^ 1u) << 6) | (address << 7) | (toggle << 12);
    p.Code = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8), 0, 0, 0, 0};
    p.ToggleBit = 12;
    p.Mask[0] = 0x7F;
    p.Mask[1] = 0x00;
    s.log([&] { return "Code wurde dekodiert: " + codeLogText(p.Code); });
}

void decodeRC6(AnalysisState& s, TProtocol& p) {
    p.Bits = toByte(getBiphaseBitcount(s, kBiphasePlain));
    p.Header.Pulse = lengthAt(s, 0);
    p.Header.Space = lengthAt(s, 1);
    p.Modulation = RC6;
    setHalfLengths(s, p);
    p.preDataBits = 5;
    // Start bit and three mode bits.
    walk(s, s, 3, 4, p.Zero.Pulse, p.Zero.Space, 1, p.Code, DurationRole::Header);
    p.Mode = p.Code[0] & 7;
    p.Code[0] = 0;
    // Skip start (2 units), mode (6) and the double-width trailer (4).
    int pos = 2, units = 0;
    do {
        ++units;
        const int len = lengthAt(s, pos);
        if (compareBitLength(s, len, 20))
            units += 1;
        else if (compareBitLength(s, len, 30))
            units += 2;
        ++pos;
    } while (units < 13);
    const int dataBits = s.IR_BufferLength > 40 ? 32 : 16;
    // Leader, start, mode and the double-width toggle bit up to the data.
    if (s.Recorder)
        for (int i = 0; i < pos; ++i) s.Recorder->role(i, DurationRole::Header);
    recordHeader(s, hasHeader(s) ? 1 : 0);
    walk(s, s, pos, dataBits, p.Zero.Pulse, p.Zero.Space, pos % 2, p.Code);
    p.CodeCount = 2;
}

void decodeSonavis(AnalysisState& s, TProtocol& p) {
    int bits = getBiphaseBitcount(s, kBiphaseSonavis);
    p.Bits = toByte(bits);
    p.Modulation = BIPHASE;
    setHalfLengths(s, p);
    p.CodeCount = 2;
    for (int pos = 0; pos < kStoredLengths; ++pos) {
        const bool pulse = pos % 2 == 0;
        if (compareBitLength(s, lengthAt(s, pos), pulse ? p.One.Pulse : p.One.Space)) {
            walk(s, s, pulse ? 2 : 1, bits, p.Zero.Pulse, p.Zero.Space, pulse ? 0 : 1, p.Code);
            break;
        }
    }
    // 19-bit frames are kept as 27-bit codes.
    if (bits == 19) {
        for (int i = 0; i < 8; ++i) shiftBuffer(p.Code, 0);
        p.Bits = 27;
    }
}

void decodeSerial(AnalysisState& s, TProtocol& p) {
    std::fill(p.Code.begin() + 1, p.Code.end(), 0);
    int count = 0;
    const int shortSpace = getSortedBitLength(s.SpaceLengths, 0);
    const int shortPulse = getSortedBitLength(s.PulseLengths, 0);
    const int unit = shortSpace + shortPulse;
    // A space of n bit times is n - 1 zero bits after the one bit before it.
    // Without a bit time (empty tables) no zero bits can be counted.
    AnalysisRecorder* r = s.Recorder;
    const auto zeros = [&](int pos, int v, DurationRole role) {
        if (unit <= 0) return;
        int n = 0;
        while (v > unit) {
            shiftBuffer(p.Code, 0);
            ++count;
            ++n;
            v -= unit;
        }
        if (r) r->run(pos, false, n, role);
    };
    int i = 0;
    if (!s.HeaderSpaceLengths.empty()) {
        p.Header.Pulse = lengthAt(s, 0);
        p.Header.Space = lengthAt(s, 1);
        recordHeader(s, 1);
        zeros(1, lengthAt(s, 1) - s.HeaderSpaceLengths.front().Laenge, DurationRole::Header);
        i = 2;
    }
    const int n = storedLength(s);
    for (; i < n; i += 2) {
        shiftBuffer(p.Code, 1);
        ++count;
        if (r) r->bits(i, 1, 1);
        if (i + 1 == n) break;
        zeros(i + 1, lengthAt(s, i + 1), DurationRole::BitCell);
    }
    p.Bits = toByte(count);
    p.Zero.Space = toByte(shortSpace);
    p.Zero.Pulse = toByte(shortPulse);
    p.Modulation = SERIAL;
}

void decodeIMON(AnalysisState& s, TProtocol& p) {
    constexpr int kBitTime = 20, kMaxBits = 32;
    std::fill(p.Code.begin() + 1, p.Code.end(), 0);
    int count = 0;
    const int n = storedLength(s);
    AnalysisRecorder* r = s.Recorder;
    for (int i = 0; i < n && count < kMaxBits; i += 2) {
        int ones = 0, zeros = 0;
        for (int v = lengthAt(s, i); v > 0 && count < kMaxBits; v -= kBitTime) {
            shiftBuffer(p.Code, 1);
            ++count;
            ++ones;
        }
        if (r) r->run(i, true, ones);
        if (i + 1 == n) break;
        for (int v = lengthAt(s, i + 1); v >= kBitTime && count < kMaxBits; v -= kBitTime) {
            shiftBuffer(p.Code, 0);
            ++count;
            ++zeros;
        }
        if (r) r->run(i + 1, false, zeros);
    }
    p.Bits = toByte(count);
    p.CodeCount = 2;
    const int p0 = getSortedBitLength(s.PulseLengths, 0);
    const int s0 = getSortedBitLength(s.SpaceLengths, 0);
    // A space shorter than the pulse would give a negative length; 0 says "not used".
    p.Zero.Space = toByte((p0 + s0) / 2 - p0);
    p.Zero.Pulse = toByte(p0);
    p.Modulation = IMON;
}

}  // namespace rivo::analysis
