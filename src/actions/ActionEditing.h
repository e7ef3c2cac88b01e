#pragma once
// The checks and conversions of the two action editors, apart from their
// windows, so the terminal applies the same rules.
#include <optional>
#include <string>

#include "actions/ActionTable.h"

namespace rivo::actions {

// The outcome of an editor's validation: nothing (passes), a message that
// keeps the editor open, or a question whose "Ja" lets it pass.
struct EditorCheck {
    enum class Kind { Pass, Message, Question };
    Kind kind = Kind::Pass;
    std::string text;
    static EditorCheck pass() { return {}; }
    bool passed() const { return kind == Kind::Pass; }
};

// What the power editor shows. LED choices: 0 none, 1 green, 2 red.
struct OnOffInput {
    std::string codeText;
    bool allCodes = false;
    bool on = false;
    bool off = false;
    int ledOn = 0;
    int ledOff = 0;
};
OnOffInput onOffInputFrom(const TOnOff& entry);
// First failing check: code missing, code invalid, code all zero, neither on
// nor off.
EditorCheck validateOnOff(const OnOffInput& in);
// Only for input that passed validateOnOff.
TOnOff onOffFromInput(const OnOffInput& in);

// What the output editor shows. Indexes -1 mean nothing selected; delays as
// typed, with the unit index (0 sec, 1 min).
struct ActionInput {
    bool inputEvent = false;
    std::string codeText;     // output page
    bool allCodes = false;
    std::string codeTextIn;   // input page
    int channelOut = -1;
    int channelIn = -1;
    int modus = -1;
    int exec = -1;
    int art = -1;
    std::string delayOn = "0";
    int delayOnUnit = 0;
    std::string delayOff = "0";
    int delayOffUnit = 0;
    int led = 0;
};
ActionInput actionInputFrom(const TAction& action);
// First failing check of the page shown, in the editor's order; the last
// step (pin configured the other way) is a Question.
EditorCheck validateAction(const ActionInput& in, std::uint8_t pinDirections);
// Only for input that passed validateAction.
TAction actionFromInput(const ActionInput& in);

}  // namespace rivo::actions
