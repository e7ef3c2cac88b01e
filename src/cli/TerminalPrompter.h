#pragma once
// Messages and questions in the terminal: texts go to stderr (stdout stays
// clean for --json), answers come from stdin. With --yes, or when stdin has
// nothing more to give, every question takes its default (first) answer.
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "util/Prompter.h"

namespace rivo::cli {

class TerminalPrompter : public util::Prompter {
public:
    TerminalPrompter(bool assumeDefaults, std::istream& in, std::ostream& out);
    void message(const std::string& text, util::Icon icon) override;
    util::Button ask(const std::string& text, util::Buttons buttons, util::Icon icon) override;
    // The same question where taking the default would throw away work:
    // nothing when nobody is there to answer (--yes, or standard input
    // closed), so that the caller keeps what it has.
    std::optional<util::Button> askPerson(const std::string& text, util::Buttons buttons, util::Icon icon);
    // A choice from a list: the chosen index, or -1 for cancel.
    int choose(const std::string& question, const std::vector<std::string>& items, int defaultIndex);

private:
    std::string readLine();
    void showQuestion(const std::string& text, const std::vector<util::Button>& choices);
    static util::Button matching(const std::string& answer, const std::vector<util::Button>& choices);
    bool assumeDefaults_;
    std::istream& in_;
    std::ostream& out_;
};

// The message boxes' "\n\r" line breaks as plain newlines.
std::string terminalText(const std::string& text);

}  // namespace rivo::cli
