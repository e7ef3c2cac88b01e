#pragma once
// "Device initialisieren": the user chooses the hardware version of a device
// that does not know its own, and it is written to the device.
#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class TF_initDevice;
}
namespace rivo::device {
class Device;
}
namespace rivo::util {
class Prompter;
}

namespace rivo::ui {

class TF_initDevice : public QDialog {
    Q_OBJECT
public:
    TF_initDevice(device::Device& device, util::Prompter& prompter, QWidget* parent = nullptr);
    ~TF_initDevice() override;

    // Shows the dialog modally; the chosen version byte, or 255 when the
    // dialog was closed without one.
    int chooseVersion();
    const std::vector<int>& DeviceVersionChoices() const { return choices_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Button1Click();

    std::unique_ptr<Ui::TF_initDevice> ui_;
    device::Device& device_;
    util::Prompter& prompter_;
    std::vector<int> choices_;
    int result_ = 255;
};

}  // namespace rivo::ui
