#include "cli/TerminalPrompter.h"

#include <algorithm>

#include "util/Text.h"

namespace rivo::cli {

TerminalPrompter::TerminalPrompter(bool assumeDefaults, std::istream& in, std::ostream& out)
    : assumeDefaults_(assumeDefaults), in_(in), out_(out) {}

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
    if (assumeDefaults_ || !std::getline(in_, line)) return {};
    return util::trim(line);
}

void TerminalPrompter::showQuestion(const std::string& text, const std::vector<util::Button>& choices) {
    out_ << terminalText(text) << "\n";
    for (std::size_t i = 0; i < choices.size(); ++i)
        out_ << "  [" << i + 1 << "] " << util::buttonName(choices[i]) << (i == 0 ? " (Vorgabe)" : "") << "\n";
    out_ << "> " << std::flush;
}

util::Button TerminalPrompter::matching(const std::string& answer, const std::vector<util::Button>& choices) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (answer == std::to_string(i + 1) || answer == util::buttonName(choices[i])) return choices[i];
    return choices.front();
}

util::Button TerminalPrompter::ask(const std::string& text, util::Buttons buttons, util::Icon) {
    auto choices = util::buttonsOf(buttons);
    showQuestion(text, choices);
    std::string answer = readLine();
    out_ << (assumeDefaults_ ? util::buttonName(choices[0]) : answer) << "\n";
    return matching(answer, choices);
}

std::optional<util::Button> TerminalPrompter::askPerson(const std::string& text, util::Buttons buttons, util::Icon) {
    auto choices = util::buttonsOf(buttons);
    showQuestion(text, choices);
    std::string line;
    if (assumeDefaults_ || !std::getline(in_, line)) {
        out_ << "(keine Antwort)\n";
        return std::nullopt;
    }
    std::string answer = util::trim(line);
    out_ << answer << "\n";
    return matching(answer, choices);
}

int TerminalPrompter::choose(const std::string& question, const std::vector<std::string>& items, int defaultIndex) {
    // A list with an "Abbrechen" of its own gets no second one: "0" then
    // picks that entry.
    const char* cancel = util::buttonName(util::Button::Cancel);
    auto own = std::find(items.begin(), items.end(), cancel);
    out_ << terminalText(question) << "\n";
    for (std::size_t i = 0; i < items.size(); ++i)
        out_ << "  [" << i + 1 << "] " << items[i] << (static_cast<int>(i) == defaultIndex ? " (Vorgabe)" : "") << "\n";
    if (own == items.end()) out_ << "  [0] " << cancel << "\n";
    out_ << "> " << std::flush;
    std::string answer = readLine();
    out_ << answer << "\n";
    if (answer.empty()) return defaultIndex;
    if (answer == "0") return own == items.end() ? -1 : static_cast<int>(own - items.begin());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (answer == std::to_string(i + 1) || answer == items[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace rivo::cli
