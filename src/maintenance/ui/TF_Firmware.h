#pragma once
// "Firmware-Verwaltung": the versions the maker's server offers for the
// connected device, their change logs, and installing one with a progress
// panel. The transfer runs tick by tick on a timer, so the window keeps
// painting; closing while it runs asks first, from the moment the update
// mode is requested.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "maintenance/FirmwareList.h"
#include "maintenance/FirmwareTransfer.h"
#include "util/Fetch.h"

class QTimer;
namespace Ui {
class TF_Firmware;
}
namespace rivo::device {
class Device;
}
namespace rivo::util {
class Prompter;
}

namespace rivo::ui {

class TFChangeLog;

class TF_Firmware : public QDialog {
    Q_OBJECT
public:
    // `softwareVersion` is this program's version; `makerAddress` the web
    // address the newer-program message names.
    TF_Firmware(device::Device& device, util::Prompter& prompter, util::ServerAccess server, int softwareVersion,
                std::string makerAddress, QWidget* parent = nullptr);
    ~TF_Firmware() override;

    // Shows the window modally; QDialog::Accepted after an install.
    int run();

    // Told when a transfer starts and when it has ended (the main window
    // pauses its status poll meanwhile).
    void setTransferRunning(std::function<void(bool)> f) { transferRunning_ = std::move(f); }
    // Where the transfer's notes (retries, settings it could not make) go
    // besides the window's own log under the progress bar: the program's
    // log file.
    void setLog(std::function<void(const std::string&)> f) { log_ = std::move(f); }
    // F1 opens the window's help topic through this.
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }
    // "Versions-Info" shows the server's change log in this window.
    TFChangeLog& changeLog() { return *changeLog_; }

    const std::vector<maintenance::TFirmware>& FirmwareList() const { return list_; }
    const maintenance::FirmwareTransfer& transfer() const { return transfer_; }
    bool UpdateRunning() const { return transfer_.UpdateRunning(); }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    bool FormCloseQuery();
    void getFirmwareList();
    void showFirmwareList();
    void ListBox1Click();
    void Button1Click();
    void Button2Click();
    void Bt_InstallClick();
    void Timer_UpdateTimer();
    void showProgress();
    void transferEnded();
    void setRunning(bool on);
    void showLogLine(const std::string& line);

    std::unique_ptr<Ui::TF_Firmware> ui_;
    device::Device& device_;
    util::Prompter& prompter_;
    util::ServerAccess server_;
    int softwareVersion_;
    std::string makerAddress_;
    std::vector<maintenance::TFirmware> list_;
    maintenance::FirmwareTransfer transfer_;
    QTimer* timer_;
    std::function<void(bool)> transferRunning_;
    std::function<void(const std::string&)> log_;
    std::function<void(int)> openHelp_;
    TFChangeLog* changeLog_;
    bool running_ = false;
};

}  // namespace rivo::ui
