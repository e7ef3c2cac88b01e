/*
 * Converts an ActionTable to and from a JSON document. Writing builds an ordered object holding
 * format, version, pins, power and actions, and maps each stored number to a word through the same
 * arrays that reading uses, so a saved table loads back as it was. Reading parses the text, then
 * walks it through Object, which rejects unknown keys and checks every field's type and range. The
 * first problem throws Bad with a path such as "actions[2].pin", and parseActionDocument catches
 * it and returns it as a DocumentError.
 */
#include "actions/ActionDocument.h"

#include <array>
#include <set>

#include "actions/ActionTexts.h"

namespace rivo::actions {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<const char*, 3> kLed{"none", "green", "red"};
constexpr std::array<const char*, 2> kModes{"switch", "control"};
constexpr std::array<const char*, 3> kExec{"pc-on", "pc-off", "always"};
constexpr std::array<const char*, 3> kSwitch{"on", "off", "on-off"};
constexpr std::array<const char*, 2> kUnits{"sec", "min"};

// Returns "any" for the wildcard code; Object::code maps "any" back to kAnyCode.
std::string codeValue(const T6ByteArray& code) { return isAnyCode(code) ? "any" : codeText(code); }

// A power entry's LED pair as one word: bit `green` and bit `red` of LED.
std::string onOffLed(std::uint8_t led, int green, int red) {
    // For example, led 6 read with bits 2 and 3 gives green, and read with bits 0 and 1 gives red.
    bool g = led & (1u << green), r = led & (1u << red);
    return g && r ? "green+red" : g ? "green" : r ? "red" : "none";
}

// The first problem found ends reading; thrown only inside this file.
struct Bad {
    // Carries the field path and message up to parseActionDocument, which returns it unchanged.
    DocumentError error;
};

// Being noreturn lets integer, choice and code end on a fail call without a return statement.
[[noreturn]] void fail(const std::string& field, const std::string& message) { throw Bad{{field, message}}; }

class Object {
public:
    // Any key outside known fails at once, so a misspelt optional field is reported rather than
    // ignored. A top-level path is empty, so its fields appear as bare names.
    Object(const nlohmann::json& j, std::string path, std::set<std::string> known) : j_(j), path_(std::move(path)) {
        if (!j.is_object()) fail(path_, "erwartet ein Objekt { ... }");
        for (const auto& [key, value] : j.items())
            if (!known.count(key)) fail(field(key), "unbekanntes Feld");
    }
    std::string field(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    bool has(const std::string& key) const { return j_.contains(key); }
    const nlohmann::json& at(const std::string& key) const {
        if (!j_.contains(key)) fail(field(key), "fehlt");
        return j_.at(key);
    }
    bool boolean(const std::string& key) const {
        const auto& v = at(key);
        if (!v.is_boolean()) fail(field(key), "erwartet true oder false");
        return v.get<bool>();
    }
    // The fallback applies only when the key is absent. A key that is present but null or of the
    // wrong type still fails.
    int integer(const std::string& key, int lo, int hi, std::optional<int> fallback = std::nullopt) const {
        if (fallback && !has(key)) return *fallback;
        const auto& v = at(key);
        std::string range = "erwartet eine ganze Zahl von " + std::to_string(lo) + " bis " + std::to_string(hi);
        // The unsigned branch comes first because nlohmann keeps non-negative parsed integers as
        // unsigned. Casting to int64 lets such a value be compared with a negative lo.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi) || static_cast<std::int64_t>(u) < lo) fail(field(key), range);
            return static_cast<int>(u);
        }
        if (v.is_number_integer()) {
            auto s = v.get<std::int64_t>();
            if (s < lo || s > hi) fail(field(key), range);
            return static_cast<int>(s);
        }
        // Floats, strings and other non-integers all end here with the range message.
        fail(field(key), range);
    }
    template <std::size_t N>
    int choice(const std::string& key, const std::array<const char*, N>& words,
               std::optional<int> fallback = std::nullopt) const {
        // Returns the word's index in words. For example, "min" in kUnits gives 1.
        if (fallback && !has(key)) return *fallback;
        const auto& v = at(key);
        std::string list;
        for (std::size_t i = 0; i < N; ++i) list += (i ? ", \"" : "\"") + std::string(words[i]) + "\"";
        if (v.is_string())
            for (std::size_t i = 0; i < N; ++i)
                if (v.get<std::string>() == words[i]) return static_cast<int>(i);
        fail(field(key), "erwartet eines von " + list);
    }
    T6ByteArray code(const std::string& key) const {
        const auto& v = at(key);
        if (!v.is_string()) fail(field(key), "erwartet einen Code aus bis zu 12 Hexadezimal-Ziffern oder \"any\"");
        std::string text = v.get<std::string>();
        // "any" is checked before parsing, so it never reaches codeFromText or the all-zero test.
        if (text == "any") return kAnyCode;
        if (text.empty()) fail(field(key), texts::kCodeMissing);
        auto c = codeFromText(text);
        if (!c) fail(field(key), texts::kCodeInvalid);
        if (isAllZeroCodeText(text)) fail(field(key), texts::kCodeAllZero);
        return *c;
    }

private:
    // This is a reference, so the parsed json must outlive every Object made from it.
    const nlohmann::json& j_;
    std::string path_;
};

const nlohmann::json& array(const Object& o, const std::string& key) {
    const auto& v = o.at(key);
    if (!v.is_array()) fail(o.field(key), "erwartet eine Liste [ ... ]");
    return v;
}

std::string indexed(const std::string& key, std::size_t i) { return key + "[" + std::to_string(i) + "]"; }

TOnOff readOnOff(const nlohmann::json& j, const std::string& path) {
    Object o(j, path, {"code", "on", "off", "led_on", "led_off"});
    constexpr std::array<const char*, 4> kOnOffLed{"none", "green", "red", "green+red"};
    TOnOff e;
    e.Code = o.code("code");
    // Neither on nor off is what a device may hold (its list shows it as
    // "Ein+Aus"); a saved table must load back as it was.
    bool on = o.boolean("on"), off = o.boolean("off");
    // Art bit 0 means on and bit 1 means off. Both false gives 0 and is accepted.
    e.Art = (on ? 1 : 0) | (off ? 2 : 0);
    int ledOn = o.choice("led_on", kOnOffLed, 0), ledOff = o.choice("led_off", kOnOffLed, 0);
    // none 0, green bit 0, red bit 1, both: the choice index is the two bits.
    e.LED = static_cast<std::uint8_t>(ledOn | (ledOff << 2));
    return e;
}

int readDelay(const Object& o, const std::string& value, const std::string& unit) {
    // The value must be 0..127 and the unit defaults to "sec". For example, 5 "min" gives 5 + 128
    // = 133, which actionJson splits as 133 & 0x7F = 5 and bit 7 = 1.
    int v = o.integer(value, 0, 127, 0);
    int u = o.choice(unit, kUnits, 0);
    return v + 128 * u;
}

TAction readAction(const nlohmann::json& j, const std::string& path) {
    // The kind decides which fields belong; read it first.
    if (!j.is_object()) fail(path, "erwartet ein Objekt { ... }");
    if (!j.contains("kind")) fail(path + ".kind", "fehlt");
    const auto& kind = j.at("kind");
    // A kind that is not a string counts as neither input nor output and fails with the allowed
    // words.
    bool input = kind.is_string() && kind.get<std::string>() == "input";
    bool output = kind.is_string() && kind.get<std::string>() == "output";
    if (!input && !output) fail(path + ".kind", "erwartet \"output\" oder \"input\"");
    TAction a;
    if (input) {
        // Input entries allow only kind, pin and code, and their mode, exec and switch are stored
        // as 0.
        Object o(j, path, {"kind", "pin", "code"});
        a.InOut = 1;
        // The document counts pins from 1 and the table from 0.
        a.Channel = o.integer("pin", 1, kPinCount) - 1;
        a.Code = o.code("code");
        a.Modus = a.Exec = a.Art = 0;
        return a;
    }
    Object o(j, path,
             {"kind", "code", "pin", "mode", "exec", "switch", "led", "delay_on", "delay_on_unit", "delay_off",
              "delay_off_unit"});
    a.InOut = 0;
    a.Code = o.code("code");
    a.Channel = o.integer("pin", 1, kPinCount) - 1;
    // Mode, exec and switch have no fallback and must be given; led defaults to "none".
    a.Modus = o.choice("mode", kModes);
    a.Exec = o.choice("exec", kExec);
    a.Art = o.choice("switch", kSwitch);
    a.LED = static_cast<std::uint8_t>(o.choice("led", kLed, 0));
    a.DelayOn = readDelay(o, "delay_on", "delay_on_unit");
    a.DelayOff = readDelay(o, "delay_off", "delay_off_unit");
    return a;
}

void readPins(const Object& top, ActionTable& t) {
    const auto& pins = array(top, "pins");
    // The message names 8 entries, while the check is against kPinCount.
    if (pins.size() != kPinCount) fail("pins", "erwartet genau 8 Einträge, einen je I/O-Pin");
    for (std::size_t i = 0; i < pins.size(); ++i) {
        Object o(pins[i], indexed("pins", i), {"pin", "direction", "inverted"});
        int pin = o.integer("pin", 1, kPinCount);
        // Each entry's pin must equal its position, so pins[0] must say 1 and pins[1] must say 2.
        if (pin != static_cast<int>(i) + 1) fail(o.field("pin"), "erwartet " + std::to_string(i + 1) + " (Pins in ihrer Reihenfolge)");
        constexpr std::array<const char*, 2> kDirections{"output", "input"};
        // "input" has index 1, so only input pins set bit i in PinDirections.
        if (o.choice("direction", kDirections)) t.PinDirections = static_cast<std::uint8_t>(t.PinDirections | (1u << i));
        if (o.boolean("inverted")) t.PinInvert = static_cast<std::uint8_t>(t.PinInvert | (1u << i));
    }
}

}  // namespace

Json onOffJson(const TOnOff& e) {
    return Json{{"code", codeValue(e.Code)},
                {"on", static_cast<bool>(e.Art & 1)},
                {"off", static_cast<bool>(e.Art & 2)},
                {"led_on", onOffLed(e.LED, 0, 1)},
                {"led_off", onOffLed(e.LED, 2, 3)}};
}

Json actionJson(const TAction& a) {
    // An out-of-range stored value becomes "" instead of an out-of-bounds index.
    auto word = [](const auto& words, int v) { return (v >= 0 && v < static_cast<int>(words.size())) ? words[v] : ""; };
    if (a.InOut == 1) return Json{{"kind", "input"}, {"pin", a.Channel + 1}, {"code", codeValue(a.Code)}};
    return Json{{"kind", "output"},
                {"code", codeValue(a.Code)},
                {"pin", a.Channel + 1},
                {"mode", word(kModes, a.Modus)},
                {"exec", word(kExec, a.Exec)},
                {"switch", word(kSwitch, a.Art)},
                {"led", word(kLed, a.LED)},
                {"delay_on", a.DelayOn & 0x7F},
                {"delay_on_unit", kUnits[(a.DelayOn >> 7) & 1]},
                {"delay_off", a.DelayOff & 0x7F},
                {"delay_off_unit", kUnits[(a.DelayOff >> 7) & 1]}};
}

Json pinsJson(std::uint8_t directions, std::uint8_t invert) {
    Json pins = Json::array();
    for (int i = 0; i < kPinCount; ++i)
        pins.push_back(Json{{"pin", i + 1},
                            {"direction", pinIsInput(directions, i) ? "input" : "output"},
                            {"inverted", static_cast<bool>((invert >> i) & 1u)}});
    return pins;
}

Json actionDocument(const ActionTable& t) {
    Json power = Json::array(), actions = Json::array();
    for (const auto& e : t.OnOffActions) power.push_back(onOffJson(e));
    for (const auto& a : t.OutputActions) actions.push_back(actionJson(a));
    // ordered_json keeps this insertion order, so written files always list their fields in the
    // same order.
    return Json{{"format", kDocumentFormat},
                {"version", kDocumentVersion},
                {"pins", pinsJson(t.PinDirections, t.PinInvert)},
                {"power", power},
                {"actions", actions}};
}

// Indents by two spaces and ends the text with a newline.
std::string actionDocumentText(const ActionTable& t) { return actionDocument(t).dump(2) + "\n"; }

std::string DocumentError::text() const {
    // An empty field comes only from the JSON syntax error, which stands on its own.
    if (field.empty()) return message;
    return "Feld \"" + field + "\": " + message;
}

std::variant<ActionTable, DocumentError> parseActionDocument(const std::string& text) {
    // With exceptions off, a syntax error yields a discarded value instead of throwing.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return DocumentError{"", "Die Datei ist kein gültiges JSON-Dokument."};
    try {
        // This parses as nlohmann::json, whose keys are sorted, so among several unknown keys the
        // first reported is the alphabetically first.
        Object top(j, "", {"format", "version", "pins", "power", "actions"});
        const auto& format = top.at("format");
        if (!format.is_string() || format.get<std::string>() != kDocumentFormat)
            fail("format", std::string("erwartet \"") + kDocumentFormat + "\"");
        // With lo and hi both set to kDocumentVersion, only the current version is accepted.
        top.integer("version", kDocumentVersion, kDocumentVersion);
        ActionTable t;
        // Sections are checked in this order (format, version, pins, power, actions), and the
        // first failure among them is the one returned.
        readPins(top, t);
        const auto& power = array(top, "power");
        for (std::size_t i = 0; i < power.size(); ++i) t.OnOffActions.push_back(readOnOff(power[i], indexed("power", i)));
        const auto& actions = array(top, "actions");
        for (std::size_t i = 0; i < actions.size(); ++i)
            t.OutputActions.push_back(readAction(actions[i], indexed("actions", i)));
        return t;
    } catch (const Bad& bad) {
        // Only Bad is caught here; exceptions of any other type pass through to the caller.
        return bad.error;
    }
}

}  // namespace rivo::actions
