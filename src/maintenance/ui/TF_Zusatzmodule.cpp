#include "maintenance/ui/TF_Zusatzmodule.h"

#include "ui_TF_Zusatzmodule.h"

namespace rivo::ui {

TF_Zusatzmodule::TF_Zusatzmodule(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TF_Zusatzmodule>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TF_Zusatzmodule::~TF_Zusatzmodule() = default;

}  // namespace rivo::ui
