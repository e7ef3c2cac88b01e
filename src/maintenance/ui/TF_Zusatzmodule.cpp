/*
 * Shows a fixed notice whose one button accepts the dialog. The context-help button is removed,
 * the window carries its help topic as a property, and F1 goes to the opener set through
 * setHelpOpener.
 */
#include "maintenance/ui/TF_Zusatzmodule.h"

#include "ui_TF_Zusatzmodule.h"
#include "util/ui/HelpKey.h"

namespace rivo::ui {

namespace {
constexpr int kModulesHelpTopic = 60506000;
}  // namespace

TF_Zusatzmodule::TF_Zusatzmodule(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TF_Zusatzmodule>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("helpTopic", kModulesHelpTopic);
    connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TF_Zusatzmodule::~TF_Zusatzmodule() = default;

void TF_Zusatzmodule::keyPressEvent(QKeyEvent* event) {
    if (openHelpOnF1(this, event, openHelp_)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace rivo::ui
