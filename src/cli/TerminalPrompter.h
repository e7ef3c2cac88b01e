#pragma once
// Messages and questions in the terminal: texts go to stderr (stdout stays
// clean for --json), answers come from stdin. With --yes, or when stdin has
// nothing more to give, every question takes its default (first) answer,
// except a question that would write to the device on its own account
// (askBeforeWrite): that one writes only on an answer read from stdin, or
// with --init, and is answered "no" otherwise.
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "util/Prompter.h"

namespace rivo::cli {

// How the questions that would write to the device on their own account
// are answered.
enum class WriteQuestions {
    Ask,     // only an answer read from stdin writes
    Refuse,  // not asked at all: a command that only reads
    Accept,  // --init: the writing answer, and the suggested choice
};

// Said when nobody answered a question that would have written.
inline constexpr const char* kNothingWrittenUnasked =
    "Es wurde nichts in das Gerät geschrieben. Zum Initialisieren die Frage selbst beantworten oder den Befehl "
    "mit --init aufrufen (--yes genügt dafür nicht).";
// Said instead of the question by a command that only reads.
inline constexpr const char* kReadOnlyCommand =
    "Dieser Befehl liest nur und schreibt nichts in das Gerät. Zum Initialisieren den Befehl mit --init aufrufen.";

class TerminalPrompter : public util::Prompter {
public:
    TerminalPrompter(bool assumeDefaults, std::istream& in, std::ostream& out);
    void message(const std::string& text, util::Icon icon) override;
    util::Button ask(const std::string& text, util::Buttons buttons, util::Icon icon) override;
    util::Button askBeforeWrite(const std::string& text, util::Buttons buttons, util::Icon icon) override;
    // The same question where taking the default would throw away work:
    // nothing when nobody is there to answer (--yes, or standard input
    // closed), so that the caller keeps what it has.
    std::optional<util::Button> askPerson(const std::string& text, util::Buttons buttons, util::Icon icon);
    // A choice from a list: the chosen index, or -1 for cancel.
    int choose(const std::string& question, const std::vector<std::string>& items, int defaultIndex);
    // A choice whose answer is written to the device, by the rule of
    // askBeforeWrite: -1 unless somebody chose (or --init takes `suggested`).
    int chooseBeforeWrite(const std::string& question, const std::vector<std::string>& items, int suggested);
    void setWriteQuestions(WriteQuestions w) { writeQuestions_ = w; }

private:
    std::string readLine();
    void listChoices(const std::vector<std::string>& items, int defaultIndex, bool ownCancel);
    void showQuestion(const std::string& text, const std::vector<util::Button>& choices);
    static util::Button matching(const std::string& answer, const std::vector<util::Button>& choices);
    bool assumeDefaults_;
    WriteQuestions writeQuestions_ = WriteQuestions::Ask;
    std::istream& in_;
    std::ostream& out_;
};

// The message boxes' "\n\r" line breaks as plain newlines.
std::string terminalText(const std::string& text);

}  // namespace rivo::cli
