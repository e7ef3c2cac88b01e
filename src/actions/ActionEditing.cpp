/*
 * Converts stored power and output entries into editor fields and back, and checks editor input by
 * one set of rules. An editor fills its fields with onOffInputFrom or actionInputFrom and runs
 * validateOnOff or validateAction. Only for a passing result, or a Question answered with "Ja",
 * does it build the entry again with onOffFromInput or actionFromInput. Codes go through
 * editorCodeText and checkCode, and delays through delayValue, so both editors refuse the same
 * text.
 */
#include "actions/ActionEditing.h"

#include "actions/ActionTexts.h"

namespace rivo::actions {

namespace {

EditorCheck message(const char* text) { return {EditorCheck::Kind::Message, text}; }
EditorCheck question(const char* text) { return {EditorCheck::Kind::Question, text}; }

// The code box as the editors show a stored code: the any-code value as the
// ticked box with an empty text, the empty code as an empty text.
std::string editorCodeText(const T6ByteArray& code) {
    if (isAnyCode(code) || isEmptyCode(code)) return {};
    return codeText(code);
}

// The delay box holds digits only; anything else counts as too large, so it
// is refused with the delay message rather than read as some other number.
// Leading zeros ("0005") do not count: the value is what is checked.
int delayValue(const std::string& text) {
    constexpr int kTooLarge = 1000;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return kTooLarge;
        v = v * 10 + (c - '0');
        // Stopping at 1000 keeps a long digit string from overflowing int: "99999" returns 1000 at
        // its fourth digit. An empty text gives 0.
        if (v >= kTooLarge) return kTooLarge;
    }
    return v;
}

// Shared by both editors and both pages: missing, invalid, all zero.
std::optional<EditorCheck> checkCode(const std::string& text, bool allCodes) {
    // With all codes ticked, an empty text gets past the missing check and skips the all-zero
    // check. The order of the three checks decides which message is shown.
    if (text.empty() && !allCodes) return message(texts::kCodeMissing);
    if (!Validate_FBCode(text)) return message(texts::kCodeInvalid);
    if (!allCodes && isAllZeroCodeText(text)) return message(texts::kCodeAllZero);
    return std::nullopt;
}

}  // namespace

OnOffInput onOffInputFrom(const TOnOff& e) {
    OnOffInput in;
    in.allCodes = isAnyCode(e.Code);
    in.codeText = editorCodeText(e.Code);
    // Art bit 1 is on and bit 2 is off. LED bits 0 and 1 are green and red when on, bits 2 and 3
    // when off. Green is tested first, so a green+red value shows as green.
    in.on = e.Art & 1;
    in.off = e.Art & 2;
    in.ledOn = (e.LED & 1) ? 1 : (e.LED & 2) ? 2 : 0;
    in.ledOff = (e.LED & 4) ? 1 : (e.LED & 8) ? 2 : 0;
    return in;
}

EditorCheck validateOnOff(const OnOffInput& in) {
    if (auto bad = checkCode(in.codeText, in.allCodes)) return *bad;
    if (!in.on && !in.off) return message(texts::kNoOnNoOff);
    return EditorCheck::pass();
}

TOnOff onOffFromInput(const OnOffInput& in) {
    TOnOff e;
    e.Code = codeFromText(in.codeText, in.allCodes).value_or(kEmptyCode);
    // Each LED choice sets exactly one bit, so a green+red value read from a device comes back as
    // green only.
    e.Art = (in.on ? 1 : 0) | (in.off ? 2 : 0);
    std::uint8_t led = 0;
    if (in.ledOn == 1) led |= 1;
    if (in.ledOn == 2) led |= 2;
    if (in.ledOff == 1) led |= 4;
    if (in.ledOff == 2) led |= 8;
    e.LED = led;
    return e;
}

ActionInput actionInputFrom(const TAction& a) {
    ActionInput in;
    in.inputEvent = a.InOut == 1;
    in.allCodes = isAnyCode(a.Code);
    in.codeText = editorCodeText(a.Code);
    // Both pages start with the same code and pin, so switching the page keeps them.
    in.codeTextIn = in.codeText;
    in.channelOut = a.Channel;
    in.channelIn = a.Channel;
    in.modus = a.Modus;
    in.exec = a.Exec;
    in.art = a.Art;
    // Bit 7 of a stored delay is the unit: 133 shows as "5" with unit 1 (min).
    in.delayOn = std::to_string(a.DelayOn % 128);
    in.delayOnUnit = a.DelayOn / 128;
    in.delayOff = std::to_string(a.DelayOff % 128);
    in.delayOffUnit = a.DelayOff / 128;
    in.led = a.LED == 0 ? 0 : a.LED == 1 ? 1 : 2;
    return in;
}

EditorCheck validateAction(const ActionInput& in, std::uint8_t pinDirections) {
    if (in.inputEvent) {
        // An input event is never checked with allCodes, so the any-code box does not apply to it.
        if (auto bad = checkCode(in.codeTextIn, false)) return *bad;
        if (in.channelIn < 0) return message(texts::kNoPin);
        // True from checkPinDirection means the pin is set the other way, here an output pin for
        // an input event.
        if (checkPinDirection(pinDirections, in.channelIn, 0)) return question(texts::kUseOutputPinAnyway);
        return EditorCheck::pass();
    }
    if (auto bad = checkCode(in.codeText, in.allCodes)) return *bad;
    if (in.channelOut < 0) return message(texts::kNoPin);
    if (in.modus < 0) return message(texts::kNoMode);
    if (in.art < 0) return message(texts::kNoArt);
    if (in.exec < 0) return message(texts::kNoExec);
    // A delay has seven value bits, so 127 is the largest. Text that is not digits reads as 1000
    // and fails here too.
    if (delayValue(in.delayOn) > 127 || delayValue(in.delayOff) > 127) return message(texts::kDelayTooLarge);
    if (checkPinDirection(pinDirections, in.channelOut, 1)) return question(texts::kUseInputPinAnyway);
    return EditorCheck::pass();
}

TAction actionFromInput(const ActionInput& in) {
    TAction a{};
    if (in.inputEvent) {
        a.InOut = 1;
        a.Code = codeFromText(in.codeTextIn).value_or(kEmptyCode);
        a.Channel = in.channelIn;
        a.Modus = a.Exec = a.Art = 0;
        return a;
    }
    a.InOut = 0;
    a.Code = codeFromText(in.codeText, in.allCodes).value_or(kEmptyCode);
    a.Channel = in.channelOut;
    a.Modus = in.modus;
    a.Exec = in.exec;
    a.Art = in.art;
    a.LED = static_cast<std::uint8_t>(in.led == 1 ? 1 : in.led == 2 ? 2 : 0);
    // An empty box stores 0 whatever the unit is. Otherwise the unit goes into bit 7: "5" with
    // unit 1 gives 133, and "0" min gives 128.
    a.DelayOn = in.delayOn.empty() ? 0 : delayValue(in.delayOn) + 128 * in.delayOnUnit;
    a.DelayOff = in.delayOff.empty() ? 0 : delayValue(in.delayOff) + 128 * in.delayOffUnit;
    return a;
}

}  // namespace rivo::actions
