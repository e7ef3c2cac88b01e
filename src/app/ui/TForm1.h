#pragma once
// The main window: device status, the port choice, the function buttons
// that open the sub-windows, the menu, start-up and the two ways of ending.
// It owns the connection (Device) and the teach-in log switch; everything it
// shows comes from the core's panel state.
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Settings.h"
#include "device/Device.h"
#include "remote/TeachLog.h"
#include "util/ui/EventLoopWaiter.h"

class QTimer;
namespace Ui {
class TForm1;
}

namespace rivo::ui {

class HelpWindow;
class MessageBoxPrompter;
class TF_initDevice;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Without a prompter the window answers the core with message boxes.
    explicit TForm1(util::Prompter* prompter = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    device::Device& device() { return device_; }
    remote::TeachLog& teachLog() { return log_; }
    util::Prompter& prompter() { return *prompter_; }
    util::Waiter& waiter() { return waiter_; }
    QTimer* statusTimer() const { return statusTimer_; }
    const std::string& appDataFolder() const { return appDataFolder_; }

    // What a function button opens. A button without a window stays
    // disabled whatever the panel says. The window keeps the status timer
    // rules and the edition checks of each button around the call.
    void setFunctionWindow(device::FunctionButton button, std::function<void()> open);
    // What "LIRC-Configfile erstellen" opens; the item is enabled once set.
    // The status timer is stopped while it is open.
    void setLircWindow(std::function<void()> open);
    // "ToggleBit-Rechner" in the Tools menu; disabled while not set.
    void setToggleCalculator(std::function<void()> open);
    // The hardware-version question of the version check; by default the
    // TF_initDevice dialog.
    void setHardwareVersionChooser(std::function<int()> choose);
    // The quiet update check at start, when "beim Start nach Updates suchen"
    // is checked.
    void setStartupUpdateCheck(std::function<void()> check) { startupUpdateCheck_ = std::move(check); }
    // "Jetzt nach Updates suchen" and "Download-WebSeite aufrufen".
    void setUpdateMenu(std::function<void()> checkNow, std::function<void()> openDownloadPage);
    // Where "Logfile exportieren" copies to; empty = cancelled. By default a
    // save dialog.
    void setExportFileChooser(std::function<QString()> choose) { chooseExportFile_ = std::move(choose); }

    // A sub-window's own device traffic (a firmware transfer) must not meet
    // a status request between two of its packets.
    void pauseStatusPolling(bool paused) { statusPaused_ = paused; }

    bool startupDone() const { return startupDone_; }
    TF_initDevice& initDeviceDialog();
    HelpWindow& helpWindow();

signals:
    // The start-up sequence of the first show has run.
    void startupFinished();

public slots:
    void Bt_ConnectClick();
    void Bt_ResetClick();
    void Status_TimerTimer();
    void Beenden1Click();
    void Logfileaktivieren1Click();
    void Logfileexportieren1Click();
    void oggleBitRechner1Click();
    void Inhalt1Click();
    void Lircdconferstellen1Click();
    void BeimStartnachUpdatessuchen1Click();
    void showHelp(int topic);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void startupSequence(bool programStart);
    void loadSettings();
    bool saveSettings();
    void fillPorts();
    std::optional<std::string> chosenPort() const;
    void syncPanel();
    void syncLogItems();
    void functionButtonClick(device::FunctionButton button);
    // Runs one operation that talks to the device; a status tick that
    // arrives meanwhile (message boxes and waits keep events flowing) is
    // skipped instead of talking across it.
    template <class F>
    void exclusive(F&& f);

    std::unique_ptr<Ui::TForm1> ui_;
    std::unique_ptr<MessageBoxPrompter> ownPrompter_;
    util::Prompter* prompter_;
    EventLoopWaiter waiter_;
    device::Device device_;
    remote::TeachLog log_;
    app::Settings settings_;
    std::string appDataFolder_;
    bool appDataUsable_ = false;
    QTimer* statusTimer_;
    std::array<std::function<void()>, device::kFunctionButtons> windows_{};
    std::function<void()> lircWindow_;
    std::function<void()> toggleCalculator_;
    std::function<void()> startupUpdateCheck_;
    std::function<QString()> chooseExportFile_;
    TF_initDevice* initDevice_ = nullptr;
    // Not a child: it must stay usable beside a modal sub-window.
    std::unique_ptr<HelpWindow> help_;
    bool shownOnce_ = false;
    bool startupDone_ = false;
    bool busy_ = false;
    bool statusPaused_ = false;
    bool ended_ = false;
};

}  // namespace rivo::ui
