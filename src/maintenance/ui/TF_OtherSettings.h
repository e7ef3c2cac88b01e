#pragma once
// "Sonstige Einstellungen": switching the PC on after a power failure and
// the LED flash on every key press.
//
// The settings byte is read twice when the window opens: two reads that
// disagree (or no answer) are said and close the window before anything
// can be written back. "OK" writes the byte and reads it back (the device
// does not acknowledge it); the window closes only when the device holds it.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TF_OtherSettings;
}
namespace rivo::device {
class Device;
}
namespace rivo::util {
class Prompter;
}

namespace rivo::ui {

class TF_OtherSettings : public QDialog {
    Q_OBJECT
public:
    TF_OtherSettings(device::Device& device, util::Prompter& prompter, QWidget* parent = nullptr);
    ~TF_OtherSettings() override;
    void open() override;
    // F1 opens the window's help topic through this.
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void Button1Click();

    std::unique_ptr<Ui::TF_OtherSettings> ui_;
    device::Device& device_;
    util::Prompter& prompter_;
    std::function<void(int)> openHelp_;
};

}  // namespace rivo::ui
