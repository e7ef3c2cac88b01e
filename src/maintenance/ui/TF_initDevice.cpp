#include "maintenance/ui/TF_initDevice.h"

#include "device/Device.h"
#include "device/HardwareVersion.h"
#include "device/WriteCheck.h"
#include "ui_TF_initDevice.h"
#include "util/Prompter.h"

namespace rivo::ui {

namespace {
// The result for "no version chosen": the device stays unidentified.
constexpr int kNoVersion = 255;
}  // namespace

TF_initDevice::TF_initDevice(device::Device& device, util::Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_initDevice>()), device_(device), prompter_(prompter) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->Button1, &QPushButton::clicked, this, &TF_initDevice::Button1Click);
}

TF_initDevice::~TF_initDevice() = default;

int TF_initDevice::chooseVersion() {
    result_ = kNoVersion;
    exec();
    return result_;
}

void TF_initDevice::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TF_initDevice::FormShow() {
    ui_->cmb_Versions->clear();
    choices_.clear();
    for (std::uint8_t v : device::hardwareVersionChoices(device_)) {
        choices_.push_back(v);
        ui_->cmb_Versions->addItem(QString::fromStdString(device::hardwareVersionLabel(v)));
    }
    ui_->cmb_Versions->setCurrentIndex(static_cast<int>(choices_.size()) - 1);
    // With nothing to choose there is nothing to write; only closing is left.
    ui_->Button1->setEnabled(!choices_.empty());
}

void TF_initDevice::Button1Click() {
    int index = ui_->cmb_Versions->currentIndex();
    if (index < 0 || index >= static_cast<int>(choices_.size())) return;
    if (prompter_.ask(device::kHardwareVersionWarning, util::Buttons::OkCancel, util::Icon::Warning) !=
        util::Button::Ok)
        return;
    int v = choices_[static_cast<std::size_t>(index)];
    // What the device holds from now on decides, not what was chosen: a
    // write it did not take leaves it unidentified.
    auto written = device::writeHardwareVersionChecked(device_, static_cast<std::uint8_t>(v));
    device::reportWriteCheck(prompter_, written.check, false);
    result_ = written.version;
    accept();
}

}  // namespace rivo::ui
