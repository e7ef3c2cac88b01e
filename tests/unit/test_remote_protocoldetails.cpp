// The details editor's units, checks and what "Speichern" stores.
#include <gtest/gtest.h>

#include "remote/ProtocolDetails.h"

using namespace rivo::remote;
using rivo::analysis::TProtocol;

// One tick is about 42.3 µs. ticksToMicros truncates, while microsToTicks rounds to the nearest
// tick, so 430 and 423 µs both give 10 ticks and 465 µs (10.99) gives 11.
TEST(DetailsUnits, TicksAndMicros) {
    EXPECT_EQ(ticksToMicros(10), 423);
    EXPECT_EQ(ticksToMicros(3), 126);  // 126.9 truncated
    EXPECT_EQ(microsToTicks(430), 10);
    EXPECT_EQ(microsToTicks(423), 10);
    EXPECT_EQ(microsToTicks(465), 11);
    EXPECT_EQ(microsToTicks(508), 12);
    EXPECT_EQ(microsToTicks(0), 0);
    // Every shown value comes back as the same tick count.
    for (int t = 0; t <= 236; ++t) EXPECT_EQ(microsToTicks(ticksToMicros(t)), t) << t;
}

TEST(DetailsUnits, PauseRoundsToTensAndBack) {
    EXPECT_EQ(pauseToMillis(36), 200);
    EXPECT_EQ(millisToPause(200), 36);
    EXPECT_EQ(pauseToMillis(1), 10);  // 5 ms → 10
    EXPECT_EQ(millisToPause(11), 2);  // exactly 2 steps
    EXPECT_EQ(millisToPause(1000), 182);
}

TEST(DetailsUnits, RoundsToTheNearestTick) {
    // Whole µs never fall on a half tick; the values just around one do.
    EXPECT_EQ(microsToTicks(63), 1);  // 1.489
    EXPECT_EQ(microsToTicks(64), 2);  // 1.513
}

// storedNumber reads an unsigned decimal. An empty field counts as 0, while a sign or any
// non-digit yields nullopt.
TEST(DetailsUnits, StoredNumberPrefixesZero) {
    EXPECT_EQ(storedNumber(""), 0);
    EXPECT_EQ(storedNumber("42"), 42);
    EXPECT_EQ(storedNumber("-5"), std::nullopt);
    EXPECT_EQ(storedNumber("1a"), std::nullopt);
}

// checkField returns the German message of the violated range, or nullopt. Bounds are inclusive: 6
// and 48 bits, 10,000 µs for pulse and space, and 30 and 1000 ms for the key pause. An empty Bits
// field fails, while an empty Separator passes.
TEST(DetailsChecks, RangesAndMessages) {
    struct Case {
        DetailsField f;
        const char* text;
        const char* message;  // nullptr = accepted
    } cases[] = {
        {DetailsField::Bits, "5", "Die Anzahl der Bits muss zwischen 6 und 48 liegen."},
        {DetailsField::Bits, "6", nullptr},
        {DetailsField::Bits, "48", nullptr},
        {DetailsField::Bits, "49", "Die Anzahl der Bits muss zwischen 6 und 48 liegen."},
        {DetailsField::Bits, "", "Die Anzahl der Bits muss zwischen 6 und 48 liegen."},
        {DetailsField::Separator, "10001", "Der Wert für das Separator-Bit muss zwischen 0 und 10.000 liegen."},
        {DetailsField::Separator, "", nullptr},
        {DetailsField::ToggleBit, "49", "Das Togglebit muss zwischen 0 und 48 liegen."},
        {DetailsField::Eps, "501", "Der Wert für die Fehlertoleranz muss zwischen 0 und 500 liegen."},
        {DetailsField::Pulse, "10000", nullptr},
        {DetailsField::Pulse, "10001", "Die Länge des Pulse muss zwischen 0 und 10.000 liegen."},
        {DetailsField::Space, "10001", "Die Länge der Pause muss zwischen 0 und 10.000 liegen."},
        {DetailsField::Rc6Mode, "8", "Der Wert für den RC6-Modus muss zwischen 0 und 7 liegen."},
        {DetailsField::KeyPause, "29", "Die Tastenpause muss zwischen 30 und 1000 ms liegen."},
        {DetailsField::KeyPause, "30", nullptr},
        {DetailsField::KeyPause, "1001", "Die Tastenpause muss zwischen 30 und 1000 ms liegen."},
    };
    for (const auto& c : cases) {
        auto got = checkField(c.f, c.text);
        if (c.message) {
            EXPECT_EQ(got, std::string(c.message)) << c.text;
        }
        else EXPECT_EQ(got, std::nullopt) << c.text;
    }
}

// codeCountKey vets single keystrokes for the one-digit code count. '0' is refused with the range
// message, '9' is refused, and a non-digit is refused without a message. Backspace passes, and a
// second digit passes only when it replaces the selection.
TEST(DetailsChecks, CodeCountKeys) {
    EXPECT_EQ(codeCountKey('0', "", false).message, std::string(kCodeCountRange));
    EXPECT_FALSE(codeCountKey('9', "", false).accept);
    EXPECT_TRUE(codeCountKey('3', "", false).accept);
    EXPECT_FALSE(codeCountKey('3', "4", false).accept);  // one digit only
    EXPECT_TRUE(codeCountKey('3', "4", true).accept);    // replacing the selection
    EXPECT_FALSE(codeCountKey('x', "", false).accept);
    EXPECT_EQ(codeCountKey('x', "", false).message, std::nullopt);
    EXPECT_TRUE(codeCountKey('\b', "4", false).accept);
    // validateCodeCount checks the whole text. An empty text asks for refocus with the range
    // message, and a number above the limit is replaced by "8" with kCodeCountTooBig.
    auto empty = validateCodeCount("");
    EXPECT_TRUE(empty.refocus);
    EXPECT_EQ(empty.message, std::string(kCodeCountRange));
    auto big = validateCodeCount("12");
    EXPECT_EQ(big.text, "8");
    EXPECT_EQ(big.message, std::string(kCodeCountTooBig));
    EXPECT_EQ(validateCodeCount("5").message, std::nullopt);
    EXPECT_TRUE(bitFieldEnabled(2, 3));
    EXPECT_FALSE(bitFieldEnabled(3, 3));
    EXPECT_TRUE(bitFieldEnabled(1, 0));
}

// maskText writes the six bytes from the last to the first as dot-separated uppercase hex, so byte
// 0 (0x01) ends the text.
TEST(DetailsMask, TextAndDecoding) {
    rivo::analysis::T6ByteArray m{0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(maskText(m), "FF.FF.00.00.00.01");
    rivo::analysis::T6ByteArray d{};
    ASSERT_TRUE(decodeMask("FF.FF.00.00.00.01", d));
    EXPECT_EQ(d, m);
    // Groups are hex, case-insensitive, and a blank is read as 0: "f " becomes 0xF0 and "1 "
    // becomes 0x10. decodeMask maps the groups back in reverse order.
    ASSERT_TRUE(decodeMask("ff.f .00.00.00.1 ", d));  // blanks count as 0
    EXPECT_EQ(d, (rivo::analysis::T6ByteArray{0x10, 0, 0, 0, 0xF0, 0xFF}));
    // Five or seven groups, or a non-hex digit, make decodeMask return false without touching its
    // output, which the comparison with before checks.
    auto before = d;
    EXPECT_FALSE(decodeMask("FF.FF.00.00.00", d));
    EXPECT_FALSE(decodeMask("FF.FF.00.00.00.01.02", d));
    EXPECT_FALSE(decodeMask("FF.FF.00.00.00.G1", d));
    EXPECT_EQ(d, before);
}

namespace {
// Builds a protocol of the given modulation with fixed values that the details checks accept; each
// test changes single fields from there.
TProtocol proto(int modulation) {
    TProtocol p;
    p.Modulation = static_cast<std::uint8_t>(modulation);
    p.Bits = 32;
    p.CodeCount = 2;
    p.Header.Pulse = 10;
    p.Pause = 36;
    p.Zero = {10, 10};
    p.One = {10, 30};
    p.Two = {5, 5};
    p.Mode = 0;
    return p;
}
}  // namespace

// Saving exactly the texts that detailsTexts produced must succeed and leave the protocol equal,
// for each listed modulation.
TEST(DetailsStore, UnchangedTextsKeepTheProtocol) {
    for (int m : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11}) {
        TProtocol p = proto(m);
        // For modulation 7, Zero.Space becomes 2 ticks, the smallest gap between pulse and total
        // that SerialTotalMustExceedPulseByTwoTicks sees accepted.
        if (m == 7) p.Zero = {10, 2};
        const TProtocol before = p;
        EXPECT_EQ(storeDetails(p, detailsTexts(p)), std::nullopt) << m;
        EXPECT_EQ(p, before) << m;
    }
}

// What the device holds and the user did not touch goes back as it came,
// even outside the input ranges (a fresh device below firmware 2.1 holds a
// pause of 0; long headers and separators exceed 10,000 µs) and even where
// the shown value does not convert back to the same step.
TEST(DetailsStore, UntouchedValuesGoBackAsTheyCame) {
    struct Case {
        const char* what;
        int modulation;
        // Each case puts one device value where the page's conversions or ranges could not
        // reproduce it, then saves after editing an unrelated field.
        void (*set)(TProtocol&);
    } cases[] = {
        {"pause 0 (fresh, firmware below 2.1)", 1, [](TProtocol& p) { p.Pause = 0; }},
        {"pause 37 steps, shown as 200 ms", 1, [](TProtocol& p) { p.Pause = 37; }},
        {"header pulse 255 ticks", 2, [](TProtocol& p) { p.Header.Pulse = 255; }},
        {"header space 250 ticks", 3, [](TProtocol& p) { p.Header.Space = 250; }},
        {"separator 240 ticks", 5, [](TProtocol& p) { p.Separator = 240; }},
        {"tolerance 20 ticks", 6, [](TProtocol& p) { p.EPS = 20; }},
        {"bits 60", 4, [](TProtocol& p) { p.Bits = 60; }},
        {"PDM space 250 ticks", 1, [](TProtocol& p) { p.Three.Space = 250; }},
        {"RAW pause 0", 10, [](TProtocol& p) { p.Pause = 0; }},
    };
    for (const auto& c : cases) {
        TProtocol p = proto(c.modulation);
        c.set(p);
        TProtocol expected = p;
        auto t = detailsTexts(p);
        // One field the user did change, so that there is something to save.
        if (c.modulation == 10) {
            t.rawTolerance = 4;
            expected.EPS = 4;
        } else if (c.modulation == 4) {
            t.toggleBit = "7";
            expected.ToggleBit = 7;
        } else {
            t.bits = "20";
            expected.Bits = 20;
        }
        EXPECT_EQ(storeDetails(p, t), std::nullopt) << c.what;
        EXPECT_EQ(p, expected) << c.what;
    }
}

TEST(DetailsStore, ConvertsUserUnits) {
    TProtocol p = proto(1);
    auto t = detailsTexts(p);
    EXPECT_EQ(t.headPulse, "423");
    EXPECT_EQ(t.delay, "200");
    t.headPulse = "430";
    t.delay = "30";
    // 1269 µs / 42.3 = 30 ticks, which lands in One.Space, so index 1 of pdmSpace belongs to One.
    t.pdmSpace[1] = "1269";
    t.mask = "FF.FF.00.00.00.01";
    ASSERT_EQ(storeDetails(p, t), std::nullopt);
    EXPECT_EQ(p.Header.Pulse, 10);
    EXPECT_EQ(p.Pause, 5);  // 30 / 5.5 = 5.45
    EXPECT_EQ(p.One.Space, 30);
    EXPECT_EQ(p.One.Pulse, 10);  // pulses other than Zero's untouched on the PDM page
    EXPECT_EQ(p.Mask, (rivo::analysis::T6ByteArray{1, 0, 0, 0, 0xFF, 0xFF}));
}

// The range checks fail before anything is stored, so even the valid bits value 40 is not kept
// once headPulse fails.
TEST(DetailsStore, OutOfRangeStoresNothing) {
    TProtocol p = proto(2);
    const TProtocol before = p;
    auto t = detailsTexts(p);
    t.headPulse = "20000";  // would not fit a tick byte
    t.bits = "40";
    EXPECT_EQ(storeDetails(p, t), std::string("Die Länge des Pulse muss zwischen 0 und 10.000 liegen."));
    EXPECT_EQ(p, before);
}

// 423 µs is 10 ticks. A total of 465 µs (11 ticks) fails, and 300 µs (7 ticks, below the pulse)
// fails. 508 µs (12 ticks) passes and stores Zero.Space as 12 − 10 = 2.
TEST(DetailsStore, SerialTotalMustExceedPulseByTwoTicks) {
    struct Case {
        const char* total;
        bool ok;
    } cases[] = {{"465", false}, {"508", true}, {"300", false}};
    for (const auto& c : cases) {
        TProtocol p = proto(7);
        auto t = detailsTexts(p);
        t.serialPulse = "423";
        t.serialBitLength = c.total;
        t.bits = "20";
        auto r = storeDetails(p, t);
        EXPECT_EQ(r.has_value(), !c.ok) << c.total;
        EXPECT_EQ(p.Bits, 20) << "fields before the length check stay stored";
        if (c.ok) {
            EXPECT_EQ(p.Zero.Space, 2);
        }
        else EXPECT_EQ(*r, std::string(kSerialTooShort));
    }
}

// On the RAW page, tolerance, ignore bits and the NRC17 box go into EPS, Mode and NRC17, while
// Bits keeps its value.
TEST(DetailsStore, RawPageStoresToleranceAsEntered) {
    TProtocol p = proto(10);
    auto t = detailsTexts(p);
    t.rawTolerance = 7;
    t.rawIgnoreBits = 3;
    t.rawNrc17 = true;
    ASSERT_EQ(storeDetails(p, t), std::nullopt);
    EXPECT_EQ(p.EPS, 7);
    EXPECT_EQ(p.Mode, 3);
    EXPECT_EQ(p.NRC17, 1);
    EXPECT_EQ(p.Bits, 32);
}

// Mode 255 shows as an empty, disabled field. Saving the empty text keeps 255, and a digit
// replaces it.
TEST(DetailsStore, Rc6ModeEmptyMeans255) {
    TProtocol p = proto(6);
    p.Mode = 255;
    auto t = detailsTexts(p);
    EXPECT_FALSE(t.rcModeEnabled);
    EXPECT_EQ(t.rcMode, "");
    ASSERT_EQ(storeDetails(p, t), std::nullopt);
    EXPECT_EQ(p.Mode, 255);
    t.rcMode = "6";
    ASSERT_EQ(storeDetails(p, t), std::nullopt);
    EXPECT_EQ(p.Mode, 6);
}

// An NRC17 value of 2 shows the sonavis caption with the box checked. Saving it checked keeps the
// 2, and saving it unchecked stores 0.
TEST(DetailsStore, Nrc17CaptionDecides) {
    TProtocol p = proto(4);
    p.NRC17 = 2;
    auto t = detailsTexts(p);
    EXPECT_TRUE(t.sonavis);
    EXPECT_TRUE(t.nrc17Checked);
    ASSERT_EQ(storeDetails(p, t), std::nullopt);
    EXPECT_EQ(p.NRC17, 2);
    t.nrc17Checked = false;
    ASSERT_EQ(storeDetails(p, t), std::nullopt);
    EXPECT_EQ(p.NRC17, 0);
}

// stepWithin adds the step and clamps the result to 0..max, so stepping past either end, or inside
// a zero range, returns the bound.
TEST(DetailsUpDown, StaysWithinRange) {
    EXPECT_EQ(stepWithin(10, 1, kRawToleranceMax), 10);
    EXPECT_EQ(stepWithin(0, -1, kRawToleranceMax), 0);
    EXPECT_EQ(stepWithin(4, 1, 26), 5);
    EXPECT_EQ(stepWithin(0, 1, 0), 0);
}
