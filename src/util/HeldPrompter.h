#pragma once
// A prompter that holds back the messages of a write the device does not
// acknowledge, so that they are shown only once the device has been read
// back and holds what was written; questions go through at once.
#include <string>
#include <utility>
#include <vector>

#include "util/Prompter.h"

namespace rivo::util {

class HeldPrompter : public Prompter {
public:
    explicit HeldPrompter(Prompter& out) : out_(out) {}
    void message(const std::string& text, Icon icon) override { held_.emplace_back(text, icon); }
    Button ask(const std::string& text, Buttons buttons, Icon icon) override {
        return out_.ask(text, buttons, icon);
    }
    // Shows what was held (the write was verified).
    void release() {
        for (const auto& [text, icon] : held_) out_.message(text, icon);
        held_.clear();
    }

private:
    Prompter& out_;
    std::vector<std::pair<std::string, Icon>> held_;
};

}  // namespace rivo::util
