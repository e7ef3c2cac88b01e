#pragma once
// How the core tells or asks the user something. The desktop program shows
// message boxes, the terminal prints and reads, tests script the answers.
#include <string>
#include <vector>

namespace rivo::util {

// Plain: a box with text and buttons only, no icon.
enum class Icon { Information, Question, Warning, Error, Plain };

enum class Button { Ok, Cancel, Yes, No, Retry, Ignore, Abort };

// The button sets the program uses; the first button is the default answer.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryIgnore, AbortRetryIgnore, YesCancel, RetryCancel };

std::vector<Button> buttonsOf(Buttons set);
const char* buttonName(Button b);  // "OK", "Abbrechen", "Ja", ...

class Prompter {
public:
    virtual ~Prompter() = default;
    // A message with only an OK button.
    virtual void message(const std::string& text, Icon icon = Icon::Information) = 0;
    // A question; returns one of the buttons of the set.
    virtual Button ask(const std::string& text, Buttons buttons, Icon icon = Icon::Question) = 0;
    // A question whose first button writes to the device something the
    // command or window was not opened for (a fresh configuration over a
    // blank memory, a hardware version), and whose last button writes
    // nothing. Only an answer somebody gave may write: a front end that
    // answers questions by default (a script, a closed input) must answer
    // with the last button. A message box always has somebody to answer it.
    virtual Button askBeforeWrite(const std::string& text, Buttons buttons, Icon icon) {
        return ask(text, buttons, icon);
    }
};

// Answers every question with the first button of its set and keeps every
// text it was given; for scripts (--yes) and as the base of test prompters.
class DefaultAnswerPrompter : public Prompter {
public:
    struct Entry {
        std::string text;
        Icon icon;
        bool question;
        Button answer;
    };
    void message(const std::string& text, Icon icon) override;
    Button ask(const std::string& text, Buttons buttons, Icon icon) override;
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> texts() const;
    void clear() { entries_.clear(); }

protected:
    virtual Button choose(const std::string& text, Buttons buttons);
    std::vector<Entry> entries_;
};

}  // namespace rivo::util
