/*
 * Feeds hand-built or synthesized tick lengths into an AnalysisState through loadLengths and runs
 * one modulation's decoder on them, checking the TProtocol it fills: bit count, header and symbol
 * lengths, code count and the six-byte code. The helpers build the expected codes from bit lists.
 * lsbFirst lists a value's bits in sending order, receivedOrder packs them with the first bit most
 * significant, and codeValue reads the code array with byte 5 highest, so expected and decoded
 * codes compare as plain integers. Several tests also check that decoding leaves the capture
 * tables unchanged, so a second decode gives the same result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DetectFixtures.h"
#include "Synth.h"
#include "analysis/Capture.h"
#include "analysis/Decoders.h"
#include "analysis/ProtocolList.h"

using namespace rivo::analysis;
using rivo::test::lengths;
using rivo::test::loadLengths;
using rivo::test::pulseDistanceTicks;
using rivo::test::rc6Ticks;
using rivo::sim::exactFrame;
using Ticks = std::vector<int>;

namespace {

// Lists the low `count` bits of value, bit 0 first, the order a least-significant-first protocol
// sends them; lsbFirst(0b110, 3) gives 0, 1, 1.
std::vector<int> lsbFirst(std::uint64_t value, int count) {
    std::vector<int> bits;
    for (int i = 0; i < count; ++i) bits.push_back(static_cast<int>((value >> i) & 1));
    return bits;
}

// Bi-phase bits (first bit most significant) with halves of `half` ticks, 1 = pulse then space.
Ticks biphaseTicks(const std::vector<int>& bits, int half);

// Collects every line a decoder writes to its log, so a test can count the lines and compare their
// text; the RC5 test expects exactly one.
struct RecordingLog : AnalysisLog {
    std::vector<std::string> lines;
    void line(const std::string& text) override { lines.push_back(text); }
};

// Reads the six code bytes as one integer with byte 5 most significant and byte 0 least, so the
// code {0x8C, 0x02} reads as 0x028C.
std::uint64_t codeValue(const T6ByteArray& c) {
    std::uint64_t v = 0;
    for (int i = 5; i >= 0; --i) v = v << 8 | c[static_cast<std::size_t>(i)];
    return v;
}

// The code a decoder builds from bits in the order received: first bit most significant.
std::uint64_t receivedOrder(const std::vector<int>& bits) {
    // Each bit shifts the value left by one; the mask keeps the 48 bits a six-byte code can hold,
    // so bits past 48 drop off the top.
    std::uint64_t v = 0;
    for (int b : bits) v = (v << 1 | static_cast<std::uint64_t>(b)) & 0xFFFFFFFFFFFFull;
    return v;
}

Ticks biphaseTicks(const std::vector<int>& bits, int half) {
    // Converts the bit list to its received-order value and has the shared fixture build the
    // lengths; the bit count is passed separately, so leading zero bits are not lost.
    return lengths(rivo::test::biphaseTicks(receivedOrder(bits), static_cast<int>(bits.size()), half, true));
}

// Separator clusters are removed by modulation detection before decoding.
void dropSeparatorClusters(AnalysisState& s) {
    // Drops each space entry that has a single member longer than 50 ticks, a lone separator such
    // as Samsung36's 119, so decodePDM sees only the data spaces.
    std::erase_if(s.SpaceLengths, [](const TDecode& e) { return e.Buffer.size() == 1 && e.Laenge > 50; });
}

}  // namespace

TEST(DecodePDM, NecWithHeaderAndStopPulse) {
    AnalysisState s;
    // Address 0x7E, command 0xB3 with their inverses.
    const auto bits = lsbFirst(0x4CB3817Eu, 32);
    const Ticks t = lengths(exactFrame({"NEC", 0x7E, 0xB3}));
    ASSERT_EQ(t.size(), 67u);
    loadLengths(s, t);
    s.IR_Buffer[67] = 40;  // stale length of an earlier capture behind the frame
    TProtocol p;
    decodePDM(s, p);
    EXPECT_EQ(p.Modulation, PDM);
    EXPECT_EQ(p.Bits, 32);
    EXPECT_EQ(p.Header, (TBit{213, 106}));
    EXPECT_EQ(p.Zero, (TBit{13, 13}));
    EXPECT_EQ(p.One, (TBit{0, 40}));
    EXPECT_EQ(p.CodeCount, 2);
    EXPECT_EQ(codeValue(p.Code), receivedOrder(bits));
}

TEST(DecodePDM, WithoutHeaderOneSymbolMore) {
    AnalysisState s;
    const auto bits = lsbFirst(0xA5C3, 16);
    loadLengths(s, pulseDistanceTicks(0, 0, 12, 12, 37, 0xA5C3, 16));
    ASSERT_TRUE(s.HeaderPulseLengths.empty());
    TProtocol p;
    decodePDM(s, p);
    EXPECT_EQ(p.Bits, 16);  // 33 div 2 - 1, plus the header-less first symbol
    EXPECT_EQ(p.Header, TBit{});
    EXPECT_EQ(codeValue(p.Code), receivedOrder(bits));  // position 33 is 0: no bit
}

TEST(DecodePDM, SeparatorInTheMiddleAddsNoBit) {
    AnalysisState s;
    // Samsung 36 bit: 16 address bits, a separator of 119 ticks, then the
    // extension nibble 0xB, command 0xCD and its inverse 0x32.
    const auto first = lsbFirst(0x1234, 16), second = lsbFirst(0xB | 0xCD << 4 | 0x32 << 12, 20);
    const Ticks t = lengths(exactFrame({"Samsung36", 0x1234, 0xBCD}));
    // Index 35 comes after the two header lengths, 16 mark/space pairs and one more mark: the
    // separator space between address and extension.
    ASSERT_EQ(t[35], 119);
    loadLengths(s, t);
    dropSeparatorClusters(s);
    TProtocol p;
    // Gives the decoder the separator's length, so it skips that space instead of reading it as a
    // symbol.
    p.Separator = 119;
    decodePDM(s, p);
    std::vector<int> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(p.Bits, 36);
    EXPECT_EQ(codeValue(p.Code), receivedOrder(all));
}

TEST(DecodePDM, FourSpaceClassesGiveTwoBitsPerSymbol) {
    AnalysisState s;
    const int spaces[4] = {7, 14, 21, 28};
    const std::vector<int> symbols{0, 3, 1, 2, 2, 0, 3, 1};
    Ticks t{10, 30};
    for (int e : symbols) {
        t.push_back(4);
        t.push_back(spaces[e]);
    }
    t.push_back(4);
    loadLengths(s, t);
    TProtocol p;
    // Bits counts the eight symbols, while the code holds two bits per symbol with the first
    // symbol most significant: 0, 3, 1, 2 give 00 11 01 10.
    decodePDM(s, p);
    EXPECT_EQ(p.CodeCount, 4);
    EXPECT_EQ(p.Bits, 8);
    EXPECT_EQ((TBit{4, 7}), p.Zero);
    EXPECT_EQ(p.Three.Space, 28);
    std::uint64_t expected = 0;
    for (int e : symbols) expected = expected << 2 | static_cast<std::uint64_t>(e);
    EXPECT_EQ(codeValue(p.Code), expected);
}

TEST(DecodePWM, SonyTwelveBits) {
    AnalysisState s;
    loadLengths(s, lengths(exactFrame({"SIRC", 1, 21})));
    TProtocol p;
    decodePWM(s, p);
    EXPECT_EQ(p.Modulation, PWM);
    EXPECT_EQ(p.Bits, 12);
    EXPECT_EQ(p.Header, (TBit{57, 14}));
    EXPECT_EQ(p.Zero, (TBit{14, 14}));
    EXPECT_EQ(p.One.Pulse, 28);
    EXPECT_EQ(codeValue(p.Code), receivedOrder(lsbFirst(21 | 1 << 7, 12)));
}

TEST(DecodePWM, ShortStopPulseIsAFinalZero) {
    AnalysisState s;
    // A Sony frame edited: a short pulse after the last space stands for one bit more.
    Ticks t = lengths(exactFrame({"SIRC", 3, 0x55}));
    t.push_back(14);
    t.push_back(14);
    loadLengths(s, t);
    TProtocol p;
    decodePWM(s, p);
    EXPECT_EQ(p.Bits, 13);
    // The appended space and pulse of 14 ticks add a single 0 bit at the end, so the expected code
    // is the 12-bit value shifted left by one.
    EXPECT_EQ(codeValue(p.Code), receivedOrder(lsbFirst(0x55 | 3 << 7, 12)) << 1);
}

TEST(DecodePWDM, PulseThenSpaceBitPerSymbol) {
    AnalysisState s;
    // (pulse, space) pairs: 10/30, 20/10, 20/30, 10/10, stop pulse 10.
    loadLengths(s, {80, 40, 10, 30, 20, 10, 20, 30, 10, 10, 10});
    TProtocol p;
    p.One.Space = 30;  // from the merged frames
    decodePWDM(s, p);
    EXPECT_EQ(p.Modulation, PWDM);
    EXPECT_EQ(p.Bits, 4);
    EXPECT_EQ(p.CodeCount, 2);
    EXPECT_EQ(p.Zero, (TBit{10, 30}));  // Zero.Space: the first space entry in arrival order
    // Each symbol gives two bits, the pulse's bit first, then the space's, with long = 1: 10/30 is
    // 01, 20/10 is 10, 20/30 is 11 and 10/10 is 00.
    EXPECT_EQ(codeValue(p.Code), 0b01'10'11'00u);
}

TEST(DecodeITV, LongPulseGrowsByTwoAndSpace49IsSymbolSix) {
    AnalysisState s;
    const Ticks t{25, 19, 10, 4, 10, 12, 17, 19, 10, 27, 10};
    loadLengths(s, t);
    const CaptureTables before = s;
    TProtocol p;
    decodeITV(s, p);
    EXPECT_EQ(p.Modulation, ITV);
    EXPECT_EQ(p.CodeCount, 7);
    EXPECT_EQ(p.Bits, 5);  // 13 lengths after the expansion
    // Spaces 4, 12, 49, 19, 27 -> symbols 0, 1, 6, 2, 3.
    EXPECT_EQ(codeValue(p.Code), 0b000'001'110'010'011u);
    // The session's capture stays as received, so it can be decoded again.
    EXPECT_EQ(s.IR_BufferLength, before.IR_BufferLength);
    EXPECT_EQ(s.IR_Buffer, before.IR_Buffer);
    EXPECT_EQ(s.SpaceLengths, before.SpaceLengths);
    // A second decode from the same state must equal the first, which holds only because the first
    // decode left s unchanged.
    TProtocol again;
    decodeITV(s, again);
    EXPECT_EQ(again, p);
}

TEST(DecodeITV, ExpansionNeverGrowsBeyondStoredLengths) {
    AnalysisState s;
    Ticks t{25, 19};
    // The header plus 62 pulse/space pairs of 17 and 12 ticks fill 126 stored lengths.
    while (t.size() < 126) {
        t.push_back(17);
        t.push_back(12);
    }
    loadLengths(s, t);
    TProtocol p;
    decodeITV(s, p);
    EXPECT_EQ(p.Bits, 128 / 2 - 1);  // one expansion fits, the next would pass 128
}

TEST(DecodeRAW, EqualSpacesDropAndPulsesBecomeSymbols) {
    AnalysisState s;
    loadLengths(s, {100, 50, 10, 10, 30, 10, 10, 10, 30});
    const CaptureTables before = s;
    // Prefilled, so the test sees that decodeRAW writes the whole image and not only the bytes its
    // symbols touch.
    s.RawFrames[5].fill(0xEE);
    TProtocol p;
    decodeRAW(s, p);
    EXPECT_EQ(p.Modulation, RAW);
    EXPECT_EQ(p.Header, (TBit{100, 50}));
    // All the data spaces are 10 ticks and drop out; the pulses 10, 30, 10, 30 become the symbols
    // 0, 1, 0, 1, three bits each.
    EXPECT_EQ(p.Bits, 4);
    EXPECT_EQ(p.Zero, (TBit{1, 0}));
    T32ByteArray expected{};
    expected[0] = 0b0100'0001;  // symbols 0 1 0 1 as 000 001 000 001
    EXPECT_EQ(s.RawFrames[5], expected);
    EXPECT_EQ(s.IR_Buffer, before.IR_Buffer);
    EXPECT_EQ(s.IR_BufferLength, before.IR_BufferLength);
    EXPECT_EQ(s.PulseLengths, before.PulseLengths);
}

TEST(DecodeRAW, OnlyFirst85SymbolsEnterTheImage) {
    AnalysisState s;
    Ticks t{100, 50};
    for (int i = 0; i < 100; ++i) t.push_back(i < 85 ? 10 : 30);  // symbols 85..99 differ
    loadLengths(s, t);
    TProtocol p;
    decodeRAW(s, p);
    EXPECT_EQ(p.Bits, 100);
    EXPECT_EQ(p.Zero, (TBit{1, 1}));
    // The first 85 lengths are all symbol 0 and only they enter the image (85 x 3 = 255 bits), so
    // it stays all zero though Bits counts all 100.
    EXPECT_EQ(s.RawFrames[5], T32ByteArray{});
}

TEST(DecodeRAW, ImageOfEightyFiveSymbolsFills255Bits) {
    AnalysisState s;
    Ticks t;
    // Lengths run 10, 10, 30, 30 over and over with no header, giving two symbol values.
    for (int i = 0; i < 128; ++i) t.push_back(i % 4 < 2 ? 10 : 30);
    loadLengths(s, t);
    ASSERT_TRUE(s.HeaderPulseLengths.empty());
    TProtocol p;
    decodeRAW(s, p);
    EXPECT_EQ(p.Bits, 128);
    // Symbol 0 is the first length (10 -> 000) and sits at bits 254..252;
    // bit 255 stays clear.
    EXPECT_EQ(s.RawFrames[5][31] & 0xF0, 0);
    EXPECT_NE(s.RawFrames[5], T32ByteArray{});
}

TEST(BiPhaseWalk, AllShortKeepsFirstBit) {
    AnalysisState s;
    loadLengths(s, Ticks(20, 10));
    T6ByteArray code{9, 9, 9, 9, 9, 9};
    // Every length is one half-bit of 10 ticks, so each bit repeats the first: a first bit of 1
    // fills byte 0 with ones, a first bit of 0 clears the code, and the prefilled 9s show that all
    // six bytes are rewritten.
    decodeBiPhase1(s, 0, 8, 10, 10, 1, code);
    EXPECT_EQ(code, (T6ByteArray{0xFF, 0, 0, 0, 0, 0}));
    decodeBiPhase1(s, 0, 8, 10, 10, 0, code);
    EXPECT_EQ(code, T6ByteArray{});
}

TEST(DecodeRC5, RepacksIntoExtendedCode) {
    struct Case {
        int field, toggle, address, command;
        T6ByteArray code;
    };
    // The toggle bit stays in the code at bit 12.
    for (const Case& c : {Case{1, 0, 5, 12, {0x8C, 0x02}}, Case{0, 0, 5, 12, {0xCC, 0x02}},
                          Case{1, 1, 5, 12, {0x8C, 0x12}}, Case{1, 0, 31, 63, {0xBF, 0x0F}},
                          Case{0, 1, 0, 0, {0x40, 0x10}}}) {
        SCOPED_TRACE(testing::Message() << c.field << c.toggle << " " << c.address << " " << c.command);
        AnalysisState s;
        RecordingLog log;
        s.Log = &log;
        // The field bit is the inverted seventh command bit.
        loadLengths(s, lengths(exactFrame({"RC5", static_cast<std::uint32_t>(c.address),
                                           static_cast<std::uint32_t>(c.command | (c.field ? 0 : 0x40)), c.toggle != 0})));
        TProtocol p;
        decodeRC5(s, p);
        EXPECT_EQ(p.Modulation, RC5);
        EXPECT_EQ(p.Bits, 14);
        // From the rows: the command sits in bits 0..5, bit 6 is set when field is 0, the address
        // fills bits 7..11 and the toggle is bit 12; address 5, command 12, field 1 gives 5<<7 |
        // 12 = 0x028C.
        EXPECT_EQ(p.Code, c.code);
        EXPECT_EQ(p.ToggleBit, 12);
        // The mask covers bits 0..6, the command and its seventh bit, and none of the address
        // bits.
        EXPECT_EQ(p.Mask[0], 0x7F);
        EXPECT_EQ(p.Mask[1], 0x00);
        ASSERT_EQ(log.lines.size(), 1u);
        char expected[64];
        std::snprintf(expected, sizeof expected, "Code wurde dekodiert: 00.00.00.00.%02x.%02x", c.code[1], c.code[0]);
        EXPECT_EQ(log.lines[0], expected);
    }
}

TEST(DecodeRC6, ModeAndDataLength) {
    struct Case {
        int mode, trailer;
        std::uint64_t data;
        int dataBits;
    };
    for (const Case& c : {Case{0, 0, 0x0C35, 16}, Case{0, 1, 0xAAAA, 16}, Case{0, 0, 0x5555, 16},
                          Case{6, 0, 0x800F040Cull, 32}, Case{6, 1, 0x800F840Cull, 32},
                          Case{7, 0, 0x12345678ull, 32}, Case{5, 1, 0xAAAA5555ull, 32}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " data " << std::hex << c.data);
        AnalysisState s;
        const Ticks t = rc6Ticks(c.mode, c.trailer != 0, c.data, c.dataBits);
        // Only the 32-bit payloads take more than 40 lengths; the next test relies on a 40-length
        // capture being read as 16 data bits.
        EXPECT_EQ(t.size() > 40, c.dataBits == 32);
        loadLengths(s, t);
        TProtocol p;
        decodeRC6(s, p);
        EXPECT_EQ(p.Modulation, RC6);
        EXPECT_EQ(p.Mode, c.mode);
        EXPECT_EQ(p.Header, (TBit{63, 20}));
        EXPECT_EQ(p.preDataBits, 5);
        EXPECT_EQ(p.CodeCount, 2);
        EXPECT_EQ(codeValue(p.Code), c.data);
    }
}

TEST(DecodeRC6, ShortCaptureDecodesSixteenBitsOnly) {
    AnalysisState s;
    // A 32-bit payload cut to 40 lengths is read as 16 data bits.
    Ticks t = rc6Ticks(6, false, 0xF0F0F0F0ull, 32);
    // Cut to 40 lengths, the capture is read as 16 data bits, and 0xF0F0 is what the first 16 bits
    // of the payload hold.
    t.resize(40);
    loadLengths(s, t);
    TProtocol p;
    decodeRC6(s, p);
    EXPECT_EQ(codeValue(p.Code), 0xF0F0u);
}

TEST(DecodeSonavis, NineteenBitsStoredAsTwentySeven) {
    // Bi-phase with 5-tick halves, 1 = pulse then space.
    auto frame = [](const std::vector<int>& bits) { return biphaseTicks(bits, 5); };
    const std::vector<int> bits19{1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    AnalysisState s;
    loadLengths(s, frame(bits19));
    ASSERT_EQ(getBiphaseBitcount(s, kBiphaseSonavis), 19);
    TProtocol p;
    decodeSonavis(s, p);
    EXPECT_EQ(p.Modulation, BIPHASE);
    EXPECT_EQ(p.Bits, 27);
    EXPECT_EQ(p.CodeCount, 2);
    // The 19 received bits sit above eight zero bits, making 27; the 10-bit frame below keeps its
    // own count and is not shifted.
    EXPECT_EQ(codeValue(p.Code), receivedOrder(bits19) << 8);

    const std::vector<int> bits10{1, 1, 0, 1, 0, 0, 1, 0, 1, 1};
    loadLengths(s, frame(bits10));
    TProtocol q;
    decodeSonavis(s, q);
    EXPECT_EQ(q.Bits, 10);
    EXPECT_EQ(codeValue(q.Code), receivedOrder(bits10));
}

TEST(DecodeBiPhase, WithoutHeaderReadsWholeFrame) {
    // 1 = pulse then space, halves of 10 ticks; the capture starts mid-way
    // through the first bit, which is 1.
    const std::vector<int> bits{1, 1, 0, 1, 1, 0, 0, 1, 0};
    AnalysisState s;
    loadLengths(s, biphaseTicks(bits, 10));
    ASSERT_TRUE(s.HeaderPulseLengths.empty());
    TProtocol p;
    decodeBiPhase(s, p);
    EXPECT_EQ(p.Modulation, BIPHASE);
    EXPECT_EQ(p.Bits, 9);
    EXPECT_EQ(codeValue(p.Code), receivedOrder(bits));
    EXPECT_EQ(p.Zero, (TBit{10, 10}));
    EXPECT_EQ(p.One, (TBit{20, 20}));
}

TEST(DecodeBiPhase, HeaderSpaceShortenedWhenLongPulseComesFirst) {
    AnalysisState s;
    loadLengths(s, {50, 30, 10, 10, 20, 20, 10});
    TProtocol p;
    decodeBiPhase(s, p);
    EXPECT_EQ(p.Bits, 4);
    EXPECT_EQ(p.preDataBits, 1);
    EXPECT_EQ(p.Header, (TBit{50, 20}));  // 30 - short space 10
    EXPECT_EQ(codeValue(p.Code), 0b0010u);
}

TEST(DecodeSerial, SpacesAreWholeBitTimes) {
    AnalysisState s;
    // Bit time 20 (pulse 10 + space 10): spaces 10 and 20 add no zero, 30 one, 50 two.
    loadLengths(s, {10, 10, 10, 10, 10, 30, 10, 50, 10, 20, 10});
    ASSERT_TRUE(s.HeaderPulseLengths.empty());
    TProtocol p;
    // Every pulse gives a 1 and the spaces add the zeros listed above, so the lengths read 1, 1,
    // 1, 0, 1, 0, 0, 1, 1, the first bit most significant.
    decodeSerial(s, p);
    EXPECT_EQ(p.Modulation, SERIAL);
    EXPECT_EQ(p.Bits, 9);
    EXPECT_EQ(codeValue(p.Code), 0b1'1101'0011u);
    EXPECT_EQ(p.Zero, (TBit{10, 10}));
}

TEST(DecodeSerial, ZeroLengthsDoNotHang) {
    AnalysisState s;
    loadLengths(s, Ticks(10, 0));
    TProtocol p;
    decodeSerial(s, p);
    // Ten zero lengths hold five pulses; the decoder still finishes and counts five bits.
    EXPECT_EQ(p.Bits, 5);
}

TEST(DecodeIMON, TwentyTickBitsAndLimitOf32) {
    AnalysisState s;
    loadLengths(s, {45, 39, 20});
    TProtocol p;
    decodeIMON(s, p);
    EXPECT_EQ(p.Modulation, IMON);
    EXPECT_EQ(p.Bits, 5);  // 45 -> 111, 39 -> 0, 20 -> 1
    EXPECT_EQ(codeValue(p.Code), 0b11101u);
    EXPECT_EQ(p.CodeCount, 2);

    // Each 200-tick length spans ten bit times of 20 ticks, and decoding stops at 32 bits.
    loadLengths(s, Ticks(30, 200));
    TProtocol q;
    decodeIMON(s, q);
    EXPECT_EQ(q.Bits, 32);
    // 10 ones, 10 zeros, 10 ones, then the run stops after two more zeros.
    EXPECT_EQ(codeValue(q.Code), 0xFFC00FFCu);
}
