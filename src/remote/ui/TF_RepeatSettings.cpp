/*
 * Dialog that edits the protocol's key-repeat delay and interval as text. Each time it is shown,
 * both fields are refilled from the protocol, so text left over from an earlier opening is
 * dropped. OK hands both texts to applyRepeatSettings, which decides whether they are invalid,
 * unchanged or changed. The dialog stays open on invalid input and otherwise closes with the
 * result that outcome calls for.
 */
#include "remote/ui/TF_RepeatSettings.h"

#include "remote/RepeatSettings.h"
#include "ui_TF_RepeatSettings.h"

namespace rivo::ui {

TF_RepeatSettings::TF_RepeatSettings(analysis::TProtocol& protocol, util::Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_RepeatSettings>()), protocol_(protocol), prompter_(prompter) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ui_->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TF_RepeatSettings::~TF_RepeatSettings() = default;

void TF_RepeatSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const auto texts = remote::repeatSettingsTexts(protocol_);
    ui_->Ed_Delay->setText(QString::fromStdString(texts.delay));
    ui_->Ed_Interval->setText(QString::fromStdString(texts.interval));
}

void TF_RepeatSettings::Button1Click() {
    const auto result = remote::applyRepeatSettings(protocol_, ui_->Ed_Delay->text().toStdString(),
                                                    ui_->Ed_Interval->text().toStdString());
    using Outcome = remote::RepeatResult::Outcome;
    switch (result.outcome) {
    case Outcome::Invalid: {
        prompter_.message(result.message, util::Icon::Warning);
        // The outcome names the field that failed; focusing it and selecting its text lets the
        // user retype at once while the dialog stays open.
        QLineEdit* field = result.field == remote::RepeatField::Delay ? ui_->Ed_Delay : ui_->Ed_Interval;
        field->setFocus();
        field->selectAll();
        return;
    }
    case Outcome::Unchanged: reject(); return;
    case Outcome::Changed: accept(); return;
    }
}

}  // namespace rivo::ui
