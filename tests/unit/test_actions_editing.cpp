// The two action editors' checks and conversions, in their order.
#include <gtest/gtest.h>

#include "actions/ActionEditing.h"
#include "actions/ActionTexts.h"

using namespace rivo::actions;
namespace t = rivo::actions::texts;
using Kind = EditorCheck::Kind;

namespace {

// Sets only the code text, the all-codes flag and the on and off ticks; the LED choices keep their
// defaults unless a test sets them afterwards.
OnOffInput onOff(std::string code, bool all, bool on, bool off) {
    OnOffInput in;
    in.codeText = std::move(code);
    in.allCodes = all;
    in.on = on;
    in.off = off;
    return in;
}

// Page with every field chosen and a valid code, which passes with pin mask 1. Each validation
// case below breaks a copy of it.
ActionInput outputPage() {
    ActionInput in;
    in.codeText = "1A2B";
    in.channelOut = 1;
    in.modus = 0;
    in.exec = 2;
    in.art = 1;
    return in;
}

}  // namespace

// Most failing cases also break a later check, so the expected text shows which check runs first:
// missing code, then an invalid code, then an all-zero code, then no on or off ticked. An empty
// code passes only with all codes set.
TEST(ActionsEditing, OnOffValidationOrder) {
    struct Case {
        OnOffInput in;
        Kind kind;
        const char* text;
    } cases[] = {
        {onOff("", false, false, false), Kind::Message, t::kCodeMissing},
        {onOff("12345678901234", false, false, false), Kind::Message, t::kCodeInvalid},
        {onOff("XYZ", true, true, false), Kind::Message, t::kCodeInvalid},  // checked even with all codes
        {onOff("0000", false, true, true), Kind::Message, t::kCodeAllZero},
        {onOff("1A2B", false, false, false), Kind::Message, t::kNoOnNoOff},
        {onOff("", true, false, true), Kind::Pass, ""},
        {onOff("1A2B", false, true, false), Kind::Pass, ""},
    };
    for (const auto& c : cases) {
        auto r = validateOnOff(c.in);
        // The code text is printed with a failure to tell the cases apart.
        EXPECT_EQ(r.kind, c.kind) << c.in.codeText;
        EXPECT_EQ(r.text, c.text) << c.in.codeText;
    }
}

TEST(ActionsEditing, OnOffConversions) {
    OnOffInput in = onOff("1A2B", false, true, true);
    in.ledOn = 1;
    in.ledOff = 2;
    // The hex text is right-aligned into the six code bytes, so "1A2B" fills only the last two.
    // Both ticks give Art 3, and ledOn 1 with ledOff 2 combine to 0x09.
    TOnOff e = onOffFromInput(in);
    EXPECT_EQ(e.Code, (T6ByteArray{0, 0, 0, 0, 0x1A, 0x2B}));
    EXPECT_EQ(e.Art, 3);
    EXPECT_EQ(e.LED, 0x01 | 0x08);
    EXPECT_EQ(onOffFromInput(onOff("", true, false, true)).Code, kAnyCode);

    // Opening shows what was stored; Art 0 (as read from a device) ticks nothing.
    OnOffInput shown = onOffInputFrom(e);
    // Shown as twelve hex digits with the leading zeros kept. Saving that text again gives an
    // equal entry.
    EXPECT_EQ(shown.codeText, "000000001A2B");
    EXPECT_FALSE(shown.allCodes);
    EXPECT_EQ(onOffFromInput(shown), e);
    OnOffInput any = onOffInputFrom({kAnyCode, 0, 0x06});
    EXPECT_TRUE(any.allCodes);
    EXPECT_EQ(any.codeText, "");
    EXPECT_FALSE(any.on || any.off);
    EXPECT_EQ(any.ledOn, 2);
    EXPECT_EQ(any.ledOff, 1);  // green wins when both bits are set
    // An empty stored code is shown as empty text, as the any-code value is.
    EXPECT_EQ(onOffInputFrom({kEmptyCode, 1, 0}).codeText, "");
}

// Each case breaks a copy of the full page in two fields, so the message shows the order of the
// checks. The order is code, pin, mode, art, exec, then both delays, and only then the question
// about an input pin. A delay of 127 passes and 128 fails. An empty off delay passes.
TEST(ActionsEditing, OutputPageValidationOrder) {
    // Copies the valid page and lets the case change it.
    auto with = [](auto change) {
        ActionInput in = outputPage();
        change(in);
        return in;
    };
    struct Case {
        const char* what;
        ActionInput in;
        Kind kind;
        const char* text;
    } cases[] = {
        {"no code", with([](ActionInput& i) { i.codeText.clear(); i.channelOut = -1; }), Kind::Message, t::kCodeMissing},
        {"bad code", with([](ActionInput& i) { i.codeText = "12G"; i.modus = -1; }), Kind::Message, t::kCodeInvalid},
        {"zero code", with([](ActionInput& i) { i.codeText = "000"; }), Kind::Message, t::kCodeAllZero},
        {"no pin", with([](ActionInput& i) { i.channelOut = -1; i.modus = -1; }), Kind::Message, t::kNoPin},
        {"no mode", with([](ActionInput& i) { i.modus = -1; i.art = -1; }), Kind::Message, t::kNoMode},
        {"no art", with([](ActionInput& i) { i.art = -1; i.exec = -1; }), Kind::Message, t::kNoArt},
        {"no exec", with([](ActionInput& i) { i.exec = -1; i.delayOn = "200"; }), Kind::Message, t::kNoExec},
        {"on delay", with([](ActionInput& i) { i.delayOn = "128"; }), Kind::Message, t::kDelayTooLarge},
        {"off delay", with([](ActionInput& i) { i.delayOff = "999"; }), Kind::Message, t::kDelayTooLarge},
        {"input pin", with([](ActionInput& i) { i.channelOut = 0; }), Kind::Question, t::kUseInputPinAnyway},
        {"all codes", with([](ActionInput& i) { i.codeText.clear(); i.allCodes = true; }), Kind::Pass, ""},
        {"delay 127", with([](ActionInput& i) { i.delayOn = "127"; i.delayOff = ""; }), Kind::Pass, ""},
        // Leading zeros do not count, the value does.
        {"leading zeros", with([](ActionInput& i) { i.delayOn = "0005"; i.delayOff = "0000000000000127"; }), Kind::Pass,
         ""},
        {"zeros then 128", with([](ActionInput& i) { i.delayOff = "0128"; }), Kind::Message, t::kDelayTooLarge},
        {"long number", with([](ActionInput& i) { i.delayOn = "99999999999999999999"; }), Kind::Message,
         t::kDelayTooLarge},
    };
    for (const auto& c : cases) {
        auto r = validateAction(c.in, 0b00000001);  // pin 1 is an input
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.text, c.text) << c.what;
    }
}

// Input events are checked on codeTextIn and channelIn. The output page's code and all-codes flag
// are ignored, so an empty codeTextIn is still missing.
TEST(ActionsEditing, InputPageValidationOrder) {
    ActionInput in;
    in.inputEvent = true;
    in.codeText = "1234";  // the output page's fields do not count here
    in.allCodes = true;
    EXPECT_EQ(validateAction(in, 0).text, t::kCodeMissing);
    in.codeTextIn = "12345678901Z";
    EXPECT_EQ(validateAction(in, 0).text, t::kCodeInvalid);
    in.codeTextIn = "0";
    EXPECT_EQ(validateAction(in, 0).text, t::kCodeAllZero);
    in.codeTextIn = "ABCD";
    EXPECT_EQ(validateAction(in, 0).text, t::kNoPin);
    in.channelIn = 3;
    auto q = validateAction(in, 0);  // every pin an output
    EXPECT_EQ(q.kind, Kind::Question);
    EXPECT_EQ(q.text, t::kUseOutputPinAnyway);
    // Bit 3 of the mask marks channel 3 as an input, so the question goes away.
    EXPECT_TRUE(validateAction(in, 0b00001000).passed());
}

TEST(ActionsEditing, ActionConversions) {
    ActionInput in = outputPage();
    in.delayOn = "127";
    in.delayOnUnit = 1;
    in.delayOff = "005";
    in.led = 2;
    // Unit 1 is folded into the stored byte: on-delay 127 in unit 1 is stored as 255, while "005"
    // in the default unit becomes 5.
    TAction a = actionFromInput(in);
    // InOut 0 marks an output-page action.
    EXPECT_EQ(a.InOut, 0);
    EXPECT_EQ(a.Code, (T6ByteArray{0, 0, 0, 0, 0x1A, 0x2B}));
    EXPECT_EQ(a.Channel, 1);
    EXPECT_EQ(a.Exec, 2);
    EXPECT_EQ(a.Art, 1);
    EXPECT_EQ(a.LED, 2);
    EXPECT_EQ(a.DelayOn, 255);
    EXPECT_EQ(a.DelayOff, 5);
    // Opening shows it again the same way, and saving gives it back unchanged.
    ActionInput shown = actionInputFrom(a);
    EXPECT_EQ(shown.delayOn, "127");
    EXPECT_EQ(shown.delayOnUnit, 1);
    EXPECT_EQ(actionFromInput(shown), a);

    TAction stored{{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, 0, 4, 1, 0, 2, 1, 0, 0};
    // Code bytes are shown as uppercase hex digits, two per byte.
    EXPECT_EQ(actionInputFrom(stored).codeText, "123456789ABC");
    EXPECT_EQ(actionFromInput(actionInputFrom(stored)), stored);

    TAction any = stored;
    any.Code = kAnyCode;
    // The any-code value opens with all codes ticked and no text, and saving turns it back into
    // that value.
    ActionInput anyShown = actionInputFrom(any);
    EXPECT_TRUE(anyShown.allCodes);
    EXPECT_EQ(anyShown.codeText, "");
    EXPECT_EQ(actionFromInput(anyShown).Code, kAnyCode);

    // An input event keeps only code and pin.
    ActionInput ev = in;
    ev.inputEvent = true;
    ev.allCodes = true;
    ev.codeTextIn = "ABCD";
    ev.channelIn = 6;
    TAction e = actionFromInput(ev);
    // InOut is 1 and Channel comes from channelIn. The delays, LED and other choices copied from
    // the output page are all zeroed, and allCodes does not replace the code.
    EXPECT_EQ(e, (TAction{{0, 0, 0, 0, 0xAB, 0xCD}, 1, 6, 0, 0, 0, 0, 0, 0}));

    // A new action opens empty: no code, nothing chosen, delays "0" in seconds.
    ActionInput fresh = actionInputFrom(clearAktAction(0));
    EXPECT_EQ(fresh.codeText, "");
    EXPECT_FALSE(fresh.allCodes);
    EXPECT_EQ(fresh.channelOut, -1);
    EXPECT_EQ(fresh.delayOn, "0");
    EXPECT_EQ(fresh.delayOnUnit, 0);
    EXPECT_EQ(fresh.led, 0);
}
