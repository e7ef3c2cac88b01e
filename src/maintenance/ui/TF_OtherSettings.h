#pragma once
// "Sonstige Einstellungen": switching the PC on after a power failure and
// the LED flash on every key press.
#include <QDialog>
#include <memory>

namespace Ui {
class TF_OtherSettings;
}
namespace rivo::device {
class Device;
}

namespace rivo::ui {

class TF_OtherSettings : public QDialog {
    Q_OBJECT
public:
    explicit TF_OtherSettings(device::Device& device, QWidget* parent = nullptr);
    ~TF_OtherSettings() override;
    void open() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Button1Click();

    std::unique_ptr<Ui::TF_OtherSettings> ui_;
    device::Device& device_;
};

}  // namespace rivo::ui
