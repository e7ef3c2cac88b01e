/*
 * Implements the terminal side of the prompter. Each question is printed with numbered choices,
 * one trimmed line is read as the answer, and that answer is echoed so the transcript shows what
 * was chosen. An answer matches a choice by its number, counted from 1, or by its exact name.
 * Plain questions fall back to their first choice. The write questions check writeQuestions_ first
 * and, when they do ask, fall back to the choice that leaves the device unchanged.
 */
#include "cli/TerminalPrompter.h"

#include <algorithm>

#include "util/Text.h"

namespace rivo::cli {

TerminalPrompter::TerminalPrompter(bool assumeDefaults, std::istream& in, std::ostream& out)
    : assumeDefaults_(assumeDefaults), in_(in), out_(out) {}

// Only carriage returns are dropped, so "a\n\rb" prints as two lines; every other character passes
// through unchanged.
std::string terminalText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        out += text[i];
    }
    return out;
}

void TerminalPrompter::message(const std::string& text, util::Icon) { out_ << terminalText(text) << "\n"; }

std::string TerminalPrompter::readLine() {
    std::string line;
    // With assumeDefaults_ set, stdin is never read. The empty result, like end of input, then
    // selects each caller's default.
    if (assumeDefaults_ || !std::getline(in_, line)) return {};
    return util::trim(line);
}

void TerminalPrompter::showQuestion(const std::string& text, const std::vector<util::Button>& choices) {
    out_ << terminalText(text) << "\n";
    for (std::size_t i = 0; i < choices.size(); ++i)
        out_ << "  [" << i + 1 << "] " << util::buttonName(choices[i]) << (i == 0 ? " (Vorgabe)" : "") << "\n";
    out_ << "> " << std::flush;
}

// An answer that matches nothing, including an empty one, gives the first choice, which
// showQuestion marks as the default.
util::Button TerminalPrompter::matching(const std::string& answer, const std::vector<util::Button>& choices) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (answer == std::to_string(i + 1) || answer == util::buttonName(choices[i])) return choices[i];
    return choices.front();
}

util::Button TerminalPrompter::ask(const std::string& text, util::Buttons buttons, util::Icon) {
    auto choices = util::buttonsOf(buttons);
    showQuestion(text, choices);
    std::string answer = readLine();
    // Under --yes the default's name is echoed instead of the empty line, so the output reads as
    // if it had been typed.
    out_ << (assumeDefaults_ ? util::buttonName(choices[0]) : answer) << "\n";
    return matching(answer, choices);
}

std::optional<util::Button> TerminalPrompter::askPerson(const std::string& text, util::Buttons buttons, util::Icon) {
    auto choices = util::buttonsOf(buttons);
    showQuestion(text, choices);
    std::string line;
    // Unlike ask, getting no answer yields nullopt rather than the first choice. An empty line
    // that was actually read still goes to matching and picks the first choice.
    if (assumeDefaults_ || !std::getline(in_, line)) {
        out_ << "(keine Antwort)\n";
        return std::nullopt;
    }
    std::string answer = util::trim(line);
    out_ << answer << "\n";
    return matching(answer, choices);
}

util::Button TerminalPrompter::askBeforeWrite(const std::string& text, util::Buttons buttons, util::Icon) {
    auto choices = util::buttonsOf(buttons);
    // The first button is taken as the writing answer and the last as the one that keeps the
    // device as it is.
    const util::Button writes = choices.front(), keeps = choices.back();
    out_ << terminalText(text) << "\n";
    switch (writeQuestions_) {
    case WriteQuestions::Accept: out_ << "> " << util::buttonName(writes) << " (--init)\n"; return writes;
    case WriteQuestions::Refuse: out_ << kReadOnlyCommand << "\n"; return keeps;
    case WriteQuestions::Ask: break;
    }
    for (std::size_t i = 0; i < choices.size(); ++i)
        out_ << "  [" << i + 1 << "] " << util::buttonName(choices[i]) << (choices[i] == keeps ? " (Vorgabe)" : "")
             << "\n";
    out_ << "> " << std::flush;
    std::string answer = readLine();
    // An empty answer echoes the keeping choice and then matches nothing below, so it ends with
    // the message and keeps. Under --yes the code also lands here, because readLine returns empty.
    out_ << (answer.empty() ? util::buttonName(keeps) : answer) << "\n";
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (answer == std::to_string(i + 1) || answer == util::buttonName(choices[i])) return choices[i];
    out_ << kNothingWrittenUnasked << "\n";
    return keeps;
}

void TerminalPrompter::listChoices(const std::vector<std::string>& items, int defaultIndex, bool ownCancel) {
    for (std::size_t i = 0; i < items.size(); ++i)
        out_ << "  [" << i + 1 << "] " << items[i] << (static_cast<int>(i) == defaultIndex ? " (Vorgabe)" : "") << "\n";
    if (!ownCancel) out_ << "  [0] " << util::buttonName(util::Button::Cancel) << "\n";
    out_ << "> " << std::flush;
}

int TerminalPrompter::choose(const std::string& question, const std::vector<std::string>& items, int defaultIndex) {
    // A list with an "Abbrechen" of its own gets no second one: "0" then
    // picks that entry.
    auto own = std::find(items.begin(), items.end(), util::buttonName(util::Button::Cancel));
    out_ << terminalText(question) << "\n";
    // Passing whether the list has its own cancel entry suppresses the extra "[0]" line in that
    // case.
    listChoices(items, defaultIndex, own != items.end());
    std::string answer = readLine();
    out_ << answer << "\n";
    if (answer.empty()) return defaultIndex;
    // For items {"Sichern", "Abbrechen"}, "0" returns 1, the index of the list's own cancel entry;
    // without such an entry it returns -1.
    if (answer == "0") return own == items.end() ? -1 : static_cast<int>(own - items.begin());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (answer == std::to_string(i + 1) || answer == items[i]) return static_cast<int>(i);
    return -1;
}

int TerminalPrompter::chooseBeforeWrite(const std::string& question, const std::vector<std::string>& items,
                                        int suggested) {
    out_ << terminalText(question) << "\n";
    switch (writeQuestions_) {
    case WriteQuestions::Accept:
        out_ << "> " << items[static_cast<std::size_t>(suggested)] << " (--init)\n";
        return suggested;
    case WriteQuestions::Refuse: out_ << kReadOnlyCommand << "\n"; return -1;
    case WriteQuestions::Ask: break;
    }
    // Nothing is chosen unless somebody chooses.
    listChoices(items, -1, false);
    std::string answer = readLine();
    out_ << answer << "\n";
    for (std::size_t i = 0; i < items.size(); ++i)
        if (answer == std::to_string(i + 1) || answer == items[i]) return static_cast<int>(i);
    // "0" is an explicit cancel, so only other unmatched answers, empty ones included, explain
    // that nothing was written.
    if (answer != "0") out_ << kNothingWrittenUnasked << "\n";
    return -1;
}

}  // namespace rivo::cli
