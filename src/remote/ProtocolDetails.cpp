/*
 * Keeps the editor's logic apart from its window: converting between device units and the µs and
 * ms it shows, the key and leave-field checks, the mask text, and storing the edited texts back
 * into a protocol. detailsTexts fills the boxes from a record. storeDetails calls it again on the
 * same record to learn what was shown, and takes the record's own value for every box whose text
 * still matches. Changes are built in a copy and committed only when no box was refused; the
 * serial length check is the one exception.
 */
#include "remote/ProtocolDetails.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "util/Text.h"

namespace rivo::remote {

using analysis::TProtocol;

namespace {

constexpr double kTickMicros = 42.3;
constexpr int kTickCentiMicros = 4230;  // the tick in hundredths of a µs
constexpr double kPauseStepMillis = 5.5;

// Round to nearest, halves to the even neighbour.
int roundHalfEven(double v) {
    const double floor = std::floor(v);
    const double diff = v - floor;
    // Only an exact .5 reaches the parity test: 2.5 gives 2 and 3.5 gives 4.
    if (diff > 0.5) return static_cast<int>(floor) + 1;
    if (diff < 0.5) return static_cast<int>(floor);
    const int f = static_cast<int>(floor);
    return f % 2 == 0 ? f : f + 1;
}

std::string num(int v) { return std::to_string(v); }
std::string us(int ticks) { return num(ticksToMicros(ticks)); }

struct Stored {
    std::optional<std::string> error;
    int value = 0;
};

}  // namespace

// In whole numbers: 90 × 42.3 is 3806.999… as a double, and the editor
// shows 3807 like any tick count that is a whole number of µs.
int ticksToMicros(int ticks) { return kTickCentiMicros * ticks / 100; }
// 430 / 42.3 is 10.17, so 430 µs becomes 10 ticks; shown again, that is 423 µs, so a typed value
// need not survive the round trip.
int microsToTicks(int micros) { return roundHalfEven(micros / kTickMicros); }
int pauseToMillis(int steps) {
    // Truncated first, then rounded to tens: 37 steps are 203.5 ms, which truncates to 203 and
    // then shows as 200.
    const int ms = static_cast<int>(steps * kPauseStepMillis);
    return (ms + 5) / 10 * 10;
}
int millisToPause(int millis) { return roundHalfEven(millis / kPauseStepMillis); }

std::optional<int> storedNumber(const std::string& text) {
    // The leading "0" makes an empty box read as 0 and makes a sign stop the parse: "-5" becomes
    // "0-5", which ends early and gives nullopt. Values above 1,000,000,000 also give nullopt, so
    // the cast to int stays in range.
    const std::string t = "0" + text;
    long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || end != t.data() + t.size() || v > 1'000'000'000) return std::nullopt;
    return static_cast<int>(v);
}

FieldRange fieldRange(DetailsField field) {
    switch (field) {
    case DetailsField::Bits: return {6, 48, "Die Anzahl der Bits muss zwischen 6 und 48 liegen."};
    case DetailsField::Separator:
        return {0, 10000, "Der Wert für das Separator-Bit muss zwischen 0 und 10.000 liegen."};
    case DetailsField::ToggleBit: return {0, 48, "Das Togglebit muss zwischen 0 und 48 liegen."};
    case DetailsField::Eps: return {0, 500, "Der Wert für die Fehlertoleranz muss zwischen 0 und 500 liegen."};
    case DetailsField::Pulse: return {0, 10000, "Die Länge des Pulse muss zwischen 0 und 10.000 liegen."};
    case DetailsField::Space: return {0, 10000, "Die Länge der Pause muss zwischen 0 und 10.000 liegen."};
    case DetailsField::Rc6Mode: return {0, 7, "Der Wert für den RC6-Modus muss zwischen 0 und 7 liegen."};
    case DetailsField::KeyPause: return {30, 1000, "Die Tastenpause muss zwischen 30 und 1000 ms liegen."};
    }
    return {0, 0, ""};
}

std::optional<std::string> checkField(DetailsField field, const std::string& text) {
    const FieldRange r = fieldRange(field);
    const auto v = storedNumber(text);
    if (!v || *v < r.min || *v > r.max) return std::string(r.message);
    return std::nullopt;
}

KeyDecision codeCountKey(char key, const std::string& text, bool hasSelection) {
    // '0', '1' and '9' are refused with the range message; any other key outside 2..8 is refused
    // without a message.
    if (key == '0' || key == '1' || key == '9') return {false, std::string(kCodeCountRange)};
    if (key == '\b' || key == '\r') return {true, std::nullopt};
    if (key < '2' || key > '8') return {false, std::nullopt};
    // A digit is taken only into an empty box or over a selection, so the box holds a single
    // digit: typing 3 and then 4 keeps 3.
    return {text.empty() || hasSelection, std::nullopt};
}

CodeCountCheck validateCodeCount(const std::string& text) {
    if (text.empty()) return {text, std::string(kCodeCountRange), true};
    const auto v = storedNumber(text);
    // A non-number or any value over 8 is replaced by "8" with the too-big message; any other
    // number passes here unchanged.
    if (!v || *v > 8) return {"8", std::string(kCodeCountTooBig), false};
    return {text, std::nullopt, false};
}

bool bitFieldEnabled(int n, int codeCount) { return n < 2 || codeCount > n; }
bool numericKey(char key) { return key == '\b' || (key >= '0' && key <= '9'); }
bool maskKey(char key) {
    return numericKey(key) || (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f');
}

std::string maskText(const analysis::T6ByteArray& mask) {
    std::string out;
    for (int i = 5; i >= 0; --i) {
        char buf[3];
        // Two upper-case hex digits per byte, highest index first, with dots between them: six
        // bytes make 17 characters.
        std::snprintf(buf, sizeof buf, "%02X", mask[static_cast<std::size_t>(i)]);
        out += buf;
        if (i > 0) out += '.';
    }
    return out;
}

bool decodeMask(const std::string& text, analysis::T6ByteArray& mask) {
    std::string t = text;
    // Blanks left in a partly filled group read as zeros, so the group "F " parses as F0.
    std::replace(t.begin(), t.end(), ' ', '0');
    const auto parts = util::Explode(t, ".");
    if (parts.size() != 6) return false;
    analysis::T6ByteArray parsed{};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string& part = parts[i];
        unsigned v = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v, 16);
        // An empty group, a non-hex character or a value over FF rejects the whole text; the mask
        // is written only after all six groups parse.
        if (part.empty() || ec != std::errc{} || end != part.data() + part.size() || v > 0xFF) return false;
        parsed[5 - i] = static_cast<std::uint8_t>(v);
    }
    mask = parsed;
    return true;
}

DetailsPage detailsPage(int modulation) {
    switch (modulation) {
    case 1:
    case 9: return DetailsPage::PDM;
    case 2: return DetailsPage::PWM;
    case 3:
    case 5:
    case 6: return DetailsPage::RC;
    case 7:
    case 8: return DetailsPage::SERIAL;
    case 0:
    case 10: return DetailsPage::RAW;
    // Modulation 4 and any code above 10 have no details page.
    default: return DetailsPage::None;
    }
}

const std::array<const char*, 11> kDetailsModulationItems = {
    "unbekannt (RAW-Mode)", "Pulse Distance Modulation", "Pulse Width Modulation", "Manchester Encoding",
    "Pulse Width & Distance", "Philips RC5", "Philips RC6", "Bit-Seriell", "IMON (Bit-Seriell)", " iTV Control",
    "RAW-Mode"};

DetailsTexts detailsTexts(const TProtocol& p) {
    DetailsTexts t;
    t.bits = num(p.Bits);
    t.separator = us(p.Separator);
    t.toggleBit = num(p.ToggleBit);
    t.codeCount = num(p.CodeCount);
    t.eps = us(p.EPS);
    t.headPulse = us(p.Header.Pulse);
    t.headSpace = us(p.Header.Space);
    t.mask = maskText(p.Mask);
    t.delay = num(pauseToMillis(p.Pause));
    t.nrc17Checked = p.NRC17 != 0;
    t.sonavis = p.NRC17 == 2;
    t.pdmPulse = us(p.Zero.Pulse);
    t.pwmSpace = us(p.Zero.Space);
    for (int i = 0; i < 8; ++i) {
        t.pdmSpace[static_cast<std::size_t>(i)] = us(p.symbol(i).Space);
        t.pwmPulse[static_cast<std::size_t>(i)] = us(p.symbol(i).Pulse);
    }
    t.rcHalfPulse = us(p.Zero.Pulse);
    t.rcHalfSpace = us(p.Zero.Space);
    t.rcFullPulse = us(p.One.Pulse);
    t.rcFullSpace = us(p.One.Space);
    // Mode 255 means no RC6 mode: the box is emptied and disabled, and storeDetails writes 255
    // back for an empty box.
    t.rcModeEnabled = p.Mode != 255;
    t.rcMode = t.rcModeEnabled ? num(p.Mode) : std::string();
    // Shown as one µs value for the whole bit, pulse plus space.
    t.serialBitLength = num(ticksToMicros(p.Zero.Pulse + p.Zero.Space));
    t.serialPulse = us(p.Zero.Pulse);
    t.rawNrc17 = p.NRC17 != 0;
    // The number of ignored bits can go up to Bits minus six, never below 0: 16 bits allow up to
    // 10.
    t.rawIgnoreBitsMax = std::max(0, p.Bits - 6);
    t.rawIgnoreBits = p.Mode;
    t.rawTolerance = p.EPS;
    return t;
}

// A negative max counts as 0: value 3, delta +5 and max 6 give 6, while max -1 gives 0.
int stepWithin(int value, int delta, int max) { return std::clamp(value + delta, 0, std::max(0, max)); }

namespace {

// Collects the values of the boxes. A box that still holds the text it was
// shown with gives back the device's value as it came, unchecked and not
// converted back and forth (a pause of 0 on a fresh device, a header over
// 10,000 µs, a pause step that does not survive the rounding to tens); only
// a box the user changed is checked against its range, and the first
// refused one wins.
class Reader {
public:
    int count(DetailsField f, const std::string& text, const std::string& shown, int original) {
        if (text == shown) return original;
        // A refused box yields 0 here; that value never reaches `p`, because the recorded error
        // stops the store.
        return check(f, text).value_or(0);
    }
    int ticks(DetailsField f, const std::string& text, const std::string& shown, int original) {
        if (text == shown) return original;
        return microsToTicks(check(f, text).value_or(0));
    }
    int pause(const std::string& text, const std::string& shown, int original) {
        if (text == shown) return original;
        return millisToPause(check(DetailsField::KeyPause, text).value_or(0));
    }
    std::optional<std::string> error;

private:
    // Only the first refusal is kept, so the message shown belongs to the earliest changed box in
    // the editor's order.
    std::optional<int> check(DetailsField f, const std::string& text) {
        if (auto refused = checkField(f, text)) {
            if (!error) error = refused;
            return std::nullopt;
        }
        return storedNumber(text);
    }
};

// Keeps the low 8 bits; the field ranges keep each converted value inside a byte: 10,000 µs gives
// 236 ticks and 1000 ms gives 182 steps.
std::uint8_t b(int v) { return static_cast<std::uint8_t>(v); }

}  // namespace

std::optional<std::string> storeDetails(TProtocol& p, const DetailsTexts& t) {
    using F = DetailsField;
    const DetailsPage page = detailsPage(p.Modulation);
    // What the editor showed for `p`: the dialog holds no copy of its own, so
    // `p` is still what it was filled from.
    const DetailsTexts shown = detailsTexts(p);
    Reader r;
    TProtocol n = p;
    if (page == DetailsPage::RAW) {
        // The ignore-bits value is always taken, clamped to 0..255, whether or not it changed.
        n.Mode = b(std::clamp(t.rawIgnoreBits, 0, 255));
        n.EPS = t.rawTolerance == shown.rawTolerance ? p.EPS : b(std::clamp(t.rawTolerance, 0, kRawToleranceMax));
        // An unchanged box keeps the stored NRC17 value, so a value of 2 survives; a changed box
        // stores 1 or 0.
        n.NRC17 = t.rawNrc17 == shown.rawNrc17 ? p.NRC17 : t.rawNrc17 ? 1 : 0;
        n.Pause = b(r.pause(t.delay, shown.delay, p.Pause));
        if (r.error) return r.error;
        p = n;
        return std::nullopt;
    }
    // Both boxes map onto one byte: unchecked gives 0, Sonavis gives 2, otherwise 1; when neither
    // box changed, the stored byte stays.
    if (t.nrc17Checked != shown.nrc17Checked || t.sonavis != shown.sonavis)
        n.NRC17 = !t.nrc17Checked ? 0 : t.sonavis ? 2 : 1;
    n.Bits = b(r.count(F::Bits, t.bits, shown.bits, p.Bits));
    // The code count gets no range check here: a changed box is clamped to 0..8, and a non-number
    // stores 0.
    if (t.codeCount != shown.codeCount) n.CodeCount = b(std::clamp(storedNumber(t.codeCount).value_or(0), 0, 8));
    n.EPS = b(r.ticks(F::Eps, t.eps, shown.eps, p.EPS));
    n.Header.Pulse = b(r.ticks(F::Pulse, t.headPulse, shown.headPulse, p.Header.Pulse));
    n.Header.Space = b(r.ticks(F::Space, t.headSpace, shown.headSpace, p.Header.Space));
    n.Pause = b(r.pause(t.delay, shown.delay, p.Pause));
    n.Separator = b(r.ticks(F::Separator, t.separator, shown.separator, p.Separator));
    n.ToggleBit = b(r.count(F::ToggleBit, t.toggleBit, shown.toggleBit, p.ToggleBit));
    // A mask text that does not parse leaves the stored mask in `n`, with no error.
    if (t.mask != shown.mask) decodeMask(t.mask, n.Mask);
    switch (page) {
    case DetailsPage::PDM:
        // Code 9 shares the pulse-distance page; what is edited there is
        // stored for it as well rather than silently dropped.
        n.Zero.Pulse = b(r.ticks(F::Pulse, t.pdmPulse, shown.pdmPulse, p.Zero.Pulse));
        for (int i = 0; i < 8; ++i) {
            const auto k = static_cast<std::size_t>(i);
            n.symbol(i).Space = b(r.ticks(F::Space, t.pdmSpace[k], shown.pdmSpace[k], p.symbol(i).Space));
        }
        break;
    case DetailsPage::PWM:
        n.Zero.Space = b(r.ticks(F::Pulse, t.pwmSpace, shown.pwmSpace, p.Zero.Space));
        for (int i = 0; i < 8; ++i) {
            const auto k = static_cast<std::size_t>(i);
            n.symbol(i).Pulse = b(r.ticks(F::Pulse, t.pwmPulse[k], shown.pwmPulse[k], p.symbol(i).Pulse));
        }
        break;
    case DetailsPage::RC:
        n.Zero.Space = b(r.ticks(F::Space, t.rcHalfSpace, shown.rcHalfSpace, p.Zero.Space));
        n.Zero.Pulse = b(r.ticks(F::Pulse, t.rcHalfPulse, shown.rcHalfPulse, p.Zero.Pulse));
        n.One.Space = b(r.ticks(F::Space, t.rcFullSpace, shown.rcFullSpace, p.One.Space));
        n.One.Pulse = b(r.ticks(F::Pulse, t.rcFullPulse, shown.rcFullPulse, p.One.Pulse));
        // An empty RC6 mode box stores 255, whatever value was shown.
        n.Mode = t.rcMode.empty() ? 255 : b(r.count(F::Rc6Mode, t.rcMode, shown.rcMode, p.Mode));
        break;
    case DetailsPage::SERIAL: {
        const int pulse = r.ticks(F::Pulse, t.serialPulse, shown.serialPulse, p.Zero.Pulse);
        const int total = r.ticks(F::Pulse, t.serialBitLength, shown.serialBitLength, p.Zero.Pulse + p.Zero.Space);
        // Range errors return first, so the length check sees only accepted values; for example, a
        // pulse of 10 ticks needs a total of at least 12.
        if (r.error) return r.error;
        // The one check made at saving time, whoever set the lengths.
        if (total < pulse + 2) {
            // The fields before the length check stay stored.
            n.Zero.Pulse = b(pulse);
            p = n;
            return std::string(kSerialTooShort);
        }
        n.Zero.Pulse = b(pulse);
        // The space is derived from the two values: a total of 20 ticks with a pulse of 8 stores a
        // space of 12.
        n.Zero.Space = b(total - pulse);
        break;
    }
    default: break;
    }
    if (r.error) return r.error;
    p = n;
    return std::nullopt;
}

}  // namespace rivo::remote
