// The action table as a JSON document: written and read back unchanged,
// and every wrong field named.
#include <gtest/gtest.h>

#include "actions/ActionDocument.h"
#include "actions/ActionTexts.h"

using namespace rivo::actions;
using Json = nlohmann::json;

namespace {

ActionTable sample() {
    ActionTable t;
    t.PinDirections = 0b10100001;
    t.PinInvert = 0b00000110;
    t.OnOffActions = {{kAnyCode, 3, 0x05}, {{0x12, 0x34, 0, 0, 0, 0}, 1, 0x03}, {{1, 2, 3, 4, 5, 6}, 2, 0x08}};
    t.OutputActions = {
        {{0, 0, 0, 0, 0x1A, 0x2B}, 0, 2, 1, 2, 2, 1, 5, 255},
        {kAnyCode, 0, 7, 0, 1, 1, 2, 128, 0},
        {{0x12, 0, 0, 0, 0, 0x56}, 1, 0, 0, 0, 0, 0, 0, 0},
    };
    return t;
}

// Each error case starts from the valid sample document and changes one thing, so the reported
// field can only come from that change.
std::string withChange(const std::function<void(Json&)>& change) {
    Json j = Json::parse(actionDocumentText(sample()));
    change(j);
    return j.dump();
}

}  // namespace

TEST(ActionsDocument, WrittenAndReadBackUnchanged) {
    ActionTable t = sample();
    std::string text = actionDocumentText(t);
    auto back = parseActionDocument(text);
    // On failure the parse error's text is printed before the equality check is skipped.
    ASSERT_TRUE(std::holds_alternative<ActionTable>(back)) << std::get<DocumentError>(back).text();
    EXPECT_EQ(std::get<ActionTable>(back), t);
    // What a user reads in it.
    Json j = Json::parse(text);
    EXPECT_EQ(j["power"][0]["code"], "any");
    // Power LED 0x03 sets both "on" bits, written as "green+red". Entry 2's 0x08 sets only the
    // upper "off" bit, written as "red".
    EXPECT_EQ(j["power"][1]["led_on"], "green+red");
    EXPECT_EQ(j["power"][2]["led_off"], "red");
    EXPECT_EQ(j["actions"][0]["code"], "000000001A2B");
    // The stored byte 255 becomes 127 with the unit "min", the same minute reading that turns 130
    // into "2 min" in the table texts.
    EXPECT_EQ(j["actions"][0]["delay_off"], 127);
    EXPECT_EQ(j["actions"][0]["delay_off_unit"], "min");
    EXPECT_EQ(j["actions"][1]["delay_on"], 0);  // "0 min" stays as it was
    EXPECT_EQ(j["actions"][1]["delay_on_unit"], "min");
    // An input entry carries only kind, pin and code. The pin is the channel plus one, so channel
    // 0 is pin 1.
    EXPECT_EQ(j["actions"][2], (Json{{"kind", "input"}, {"pin", 1}, {"code", "120000000056"}}));
    // Bit 0 of PinDirections (0b10100001) makes pin 1 an input. Bit 1 of PinInvert (0b110) inverts
    // pin 2.
    EXPECT_EQ(j["pins"][0]["direction"], "input");
    EXPECT_EQ(j["pins"][1]["inverted"], true);
}

// Fields left out take zero: no LED colours and no delays. Pin 8 as an inverted input sets bit 7
// in both pin bytes, giving 0x80 twice.
TEST(ActionsDocument, OptionalFieldsAndShortCodes) {
    std::string text = R"({"format": "rivomatic-actions", "version": 1,
        "pins": [{"pin":1,"direction":"output","inverted":false},{"pin":2,"direction":"output","inverted":false},
                 {"pin":3,"direction":"output","inverted":false},{"pin":4,"direction":"output","inverted":false},
                 {"pin":5,"direction":"output","inverted":false},{"pin":6,"direction":"output","inverted":false},
                 {"pin":7,"direction":"output","inverted":false},{"pin":8,"direction":"input","inverted":true}],
        "power": [{"code": "1a2b", "on": true, "off": false}],
        "actions": [{"kind": "output", "code": "ABC", "pin": 4, "mode": "control", "exec": "pc-off", "switch": "off"}]})";
    auto r = parseActionDocument(text);
    ASSERT_TRUE(std::holds_alternative<ActionTable>(r)) << std::get<DocumentError>(r).text();
    const auto& t = std::get<ActionTable>(r);
    EXPECT_EQ(t.PinDirections, 0x80);
    EXPECT_EQ(t.PinInvert, 0x80);
    // "on" true and "off" false give art 1. "1a2b" is right-aligned like any short code text.
    EXPECT_EQ(t.OnOffActions.at(0), (TOnOff{{0, 0, 0, 0, 0x1A, 0x2B}, 1, 0}));
    // Pin 4 is stored as channel 3, and "ABC" becomes 0x0A 0xBC in the last two bytes.
    EXPECT_EQ(t.OutputActions.at(0), (TAction{{0, 0, 0, 0, 0x0A, 0xBC}, 0, 3, 1, 1, 1, 0, 0, 0}));
}

// Each case gives the field path the error must name and a part of its German message. The path is
// empty when the text is not a JSON object at all.
TEST(ActionsDocument, FirstBadFieldIsNamed) {
    struct Case {
        std::string text;
        std::string field;
        std::string message;  // a part of it
    } cases[] = {
        {"{", "", "kein gültiges JSON"},
        {"[]", "", "Objekt"},
        {withChange([](Json& j) { j["format"] = "other"; }), "format", "rivomatic-actions"},
        {withChange([](Json& j) { j["version"] = 2; }), "version", "von 1 bis 1"},
        {withChange([](Json& j) { j.erase("power"); }), "power", "fehlt"},
        {withChange([](Json& j) { j["extra"] = 1; }), "extra", "unbekanntes Feld"},
        {withChange([](Json& j) { j["pins"].erase(7); }), "pins", "genau 8"},
        {withChange([](Json& j) { j["pins"][3]["pin"] = 5; }), "pins[3].pin", "erwartet 4"},
        {withChange([](Json& j) { j["pins"][2]["direction"] = "in"; }), "pins[2].direction", "\"input\""},
        {withChange([](Json& j) { j["pins"][2]["inverted"] = 1; }), "pins[2].inverted", "true oder false"},
        {withChange([](Json& j) { j["power"][1]["code"] = "0000"; }), "power[1].code", texts::kCodeAllZero},
        {withChange([](Json& j) { j["power"][1]["code"] = "1234567890ABC"; }), "power[1].code", texts::kCodeInvalid},
        {withChange([](Json& j) { j["power"][1]["code"] = ""; }), "power[1].code", texts::kCodeMissing},
        {withChange([](Json& j) { j["power"][1]["code"] = 12; }), "power[1].code", "Hexadezimal"},
        {withChange([](Json& j) { j["power"][0]["led_on"] = "blue"; }), "power[0].led_on", "\"green+red\""},
        {withChange([](Json& j) { j["power"][0]["colour"] = "red"; }), "power[0].colour", "unbekanntes Feld"},
        {withChange([](Json& j) { j["actions"][0]["kind"] = "both"; }), "actions[0].kind", "\"output\""},
        {withChange([](Json& j) { j["actions"][0].erase("kind"); }), "actions[0].kind", "fehlt"},
        {withChange([](Json& j) { j["actions"][0]["pin"] = 0; }), "actions[0].pin", "von 1 bis 8"},
        {withChange([](Json& j) { j["actions"][0]["pin"] = 9; }), "actions[0].pin", "von 1 bis 8"},
        {withChange([](Json& j) { j["actions"][0]["pin"] = -1; }), "actions[0].pin", "von 1 bis 8"},
        {withChange([](Json& j) { j["actions"][0]["pin"] = 2.5; }), "actions[0].pin", "ganze Zahl"},
        {withChange([](Json& j) { j["actions"][0]["pin"] = 18446744073709551615ull; }), "actions[0].pin", "von 1 bis 8"},
        {withChange([](Json& j) { j["actions"][0]["delay_on"] = 128; }), "actions[0].delay_on", "von 0 bis 127"},
        {withChange([](Json& j) { j["actions"][0]["delay_off_unit"] = "h"; }), "actions[0].delay_off_unit", "\"min\""},
        {withChange([](Json& j) { j["actions"][0].erase("mode"); }), "actions[0].mode", "fehlt"},
        {withChange([](Json& j) { j["actions"][1]["led"] = "green+red"; }), "actions[1].led", "\"red\""},
        {withChange([](Json& j) { j["actions"][2]["mode"] = "switch"; }), "actions[2].mode", "unbekanntes Feld"},
        {withChange([](Json& j) { j["actions"][2]["code"] = "any"; j["actions"][0]["pin"] = 0; }), "actions[0].pin",
         "von 1 bis 8"},  // the first of two bad fields
    };
    // Only a part of the message is checked, with find, so the surrounding wording can change
    // without breaking these cases.
    for (const auto& c : cases) {
        auto r = parseActionDocument(c.text);
        ASSERT_TRUE(std::holds_alternative<DocumentError>(r)) << c.field;
        const auto& e = std::get<DocumentError>(r);
        EXPECT_EQ(e.field, c.field) << e.text();
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.text();
    }
}

// Whatever a device holds comes back from its document unchanged: every
// mode and flag byte an entry can have, decoded as the table read does it.
TEST(ActionsDocument, EveryEntryADeviceHoldsRoundTrips) {
    // Decodes raw entry bytes, puts the entry into an otherwise empty table, writes and parses its
    // document, and compares. ASSERT in a lambda returns only from the lambda, so one failing
    // pattern does not end the loops.
    auto roundTrip = [](const std::vector<std::uint8_t>& bytes) {
        auto entry = decodeEntry(bytes.data(), bytes.size());
        ASSERT_TRUE(entry);
        ActionTable t;
        if (auto* onOff = std::get_if<TOnOff>(&*entry))
            t.OnOffActions.push_back(*onOff);
        else
            t.OutputActions.push_back(std::get<TAction>(*entry));
        auto back = parseActionDocument(actionDocumentText(t));
        char where[32];
        // The label holds the first four bytes in hex, enough to find the failing mode and flag
        // pattern among the thousands run.
        std::snprintf(where, sizeof where, "M=%02X F=%02X D=%02X %02X", bytes[0], bytes[1], bytes[2], bytes[3]);
        ASSERT_TRUE(std::holds_alternative<ActionTable>(back)) << where << ": " << std::get<DocumentError>(back).text();
        EXPECT_EQ(std::get<ActionTable>(back), t) << where;
    };
    // Every flag byte with every kind, mode and code length (mode bytes below
    // 32: pin 1, or a power entry without code bytes); the pin and the power
    // entries' code length with a few flag bytes, as they do not meet the flags.
    for (int m = 0; m < 256; ++m)
        for (int f = 0; f < 256; ++f) {
            // Mode bytes from 32 up are run with only four flag bytes, so the full flag sweep is
            // limited to the mode bytes below 32.
            if (m >= 32 && f != 0x00 && f != 0xF0 && f != 0x0F && f != 0xFF) continue;
            // Ten bytes cover the longest entry: mode, flag, two delay bytes and six code bytes.
            // 0x85 and 0x03 are read as delays or as code, depending on the flags.
            roundTrip({static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(f), 0x85, 0x03, 0x11, 0x22, 0x33, 0x44,
                       0x55, 0x66});
        }
    // Every delay byte, "0 min" and a set flag with a zero byte among them.
    for (int d = 0; d < 256; ++d)
        roundTrip({0x02, 0x30, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(255 - d), 0x11, 0x22, 0, 0, 0,
                   0});
}
