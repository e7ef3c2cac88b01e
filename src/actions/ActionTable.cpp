/*
 * Turns power and output entries into the bytes a device stores and back, counts the action memory
 * a table takes, and builds the row texts and pin checks of the list windows. An entry's first
 * byte says what it is: low bits 111 mark a power entry, bit 3 an input event, and anything else
 * an output action. The top three bits hold the code length or the pin. expectedEntryLength tells
 * a reader how many bytes to wait for. countUsedActionMemory, ActionMemorySize and the checkAdd
 * functions bound what may be added.
 */
#include "actions/ActionTable.h"

#include "actions/ActionTexts.h"

namespace rivo::actions {

// Column order matches the 4 and 9 cells of onOffRowTexts and actionRowTexts.
const std::array<const char*, 4> kOnOffHeaders{"FB-Code", "Ein / Aus", "LED (Ein)", "LED (Aus)"};
const std::array<const char*, 9> kActionHeaders{"FB-Code", "In/Out",  "I/O-Pin",   "Modus",    "Ausführung",
                                                "Art",     "LED",     "Ein-Verz.", "Aus-Verz."};

namespace {

// The length as the budget counts it: the any-code value takes six bytes
// there although it is written as two.
int budgetCodeLength(const T6ByteArray& code) { return isAnyCode(code) ? 6 : storedCodeLength(code); }

void appendCode(std::vector<std::uint8_t>& out, const T6ByteArray& code) {
    for (std::uint8_t b : storedCodeBytes(code)) out.push_back(b);
}

// Reads beyond the reply as 0, as the device's zero-filled buffer would.
struct Reply {
    const std::uint8_t* bytes;
    std::size_t count;
    std::uint8_t at(std::size_t i) const { return i < count ? bytes[i] : 0; }
};

// Takes n bytes, at most 6, and reads an all-zero result as kAnyCode. The two zero bytes written
// for the any-code value therefore read back as that value.
T6ByteArray readCode(const Reply& r, std::size_t from, int n) {
    T6ByteArray code{};
    bool allZero = true;
    for (int i = 0; i < n && i < 6; ++i) {
        code[static_cast<std::size_t>(i)] = r.at(from + static_cast<std::size_t>(i));
        if (code[static_cast<std::size_t>(i)] != 0) allZero = false;
    }
    return allZero ? kAnyCode : code;
}

}  // namespace

int storedCodeLength(const T6ByteArray& code) {
    if (isAnyCode(code)) return 2;
    // Trailing zero bytes are dropped down to two: {0x1A, 0x2B, 0, 0, 0, 0} stores two bytes and
    // {1, 2, 3, 0, 0, 0} three. The result, 2 to 6, fits three bits and is never 7.
    int n = 6;
    while (n > 2 && code[static_cast<std::size_t>(n - 1)] == 0) --n;
    return n;
}

std::vector<std::uint8_t> storedCodeBytes(const T6ByteArray& code) {
    if (isAnyCode(code)) return {0, 0};
    return std::vector<std::uint8_t>(code.begin(), code.begin() + storedCodeLength(code));
}

std::vector<std::uint8_t> encodeEntry(const TOnOff& entry) {
    int n = storedCodeLength(entry.Code);
    std::uint8_t f = 0;
    if (entry.Art & 1) f |= 0x80;
    if (entry.Art & 2) f |= 0x40;
    // LED bits 0..3 go to flag bits 5..2.
    for (int bit = 0; bit < 4; ++bit)
        if (entry.LED & (1u << bit)) f |= static_cast<std::uint8_t>(1u << (5 - bit));
    // A six-byte code gives 0xC7. Flag bits 7 and 6 are on and off, and LED bit 0 (green when on)
    // becomes 0x20.
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>((n << 5) | 7), f};
    appendCode(out, entry.Code);
    return out;
}

std::vector<std::uint8_t> encodeEntry(const TAction& a) {
    int n = storedCodeLength(a.Code);
    // The code length is at most 6, so the low bits never read 111, which keeps actions apart from
    // power entries.
    std::uint8_t m = static_cast<std::uint8_t>(((a.Channel & 7) << 5) | n);
    if (a.InOut == 1) {
        m |= 0x08;
        std::vector<std::uint8_t> out{m};
        appendCode(out, a.Code);
        return out;
    }
    if (a.Modus == 1) m |= 0x10;
    std::uint8_t f = 0;
    if (a.Art == 0 || a.Art == 2) f |= 0x80;
    if (a.Art == 1 || a.Art == 2) f |= 0x40;
    if (a.DelayOn > 0) f |= 0x20;
    if (a.DelayOff > 0) f |= 0x10;
    if (a.Exec == 0 || a.Exec == 2) f |= 0x08;
    if (a.Exec == 1 || a.Exec == 2) f |= 0x04;
    if (a.LED == 1) f |= 0x02;
    if (a.LED == 2) f |= 0x01;
    std::vector<std::uint8_t> out{m, f};
    // Delay bytes are written whole, unit bit included, between the flags and the code. Pin 3
    // (Channel 2), a six-byte code and a 5 sec on-delay give 0x46, the flags, 5 and the code: nine
    // bytes.
    if (a.DelayOn > 0) out.push_back(static_cast<std::uint8_t>(a.DelayOn & 0xFF));
    if (a.DelayOff > 0) out.push_back(static_cast<std::uint8_t>(a.DelayOff & 0xFF));
    appendCode(out, a.Code);
    return out;
}

std::size_t expectedEntryLength(const std::uint8_t* bytes, std::size_t count) {
    // Needs one byte to tell anything. For an output action it needs two, until the flag byte
    // shows which delays follow.
    if (count == 0) return 1;
    std::uint8_t m = bytes[0];
    if ((m & 7) == 7) return 2u + (m >> 5);
    if (m & 0x08) return 1u + (m & 7);
    if (count < 2) return 2;
    // Header 0x46 with flags 0xE0 needs 2 + 1 + 0 + 6 = 9 bytes. Both delays and a six-byte code
    // give the largest entry, 10.
    return 2u + ((bytes[1] >> 5) & 1) + ((bytes[1] >> 4) & 1) + (m & 7);
}

std::optional<DecodedEntry> decodeEntry(const std::uint8_t* bytes, std::size_t count) {
    // Three bytes is the shortest entry, an input event with a two-byte code. Any missing bytes
    // past that read as zero through Reply.
    if (count < 3) return std::nullopt;
    Reply r{bytes, count};
    std::uint8_t m = r.at(0);
    if ((m & 7) == 7) {
        std::uint8_t f = r.at(1);
        TOnOff e;
        e.Art = ((f & 0x80) ? 1 : 0) | ((f & 0x40) ? 2 : 0);
        for (int bit = 0; bit < 4; ++bit)
            if (f & (1u << (5 - bit))) e.LED = static_cast<std::uint8_t>(e.LED | (1u << bit));
        e.Code = readCode(r, 2, m >> 5);
        return e;
    }
    TAction a;
    a.Modus = a.Exec = a.Art = 0;
    a.Channel = m >> 5;
    int n = m & 7;
    if (m & 0x08) {
        a.InOut = 1;
        a.Code = readCode(r, 1, n);
        return a;
    }
    std::uint8_t f = r.at(1);
    a.Modus = (m >> 4) & 1;
    bool on = f & 0x80, off = f & 0x40;
    a.Art = (on && off) ? 2 : off ? 1 : 0;
    bool pcOn = f & 0x08, pcOff = f & 0x04;
    a.Exec = (pcOn && pcOff) ? 2 : pcOff ? 1 : 0;
    a.LED = (f & 0x01) ? 2 : (f & 0x02) ? 1 : 0;
    std::size_t pos = 2;
    // Delays are read in the order they were written, so the code starts after however many are
    // present.
    if (f & 0x20) a.DelayOn = r.at(pos++);
    if (f & 0x10) a.DelayOff = r.at(pos++);
    a.Code = readCode(r, pos, n);
    return a;
}

int countUsedActionMemory(const ActionTable& table) {
    int used = 0;
    // Budgets follow encodeEntry: header and flags for a power entry, only the header for an input
    // event, and for an action a byte per set delay.
    for (const TOnOff& e : table.OnOffActions) used += budgetCodeLength(e.Code) + 2;
    for (const TAction& a : table.OutputActions) {
        if (a.InOut == 1) {
            used += budgetCodeLength(a.Code) + 1;
            continue;
        }
        // A delay byte is written whenever the delay is set, also "0 min"
        // (128), which has no value bits.
        used += budgetCodeLength(a.Code) + 2;
        if (a.DelayOn > 0) ++used;
        if (a.DelayOff > 0) ++used;
    }
    return used;
}

int ActionMemorySize(int deviceVersion, int firmwareVersion) {
    // A device below 18 with firmware up to 16 gets 191 bytes, and with firmware 17 to 31 gets
    // 183. Any other combination gets 182.
    if (deviceVersion < 18 && firmwareVersion <= 16) return 191;
    if (deviceVersion < 18 && firmwareVersion <= 31) return 183;
    return 182;
}

AddCheck checkAddOnOff(int used, int memorySize) {
    // With 182 bytes, a power entry is refused above 178 used and asked about from 175 to 178.
    // checkAddAction asks from 173.
    if (used > memorySize - 4) return AddCheck::Refuse;
    if (used > memorySize - 8) return AddCheck::Ask;
    return AddCheck::Proceed;
}

AddCheck checkAddAction(int used, int memorySize) {
    if (used > memorySize - 4) return AddCheck::Refuse;
    if (used > memorySize - 10) return AddCheck::Ask;
    return AddCheck::Proceed;
}

bool checkPinDirection(std::uint8_t directions, int pin, int direction) {
    // A pin out of range never raises the question. Otherwise the result is true when the pin is
    // an input exactly when direction is 1.
    if (pin < 0 || pin >= kPinCount) return false;
    return pinIsInput(directions, pin) == (direction == 1);
}

std::string codeColumnText(const T6ByteArray& code) {
    return isAnyCode(code) ? texts::kAnyCode : codeText(code);
}

std::array<std::string, 4> onOffRowTexts(const TOnOff& e) {
    auto led = [&](int green, int red) -> std::string {
        if (e.LED & (1u << green)) return "Grün";
        if (e.LED & (1u << red)) return "Rot";
        return "keine";
    };
    // Only 1 and 2 are one side; 3, and also 0, show as both.
    std::string art = e.Art == 1 ? "nur Ein" : e.Art == 2 ? "nur Aus" : "Ein+Aus";
    return {codeColumnText(e.Code), art, led(0, 1), led(2, 3)};
}

std::string delayText(int delay) {
    if (delay == 0) return "keine";
    // The low seven bits are the value: 133 shows as "5 min" and 128 as "0 min".
    return std::to_string(delay & 0x7F) + (delay > 127 ? " min" : " sec");
}

std::array<std::string, 9> actionRowTexts(const TAction& a) {
    std::string pin = "  " + std::to_string(a.Channel + 1);
    if (a.InOut == 1) return {codeColumnText(a.Code), "Input", pin, "-", "-", "-", "-", "-", "-"};
    return {codeColumnText(a.Code),
            "Output",
            pin,
            a.Modus == 0 ? "Switch" : "Control",
            a.Exec == 0 ? "wenn PC an" : a.Exec == 1 ? "wenn PC aus" : "Immer",
            a.Art == 0 ? "nur Ein" : a.Art == 1 ? "nur Aus" : "Ein+Aus",
            a.LED == 0 ? "No" : a.LED == 1 ? "Grün" : "Rot",
            delayText(a.DelayOn),
            delayText(a.DelayOff)};
}

Mismatch rowMismatch(const TAction& a, std::uint8_t pinDirections) {
    // An input event needs an input pin and an output action an output pin.
    if (a.Channel < 0 || a.Channel >= kPinCount) return Mismatch::None;
    bool input = pinIsInput(pinDirections, a.Channel);
    if (a.InOut == 1) return input ? Mismatch::None : Mismatch::InputOnOutputPin;
    return input ? Mismatch::OutputOnInputPin : Mismatch::None;
}

std::string mismatchMessage(Mismatch m) {
    switch (m) {
    case Mismatch::None: return {};
    case Mismatch::OutputOnInputPin: return texts::kOutputOnInputPin;
    case Mismatch::InputOnOutputPin: return texts::kInputOnOutputPin;
    }
    return {};
}

namespace {
template <class T>
void insertAt(std::vector<T>& list, int index, const T& value) {
    // A negative index, or one at or past the end, appends.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        list.insert(list.begin() + index, value);
    else
        list.push_back(value);
}
template <class T>
void eraseAt(std::vector<T>& list, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) list.erase(list.begin() + index);
}
}  // namespace

void insertOnOffAction(std::vector<TOnOff>& list, int index, const TOnOff& entry) { insertAt(list, index, entry); }
void delOnOffAction(std::vector<TOnOff>& list, int index) { eraseAt(list, index); }
void insertAction(std::vector<TAction>& list, int index, const TAction& action) { insertAt(list, index, action); }
void delAction(std::vector<TAction>& list, int index) { eraseAt(list, index); }

TAction clearAktAction(int lastInOut) {
    TAction a;
    // A new row starts as the same kind as the last one, and every other field keeps TAction's
    // default.
    a.InOut = lastInOut;
    return a;
}

TOnOff clearAktOnOff() { return TOnOff{}; }

}  // namespace rivo::actions
