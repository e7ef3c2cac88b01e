#pragma once
// "Konfiguration sichern": backup of the configuration memory to a file,
// restore from a file, reset to the defaults, each with the progress panel.
// The sequences run on a window timer, so the window repaints between
// blocks; the main window's status poll is paused while one runs, so that
// no status request falls between two blocks. A restore or reset that
// fails says that the device may hold a part of the new configuration; a
// reset whose clock correction reads differently three times writes nothing.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "maintenance/ConfigTransfer.h"

namespace Ui {
class TF_SaveConfig;
}
namespace rivo::device {
class Device;
}
namespace rivo::util {
class Prompter;
}

namespace rivo::ui {

class TickTimer;

class TF_SaveConfig : public QDialog {
    Q_OBJECT
public:
    // Asks for a file: `save` for the save dialog, else the open dialog.
    // An empty name means cancelled.
    using FileChooser = std::function<QString(bool save)>;

    TF_SaveConfig(device::Device& device, util::Prompter& prompter, std::function<void(int)> showHelp = {},
                  QWidget* parent = nullptr);
    ~TF_SaveConfig() override;

    void open() override;
    void setFileChooser(FileChooser choose) { chooseFile_ = std::move(choose); }
    bool running() const { return transfer_.has_value(); }
    const maintenance::ConfigTransfer* transfer() const { return transfer_ ? &*transfer_ : nullptr; }

    void Bt_SpeichernClick();
    void Bt_WiederherstellenClick();
    void Bt_ZurucksetzenClick();
    void Bt_okClick();

signals:
    // A backup, restore or reset has ended, completed or not.
    void sequenceFinished(bool completed);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void FormShow();
    void start(maintenance::ConfigTransfer transfer);
    std::optional<int> step();
    void finish();
    QString defaultChooser(bool save);

    std::unique_ptr<Ui::TF_SaveConfig> ui_;
    device::Device& device_;
    util::Prompter& prompter_;
    std::function<void(int)> showHelp_;
    FileChooser chooseFile_;
    std::optional<maintenance::ConfigTransfer> transfer_;
    TickTimer* ticker_;
    bool statusWasOn_ = false;
};

}  // namespace rivo::ui
