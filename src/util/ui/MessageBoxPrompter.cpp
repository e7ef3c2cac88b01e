/*
 * Shows a question as a modal QMessageBox whose buttons carry German labels. Each Qt button is
 * paired with its core button, so the clicked one maps back to a core answer. A message is a
 * question with only Ok.
 */
#include "util/ui/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace rivo::ui {

namespace {

// Maps icons one to one; Error shows as Critical.
QMessageBox::Icon boxIcon(util::Icon icon) {
    switch (icon) {
    case util::Icon::Information: return QMessageBox::Information;
    case util::Icon::Question: return QMessageBox::Question;
    case util::Icon::Warning: return QMessageBox::Warning;
    case util::Icon::Error: return QMessageBox::Critical;
    case util::Icon::Plain: return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButton(util::Button b) {
    switch (b) {
    case util::Button::Ok: return QMessageBox::Ok;
    case util::Button::Cancel: return QMessageBox::Cancel;
    case util::Button::Yes: return QMessageBox::Yes;
    case util::Button::No: return QMessageBox::No;
    case util::Button::Retry: return QMessageBox::Retry;
    case util::Button::Ignore: return QMessageBox::Ignore;
    case util::Button::Abort: return QMessageBox::Abort;
    }
    return QMessageBox::Ok;
}

// The one button that stands for "closed without choosing" (Escape, close box).
util::Button escapeAnswer(const std::vector<util::Button>& set) {
    // Preference order decides the Escape answer: YesNoCancel gives Cancel, YesNo gives No,
    // RetryIgnore gives Ignore. A set with none of these, such as Ok, falls back to its first
    // button.
    for (auto b : {util::Button::Cancel, util::Button::Abort, util::Button::No, util::Button::Ignore})
        for (auto s : set)
            if (s == b) return b;
    return set.front();
}

}  // namespace

void MessageBoxPrompter::message(const std::string& text, util::Icon icon) {
    // The answer to the one-button box is discarded.
    ask(text, util::Buttons::Ok, icon);
}

util::Button MessageBoxPrompter::ask(const std::string& text, util::Buttons buttons, util::Icon icon) {
    std::vector<util::Button> set = util::buttonsOf(buttons);
    // The QPointer reads null once its widget is deleted, so the box then takes the active window
    // as its parent.
    QWidget* parent = parent_ ? parent_.data() : QApplication::activeWindow();
    QMessageBox box(boxIcon(icon), QApplication::applicationDisplayName(), QString::fromStdString(text),
                    QMessageBox::NoButton, parent);
    std::vector<std::pair<QPushButton*, util::Button>> map;
    for (util::Button b : set) {
        QPushButton* qb = box.addButton(standardButton(b));
        // The core names its buttons in German whatever the system language.
        qb->setText(QString::fromUtf8(util::buttonName(b)));
        map.emplace_back(qb, b);
    }
    // The first button is the default, the same one DefaultAnswerPrompter would choose.
    box.setDefaultButton(map.front().first);
    util::Button onEscape = escapeAnswer(set);
    for (auto& [qb, b] : map)
        if (b == onEscape) box.setEscapeButton(qb);
    box.exec();
    for (auto& [qb, b] : map)
        if (box.clickedButton() == qb) return b;
    // If no paired button was clicked, the box counts as closed without a choice.
    return onEscape;
}

}  // namespace rivo::ui
