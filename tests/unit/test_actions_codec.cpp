// The key code text, the device entry codec, the memory budget and the
// table texts of the action windows.
#include <gtest/gtest.h>

#include <random>

#include "actions/ActionTable.h"
#include "actions/ActionTexts.h"
#include "actions/KeyCode.h"

using namespace rivo::actions;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Fills a six-byte code from the front and leaves the rest zero, so code({0x12, 0x34}) is 12 34 00
// 00 00 00. This lets the cases below spell out trailing zeros or leave them off.
T6ByteArray code(std::initializer_list<int> b) {
    T6ByteArray c{};
    std::size_t i = 0;
    for (int v : b) c[i++] = static_cast<std::uint8_t>(v);
    return c;
}

// Builds an output action (InOut 0), with the parameters set in the order channel, mode, exec,
// art, LED, delay on, delay off and code. Every call below follows this order.
TAction output(int channel, int modus, int exec, int art, int led, int on, int off, T6ByteArray c) {
    TAction a;
    a.InOut = 0;
    a.Channel = channel;
    a.Modus = modus;
    a.Exec = exec;
    a.Art = art;
    a.LED = static_cast<std::uint8_t>(led);
    a.DelayOn = on;
    a.DelayOff = off;
    a.Code = c;
    return a;
}

// Builds an input event (InOut 1) with mode, exec and art set to zero. Delays and LED keep
// whatever a default TAction holds.
TAction input(int channel, T6ByteArray c) {
    TAction a;
    a.InOut = 1;
    a.Channel = channel;
    a.Modus = a.Exec = a.Art = 0;
    a.Code = c;
    return a;
}

// Decodes one entry and returns the alternative the test expects. The two EXPECTs report a missing
// entry or a wrong kind in the test output.
template <class T>
T decoded(const Bytes& b) {
    auto e = decodeEntry(b.data(), b.size());
    EXPECT_TRUE(e.has_value());
    EXPECT_TRUE(std::holds_alternative<T>(*e));
    return std::get<T>(*e);
}

}  // namespace

TEST(ActionsKeyCode, CodeTextBothWays) {
    // codeText writes two upper-case hex digits per byte, index 0 first, so the printed text keeps
    // the array order.
    EXPECT_EQ(codeText(code({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F})), "0A1B2C3D4E5F");
    EXPECT_EQ(codeText(kAnyCode), "FFFFFFFFFFFF");
    EXPECT_EQ(codeText(kEmptyCode), "000000000000");
    // The pointer-and-length overload is not tied to six bytes: three bytes give six digits.
    const std::uint8_t three[] = {0xAB, 0x01, 0xF0};
    EXPECT_EQ(codeText(three, 3), "AB01F0");

    // Each case is a text, the "all codes" flag and the wanted result. std::nullopt means the text
    // is refused.
    struct Case {
        std::string text;
        bool all;
        std::optional<T6ByteArray> want;
    } cases[] = {
        {"0a1b2c3d4e5f", false, code({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F})},
        {"1A2B", false, code({0, 0, 0, 0, 0x1A, 0x2B})},  // padded in front
        {"ABC", false, code({0, 0, 0, 0, 0x0A, 0xBC})},
        {"", false, kEmptyCode},
        {"", true, kAnyCode},
        {"123", true, kAnyCode},  // the box is ignored when all codes are meant
        {"123456789ABC", false, code({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})},
        {"123456789ABCD", false, std::nullopt},
        {"12G4", false, std::nullopt},
        {"12 4", false, std::nullopt},
    };
    // Short texts are right-aligned with leading zeros: "ABC" becomes 0x0A 0xBC in the last two
    // bytes. More than twelve digits, a non-hex character or a space gives no code.
    for (const auto& c : cases) EXPECT_EQ(codeFromText(c.text, c.all), c.want) << c.text;
}

// The editor check accepts a partial entry: empty, or up to twelve hex digits. The full check
// wants exactly twelve. So "0" passes the editor check but not the full one, and thirteen digits
// fail both.
TEST(ActionsKeyCode, ValidationVariants) {
    struct Case {
        std::string text;
        bool editor, full;
    } cases[] = {
        {"", true, false},
        {"0", true, false},
        {"abcdefABCDEF", true, true},
        {"0123456789ab", true, true},
        {"0123456789abc", false, false},  // 13 characters
        {"12345678901G", false, false},
        {"ü", false, false},
        {"-1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Validate_FBCode(c.text), c.editor) << c.text;
        EXPECT_EQ(validateFullCodeText(c.text), c.full) << c.text;
    }
    // An all-zero text needs at least one digit. "0" counts, but the empty text does not.
    EXPECT_TRUE(isAllZeroCodeText("0"));
    EXPECT_TRUE(isAllZeroCodeText("000000000000"));
    EXPECT_FALSE(isAllZeroCodeText(""));
    EXPECT_FALSE(isAllZeroCodeText("000000000001"));
}

// Trailing zero bytes are dropped, but zeros inside the code are kept, as the 0x12 … 0x56 case
// shows with all six bytes stored.
TEST(ActionsCodec, CodeShortening) {
    struct Case {
        T6ByteArray c;
        Bytes stored;
    } cases[] = {
        {code({0x12, 0x34, 0, 0, 0, 0}), {0x12, 0x34}},
        {code({0x12, 0, 0, 0, 0, 0x56}), {0x12, 0, 0, 0, 0, 0x56}},
        {code({0, 0, 0, 0, 0, 0}), {0, 0}},
        {code({0x12, 0, 0, 0, 0, 0}), {0x12, 0}},  // never shorter than two
        {code({1, 2, 3, 0, 0, 0}), {1, 2, 3}},
        {kAnyCode, {0, 0}},  // the any-code value is written as two zero bytes
    };
    for (const auto& c : cases) {
        // storedCodeLength must agree with the size of storedCodeBytes for every case, including
        // the any-code value at two bytes.
        EXPECT_EQ(storedCodeBytes(c.c), c.stored) << codeText(c.c);
        EXPECT_EQ(storedCodeLength(c.c), static_cast<int>(c.stored.size()));
    }
}

// Each expected vector is mode byte, flag byte, any delay bytes, then the stored code bytes. A
// failure names the case by its label.
TEST(ActionsCodec, EncodeTable) {
    TOnOff sixByte{code({1, 2, 3, 4, 5, 6}), 3, 0x05};
    TOnOff any{kAnyCode, 1, 0x0A};
    struct Case {
        const char* what;
        Bytes got, want;
    } cases[] = {
        // n = 6 in bits 7-5, 7 in bits 2-0; on+off; LED bits 0 and 2 in flag bits 5 and 3.
        {"on/off six bytes", encodeEntry(sixByte), {0xC7, 0xE8, 1, 2, 3, 4, 5, 6}},
        {"on/off any code", encodeEntry(any), {0x47, 0x94, 0, 0}},
        // Pin 3, control mode, output, four code bytes: M = 0x54.
        {"output pin 3 control", encodeEntry(output(2, 1, 2, 2, 1, 0, 0, code({9, 8, 7, 6, 0, 0}))),
         {0x54, 0xCE, 9, 8, 7, 6}},
        {"output with delays", encodeEntry(output(7, 0, 1, 1, 2, 5, 130, code({0xAA, 0xBB}))),
         {0xE2, 0x75, 5, 130, 0xAA, 0xBB}},
        // A delay of "0 min" (128) is written with its flag and byte.
        {"zero minutes", encodeEntry(output(0, 0, 0, 0, 0, 128, 0, code({1, 2, 3, 4, 5, 6}))),
         {0x06, 0xA8, 0x80, 1, 2, 3, 4, 5, 6}},
        {"input event", encodeEntry(input(4, code({0x11, 0x22, 0x33}))), {0x8B, 0x11, 0x22, 0x33}},
    };
    // The vectors are compared whole, so an extra or missing delay byte fails here, not only a
    // wrong bit.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Encoding and then decoding must give back an equal action. The cases cover a code with zeros
// inside, the any-code value, the delays 127 and 255, and an input event.
TEST(ActionsCodec, RoundTripAndReadRules) {
    std::vector<TAction> actions{
        output(0, 0, 0, 0, 0, 0, 0, code({1, 2, 0, 0, 0, 0})),
        output(2, 1, 2, 2, 1, 127, 255, code({1, 2, 3, 4, 5, 6})),
        output(7, 0, 1, 1, 2, 1, 0, kAnyCode),
        input(5, code({0x12, 0, 0, 0, 0, 0x56})),
    };
    for (const auto& a : actions) {
        Bytes b = encodeEntry(a);
        EXPECT_EQ(decoded<TAction>(b), a) << codeText(a.Code);
    }
    // All four art values against all sixteen LED values cover every power-entry flag combination
    // the editor can set.
    for (int art = 0; art < 4; ++art)
        for (int led = 0; led < 16; ++led) {
            TOnOff e{code({0x5A, 0xA5, 1, 0, 0, 0}), art, static_cast<std::uint8_t>(led)};
            EXPECT_EQ(decoded<TOnOff>(encodeEntry(e)), e) << art << "/" << led;
        }
    // A stored all-zero code reads back as every code.
    EXPECT_EQ(decoded<TOnOff>({0x47, 0xC0, 0, 0}).Code, kAnyCode);
    // The any-code reading of a stored zero code holds for input events too, not just power
    // entries.
    EXPECT_EQ(decoded<TAction>({0x0B, 0, 0, 0}).Code, kAnyCode);
    // Short replies: fewer than three bytes are no entry; missing code bytes read as 0.
    EXPECT_FALSE(decodeEntry(Bytes{0xC7, 0xC0}.data(), 2));
    // The mode byte announces six code bytes but only one follows; decoding fills the other five
    // with zero instead of failing.
    EXPECT_EQ(decoded<TOnOff>({0xC7, 0xC0, 0x11}).Code, code({0x11, 0, 0, 0, 0, 0}));
    // Flag combinations the editor never writes still map to a value.
    TAction odd = decoded<TAction>({0x02, 0x80 | 0x08 | 0x03, 1, 2});
    EXPECT_EQ(odd.Art, 0);
    EXPECT_EQ(odd.Exec, 0);
    EXPECT_EQ(odd.LED, 2);  // red wins over green
    EXPECT_EQ(decoded<TAction>({0x02, 0x40, 1, 2}).Art, 1);
    EXPECT_EQ(decoded<TAction>({0x02, 0x04, 1, 2}).Exec, 1);
}

// The counted budget is checked against a hand sum, and the memory size against device and
// firmware numbers.
TEST(ActionsBudget, CountAndSizes) {
    ActionTable t;
    t.OnOffActions = {{kAnyCode, 3, 0}, {code({1, 2, 0, 0, 0, 0}), 1, 0}};
    t.OutputActions = {output(0, 0, 0, 0, 0, 5, 128, code({1, 2, 3, 0, 0, 0})), input(1, code({1, 2, 3, 4, 0, 0}))};
    // any code counts six (+2), 2+2, 3+2+1+1 ("0 min" is written too), 4+1.
    EXPECT_EQ(countUsedActionMemory(t), 8 + 4 + 7 + 5);

    struct Size {
        int device, firmware, bytes;
    } sizes[] = {{16, 16, 191}, {16, 17, 183}, {16, 18, 183}, {16, 31, 183}, {16, 32, 182},
                 {16, 33, 182}, {18, 16, 182}, {18, 17, 182}, {18, 33, 182}};
    // Device 16 gives 191 bytes at firmware 16, 183 from 17 to 31, and 182 from 32. Device 18
    // gives 182 at every firmware listed.
    for (const auto& s : sizes) EXPECT_EQ(ActionMemorySize(s.device, s.firmware), s.bytes) << s.device << "/" << s.firmware;
}

namespace {

// Codes of every stored length, with zero bytes inside, the any-code and the
// empty value among them.
T6ByteArray randomCode(std::mt19937& rng) {
    // Two of eight draws are the fixed any and empty values. The rest get a random length from 0
    // to 6 with about a third of the bytes zero, so zero bytes inside and at the end both occur.
    switch (rng() % 8) {
    case 0: return kAnyCode;
    case 1: return kEmptyCode;
    default: break;
    }
    T6ByteArray c{};
    // A length of 0 leaves the code all zero, the same bytes as the empty value.
    std::size_t length = rng() % 7;
    for (std::size_t i = 0; i < length; ++i) c[i] = (rng() % 3 == 0) ? 0 : static_cast<std::uint8_t>(rng());
    return c;
}

// Delays as the editor and a device produce them: none, "0 min", seconds,
// minutes, any byte.
int randomDelay(std::mt19937& rng) {
    // 0 is listed twice so "no delay" comes up more often. Half of the draws take a listed delay,
    // the other half any byte.
    constexpr int kDelays[] = {0, 0, 128, 1, 127, 129, 255};
    return rng() % 2 ? kDelays[rng() % std::size(kDelays)] : static_cast<int>(rng() % 256);
}

// Builds up to five power entries and up to eleven actions, about one in four of them an input.
// Output fields stay within the ranges the editor offers: mode 0–1, and exec, art and LED 0–2.
ActionTable randomTable(std::mt19937& rng) {
    ActionTable t;
    for (std::size_t n = rng() % 6; n > 0; --n)
        t.OnOffActions.push_back({randomCode(rng), static_cast<int>(rng() % 4), static_cast<std::uint8_t>(rng() % 16)});
    for (std::size_t n = rng() % 12; n > 0; --n) {
        int channel = static_cast<int>(rng() % 8);
        if (rng() % 4 == 0) {
            t.OutputActions.push_back(input(channel, randomCode(rng)));
            continue;
        }
        t.OutputActions.push_back(output(channel, rng() % 2, rng() % 3, rng() % 3, rng() % 3, randomDelay(rng),
                                         randomDelay(rng), randomCode(rng)));
    }
    return t;
}

}  // namespace

// The memory check before a write must see every byte the write sends:
// the budget is the encoded size, plus the four bytes the any-code value is
// counted above its two written ones.
TEST(ActionsBudget, CountsEveryEncodedByte) {
    // A fixed seed makes every failing round repeatable. The message prints the round number and
    // the table sizes.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 2000; ++round) {
        ActionTable t = randomTable(rng);
        std::size_t encoded = 0, anyCodes = 0;
        for (const auto& e : t.OnOffActions) {
            encoded += encodeEntry(e).size();
            // isAnyCode adds 0 or 1, so anyCodes ends as the number of any-code entries.
            anyCodes += isAnyCode(e.Code);
        }
        for (const auto& a : t.OutputActions) {
            encoded += encodeEntry(a).size();
            anyCodes += isAnyCode(a.Code);
        }
        // Checks the budget against the encoded size plus four extra bytes for each any-code
        // entry.
        ASSERT_EQ(countUsedActionMemory(t), static_cast<int>(encoded + 4 * anyCodes))
            << "round " << round << ": " << t.OnOffActions.size() << " on/off, " << t.OutputActions.size()
            << " actions";
    }
}

// Read as free bytes (size minus used): 2 or 3 free refuse both kinds of entry, 4 to 7 ask for
// both, 8 or 9 let a power entry through but ask for an action, 10 let both through. A size of 0
// refuses.
TEST(ActionsBudget, AddThresholds) {
    struct Case {
        int used, size;
        AddCheck onOff, action;
    } cases[] = {
        {188, 191, AddCheck::Refuse, AddCheck::Refuse},
        {184, 191, AddCheck::Ask, AddCheck::Ask},
        {183, 191, AddCheck::Proceed, AddCheck::Ask},
        {182, 191, AddCheck::Proceed, AddCheck::Ask},
        {181, 191, AddCheck::Proceed, AddCheck::Proceed},
        {180, 182, AddCheck::Refuse, AddCheck::Refuse},
        {178, 182, AddCheck::Ask, AddCheck::Ask},
        {175, 182, AddCheck::Ask, AddCheck::Ask},
        {174, 182, AddCheck::Proceed, AddCheck::Ask},
        {172, 182, AddCheck::Proceed, AddCheck::Proceed},
        {0, 0, AddCheck::Refuse, AddCheck::Refuse},
    };
    // The same used/size pair is run through both checks, so each row pins the power-entry and the
    // action threshold together.
    for (const auto& c : cases) {
        EXPECT_EQ(checkAddOnOff(c.used, c.size), c.onOff) << c.used << "/" << c.size;
        EXPECT_EQ(checkAddAction(c.used, c.size), c.action) << c.used << "/" << c.size;
    }
}

// The LED byte's low two bits are the "on" colour and the next two the "off" colour. Bit 0 alone
// shows Grün, bit 1 alone Rot, and both set also show Grün, as 0x03 | 0x0C does.
TEST(ActionsTexts, OnOffRows) {
    using Row = std::array<std::string, 4>;
    // Art 0 is shown as "Ein+Aus", like art 3 in the last row.
    EXPECT_EQ(onOffRowTexts({kAnyCode, 0, 0}), (Row{"jeder Code", "Ein+Aus", "keine", "keine"}));
    EXPECT_EQ(onOffRowTexts({code({0, 0, 0, 0, 0x1A, 0x2B}), 1, 0x01 | 0x08}),
              (Row{"000000001A2B", "nur Ein", "Grün", "Rot"}));
    EXPECT_EQ(onOffRowTexts({code({1, 2, 3, 4, 5, 6}), 2, 0x03 | 0x0C}), (Row{"010203040506", "nur Aus", "Grün", "Grün"}));
    EXPECT_EQ(onOffRowTexts({code({1, 2, 3, 4, 5, 6}), 3, 0x02}), (Row{"010203040506", "Ein+Aus", "Rot", "keine"}));
}

// The pin is shown one-based and padded to three columns: channel 2 becomes "  3". The delay bytes
// 5, 130 and 128 show as "5 sec", "2 min" and "0 min", and a zero delay shows as "keine".
TEST(ActionsTexts, ActionRows) {
    using Row = std::array<std::string, 9>;
    EXPECT_EQ(actionRowTexts(output(2, 1, 2, 2, 1, 5, 130, kAnyCode)),
              (Row{"jeder Code", "Output", "  3", "Control", "Immer", "Ein+Aus", "Grün", "5 sec", "2 min"}));
    EXPECT_EQ(actionRowTexts(output(0, 0, 0, 0, 0, 0, 128, code({1, 2, 0, 0, 0, 0}))),
              (Row{"010200000000", "Output", "  1", "Switch", "wenn PC an", "nur Ein", "No", "keine", "0 min"}));
    // Only column 4 is checked: exec 1 gives "wenn PC aus", next to 0 "wenn PC an" and 2 "Immer".
    EXPECT_EQ(actionRowTexts(output(7, 0, 1, 1, 2, 127, 255, code({1, 2, 0, 0, 0, 0})))[4], "wenn PC aus");
    // An input row fills every column after the pin with "-".
    EXPECT_EQ(actionRowTexts(input(7, code({1, 2, 0, 0, 0, 0}))),
              (Row{"010200000000", "Input", "  8", "-", "-", "-", "-", "-", "-"}));
}

// A set bit in the direction byte marks an input, bit i for channel i. In 0b101, channels 0 and 2
// (pins 1 and 3) are inputs.
TEST(ActionsTexts, Mismatch) {
    std::uint8_t dirs = 0b00000101;  // pins 1 and 3 inputs
    EXPECT_EQ(rowMismatch(output(0, 0, 0, 0, 0, 0, 0, kAnyCode), dirs), Mismatch::OutputOnInputPin);
    EXPECT_EQ(rowMismatch(output(1, 0, 0, 0, 0, 0, 0, kAnyCode), dirs), Mismatch::None);
    EXPECT_EQ(rowMismatch(input(2, kAnyCode), dirs), Mismatch::None);
    EXPECT_EQ(rowMismatch(input(3, kAnyCode), dirs), Mismatch::InputOnOutputPin);
    EXPECT_EQ(mismatchMessage(Mismatch::OutputOnInputPin),
              "Der gewählte I/O-Pin ist aktuell als Eingang konfiguriert!\nDiese Aktion wird niemals ausgelöst!");
    EXPECT_EQ(mismatchMessage(Mismatch::InputOnOutputPin),
              "Der gewählte I/O-Pin ist aktuell als Ausgang konfiguriert!\nDieser Event wird niemals ausgelöst!");
    EXPECT_EQ(mismatchMessage(Mismatch::None), "");
    // The third argument is the direction bit the pin must have. Channel 2 has its bit set, so 1
    // matches and 0 does not. Channel 7's bit is clear, so 0 matches. Channel -1 never matches.
    EXPECT_TRUE(checkPinDirection(dirs, 2, 1));
    EXPECT_FALSE(checkPinDirection(dirs, 2, 0));
    EXPECT_TRUE(checkPinDirection(dirs, 7, 0));
    EXPECT_FALSE(checkPinDirection(dirs, -1, 0));
    // Inversion is refused for the value 18 and allowed for 32.
    EXPECT_FALSE(pinInversionWritable(18));
    EXPECT_TRUE(pinInversionWritable(32));
}

// Inserting at index i puts the entry before the old element i. Index 3 on a three-element list
// appends, and 99 and -1 also add an entry, so the list grows from three to six.
TEST(ActionsTable, InsertAndDelete) {
    std::vector<TOnOff> list{{code({1, 1}), 1, 0}, {code({2, 2}), 1, 0}};
    TOnOff n{code({3, 3}), 2, 0};
    insertOnOffAction(list, 1, n);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], n);
    insertOnOffAction(list, 3, n);  // at the end: appended
    insertOnOffAction(list, 99, n);
    insertOnOffAction(list, -1, n);
    EXPECT_EQ(list.size(), 6u);
    // Removing index 0 moves the entry inserted at 1 to the front. An index past the end changes
    // nothing.
    delOnOffAction(list, 0);
    EXPECT_EQ(list[0], n);
    delOnOffAction(list, 42);  // nothing there
    EXPECT_EQ(list.size(), 5u);

    // A cleared action takes its InOut from the argument. Channel and mode are -1, and the code is
    // the empty value.
    TAction fresh = clearAktAction(1);
    EXPECT_EQ(fresh.InOut, 1);
    EXPECT_EQ(fresh.Channel, -1);
    EXPECT_EQ(fresh.Modus, -1);
    EXPECT_EQ(fresh.Code, kEmptyCode);
}
