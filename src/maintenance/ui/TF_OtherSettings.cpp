#include "maintenance/ui/TF_OtherSettings.h"

#include "device/Device.h"
#include "maintenance/OtherSettings.h"
#include "ui_TF_OtherSettings.h"

namespace rivo::ui {

using maintenance::LedFlash;

TF_OtherSettings::TF_OtherSettings(device::Device& device, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_OtherSettings>()), device_(device) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->Button1, &QPushButton::clicked, this, &TF_OtherSettings::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TF_OtherSettings::~TF_OtherSettings() = default;

void TF_OtherSettings::open() { exec(); }

void TF_OtherSettings::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TF_OtherSettings::FormShow() {
    auto s = maintenance::decodeOtherSettings(maintenance::readOtherSettings(device_));
    ui_->Radio_CfgLED_No->setChecked(true);
    if (s.flash == LedFlash::Green) ui_->Radio_CfgLED_Green->setChecked(true);
    if (s.flash == LedFlash::Red) ui_->Radio_CfgLED_Red->setChecked(true);
    ui_->chk_PowerFail->setChecked(s.powerRestore);
}

void TF_OtherSettings::Button1Click() {
    maintenance::OtherSettings s;
    s.powerRestore = ui_->chk_PowerFail->isChecked();
    s.flash = ui_->Radio_CfgLED_Green->isChecked() ? LedFlash::Green
              : ui_->Radio_CfgLED_Red->isChecked() ? LedFlash::Red
                                                   : LedFlash::None;
    maintenance::writeOtherSettings(device_, maintenance::encodeOtherSettings(s));
    accept();
}

}  // namespace rivo::ui
