/*
 * Shows the device's settings byte for power-restore and LED flash, and writes it back. On show,
 * FormShow reads the byte twice through readOtherSettingsTwice; only when that check is Ok is the
 * byte decoded into the controls and OK enabled. Otherwise the check is reported and the dialog
 * rejects itself. Button1Click rebuilds the whole byte from the controls, encodes it and writes it
 * with a read-back check, and accepts only on Ok. F1 goes to the opener set through setHelpOpener.
 */
#include "maintenance/ui/TF_OtherSettings.h"

#include <QTimer>

#include "device/Device.h"
#include "device/WriteCheck.h"
#include "maintenance/OtherSettings.h"
#include "ui_TF_OtherSettings.h"
#include "util/Prompter.h"
#include "util/ui/HelpKey.h"

namespace rivo::ui {

using maintenance::LedFlash;

namespace {
constexpr int kOtherSettingsHelpTopic = 60505000;
}  // namespace

TF_OtherSettings::TF_OtherSettings(device::Device& device, util::Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_OtherSettings>()), device_(device), prompter_(prompter) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("helpTopic", kOtherSettingsHelpTopic);
    connect(ui_->Button1, &QPushButton::clicked, this, &TF_OtherSettings::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TF_OtherSettings::~TF_OtherSettings() = default;

void TF_OtherSettings::open() { exec(); }

void TF_OtherSettings::keyPressEvent(QKeyEvent* event) {
    // A key that openHelpOnF1 reports as handled never reaches the base class.
    if (openHelpOnF1(this, event, openHelp_)) return;
    QDialog::keyPressEvent(event);
}

void TF_OtherSettings::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TF_OtherSettings::FormShow() {
    auto read = maintenance::readOtherSettingsTwice(device_);
    // Whatever the boxes show goes back whole on "OK": a byte that was not
    // read reliably must not get there.
    ui_->Button1->setEnabled(read.check == device::WriteCheck::Ok);
    if (read.check != device::WriteCheck::Ok) {
        device::reportWriteCheck(prompter_, read.check, false);
        // Rejecting from inside showEvent would act on a dialog still being shown; the zero-delay
        // timer defers the reject to the next turn of the event loop.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    auto s = maintenance::decodeOtherSettings(read.byte);
    // "No" is checked first, so that a flash value that is neither Green nor Red still leaves one
    // button checked; a later Green or Red takes over in the radio group.
    ui_->Radio_CfgLED_No->setChecked(true);
    if (s.flash == LedFlash::Green) ui_->Radio_CfgLED_Green->setChecked(true);
    if (s.flash == LedFlash::Red) ui_->Radio_CfgLED_Red->setChecked(true);
    ui_->chk_PowerFail->setChecked(s.powerRestore);
}

void TF_OtherSettings::Button1Click() {
    maintenance::OtherSettings s;
    s.powerRestore = ui_->chk_PowerFail->isChecked();
    // Green is tested before Red, and with neither checked the byte carries None.
    s.flash = ui_->Radio_CfgLED_Green->isChecked() ? LedFlash::Green
              : ui_->Radio_CfgLED_Red->isChecked() ? LedFlash::Red
                                                   : LedFlash::None;
    std::uint8_t held = 0;
    auto check = maintenance::writeOtherSettingsChecked(device_, maintenance::encodeOtherSettings(s), held);
    // The outcome is reported whatever it is, before the dialog decides whether to close.
    device::reportWriteCheck(prompter_, check, false);
    // Not taken: the window stays open with the choice, for another try.
    if (check == device::WriteCheck::Ok) accept();
}

}  // namespace rivo::ui
