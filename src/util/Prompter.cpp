/*
 * Maps each button set to its ordered buttons and each button to its German label.
 * DefaultAnswerPrompter records every message and question it gets as an entry, in order, and
 * answers questions through choose. By default choose takes the first button of the set. Test
 * prompters can override choose to script other answers while keeping the record.
 */
#include "util/Prompter.h"

namespace rivo::util {

// The order is the answer order: the first element is the default that choose and the message
// boxes pick.
std::vector<Button> buttonsOf(Buttons set) {
    switch (set) {
    case Buttons::Ok: return {Button::Ok};
    case Buttons::OkCancel: return {Button::Ok, Button::Cancel};
    case Buttons::YesNo: return {Button::Yes, Button::No};
    case Buttons::YesNoCancel: return {Button::Yes, Button::No, Button::Cancel};
    case Buttons::RetryIgnore: return {Button::Retry, Button::Ignore};
    case Buttons::AbortRetryIgnore: return {Button::Abort, Button::Retry, Button::Ignore};
    case Buttons::YesCancel: return {Button::Yes, Button::Cancel};
    }
    return {Button::Ok};
}

const char* buttonName(Button b) {
    switch (b) {
    case Button::Ok: return "OK";
    case Button::Cancel: return "Abbrechen";
    case Button::Yes: return "Ja";
    case Button::No: return "Nein";
    case Button::Retry: return "Wiederholen";
    case Button::Ignore: return "Ignorieren";
    case Button::Abort: return "Abbrechen";
    }
    return "OK";
}

void DefaultAnswerPrompter::message(const std::string& text, Icon icon) {
    // A message is stored as a non-question with Ok as its answer, so entries stay uniform.
    entries_.push_back({text, icon, false, Button::Ok});
}

Button DefaultAnswerPrompter::ask(const std::string& text, Buttons buttons, Icon icon) {
    // The answer is chosen before the entry is stored, so the entry records what was actually
    // answered.
    Button answer = choose(text, buttons);
    entries_.push_back({text, icon, true, answer});
    return answer;
}

Button DefaultAnswerPrompter::choose(const std::string&, Buttons buttons) {
    // For example, YesNoCancel gives Yes and OkCancel gives Ok.
    return buttonsOf(buttons).front();
}

std::vector<std::string> DefaultAnswerPrompter::texts() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.text);
    return out;
}

}  // namespace rivo::util
