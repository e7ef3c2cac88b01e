#pragma once
// The core's questions and messages as modal message boxes.
#include <QPointer>
#include <QWidget>

#include "util/Prompter.h"

namespace rivo::ui {

class MessageBoxPrompter : public util::Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const std::string& text, util::Icon icon) override;
    util::Button ask(const std::string& text, util::Buttons buttons, util::Icon icon) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace rivo::ui
