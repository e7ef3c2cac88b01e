#pragma once
// A prompter for tests: records every text and answers questions from a
// script; when the script runs out it takes the first button of the set.
#include <deque>
#include <functional>

#include "util/Prompter.h"

namespace rivo::test {

class ScriptedPrompter : public util::DefaultAnswerPrompter {
public:
    void script(std::initializer_list<util::Button> answers) { answers_.insert(answers_.end(), answers); }
    bool contains(const std::string& fragment) const {
        for (const auto& e : entries_)
            if (e.text.find(fragment) != std::string::npos) return true;
        return false;
    }
    // Runs before every answer: a user who takes their time (a test that
    // answers late lets the program's events run meanwhile).
    std::function<void()> beforeAnswer;

protected:
    util::Button choose(const std::string& text, util::Buttons buttons) override {
        if (beforeAnswer) beforeAnswer();
        if (answers_.empty()) return DefaultAnswerPrompter::choose(text, buttons);
        auto a = answers_.front();
        answers_.pop_front();
        return a;
    }

private:
    std::deque<util::Button> answers_;
};

}  // namespace rivo::test
