/*
 * Wraps a generated form around a plain-text box that callers clear, fill line by line and read
 * back; its one button closes it as accepted.
 */
#include "maintenance/ui/TFChangeLog.h"

#include "ui_TFChangeLog.h"

namespace rivo::ui {

TFChangeLog::TFChangeLog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFChangeLog>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TFChangeLog::~TFChangeLog() = default;

void TFChangeLog::clear() { ui_->Memo1->clear(); }
void TFChangeLog::addLine(const QString& line) { ui_->Memo1->appendPlainText(line); }
QString TFChangeLog::text() const { return ui_->Memo1->toPlainText(); }

}  // namespace rivo::ui
