/*
 * A small modal dialog whose two buttons end it with their own result codes. ask() maps these to
 * Yes for the standard settings and No for new ones; any other way of closing gives Cancel.
 */
#include "remote/ui/TF_ConfirmStandardMask.h"

#include "ui_TF_ConfirmStandardMask.h"

namespace rivo::ui {

namespace {
// MaskClosed equals QDialog::Rejected (0), which exec() returns when the dialog is closed by
// Escape or the title bar.
enum MaskChoice { MaskClosed = 0, MaskStandard = 1, MaskNew = 2 };
}

TF_ConfirmStandardMask::TF_ConfirmStandardMask(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_ConfirmStandardMask>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->Bt_Standard, &QPushButton::clicked, this, [this] { done(MaskStandard); });
    connect(ui_->Bt_Neu, &QPushButton::clicked, this, [this] { done(MaskNew); });
}

TF_ConfirmStandardMask::~TF_ConfirmStandardMask() = default;

void TF_ConfirmStandardMask::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus starts on the standard button each time the dialog is shown.
    ui_->Bt_Standard->setFocus();
}

util::Button TF_ConfirmStandardMask::ask() {
    switch (exec()) {
    case MaskStandard: return util::Button::Yes;
    case MaskNew: return util::Button::No;
    default: return util::Button::Cancel;
    }
}

}  // namespace rivo::ui
