/*
 * Connects the device core to the main window's widgets. Every device request the window itself
 * starts (connect, reset, status tick, start-up, wakeup-time read) runs inside exclusive(), which
 * holds busy_ so a click or tick arriving during a prompt or wait returns at once; syncPanel()
 * then copies the core's panel state into panels, labels, button enables and the timer.
 * Sub-windows are plugged in later as callbacks through the set methods, and a button stays
 * disabled until its callback is set. Start-up runs once after the first show, and ended_ lets
 * Beenden or the window close end the connection and save the settings only once.
 */
#include "app/ui/TForm1.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "app/AppPaths.h"
#include "app/MainWindowTexts.h"
#include "app/ui/HelpWindow.h"
#include "device/DeviceTexts.h"
#include "maintenance/ui/TF_initDevice.h"
#include "ui_TForm1.h"
#include "util/ui/HelpKey.h"
#include "util/ui/MessageBoxPrompter.h"
#include "util/ui/QtText.h"

namespace rivo::ui {

using device::FunctionButton;

namespace {


// Period of the status poll; syncPanel starts the timer with it only while the panel asks for
// polling and the window has not ended.
constexpr int kStatusIntervalMs = 1000;

// Windows that exchange commands of their own stop the status poll while
// they are open.
bool stopsStatusTimer(FunctionButton b) {
    // Only these four return true; the other four buttons leave the timer as the panel has it
    // while their window is open.
    switch (b) {
    case FunctionButton::Bt_Remote:
    case FunctionButton::Bt_OnOff_Config:
    case FunctionButton::Bt_IO_Ports:
    case FunctionButton::Bt_Wakeup: return true;
    default: return false;
    }
}

}  // namespace

// busy_ is cleared only by the outermost call: when a device operation calls back into
// startupSequence, the inner exclusive finds busy_ already set, leaves it set on return, and the
// outer call clears it. syncPanel runs after every level, so the panel also updates between nested
// steps.
template <class F>
void TForm1::exclusive(F&& f) {
    bool outer = !busy_;
    busy_ = true;
    f();
    if (outer) busy_ = false;
    syncPanel();
}

// waiter_ is declared before device_ in the class, so it is constructed before the Device that
// receives it. statusTimer_ is a Qt child of the window and is deleted with it.
TForm1::TForm1(util::Prompter* prompter, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      prompter_(prompter),
      device_(util::systemTimeOfDay(), waiter_),
      statusTimer_(new QTimer(this)) {
    ui_->setupUi(this);
    // Without an injected prompter the window owns a MessageBoxPrompter; prompter_ points at a
    // prompter either way, so later code dereferences it without checking.
    if (!prompter_) {
        ownPrompter_ = std::make_unique<MessageBoxPrompter>(this);
        prompter_ = ownPrompter_.get();
    }
    setWindowTitle(QString::fromUtf8(app::texts::kCaption));
    ui_->Lb_BasicHint->setText(QString::fromUtf8(device::texts::kBasicHint));
    ui_->Lb_UpdateMode->setText(QString::fromUtf8(device::texts::kUpdateModeInfo));
    ui_->Lb_UpdateModeReset->setText(QString::fromUtf8(device::texts::kUpdateModeReset));
    // Checked until loadSettings at start-up replaces it with the stored choice.
    ui_->BeimStartnachUpdatessuchen1->setChecked(true);

    statusTimer_->setObjectName("Status_Timer");
    statusTimer_->setInterval(kStatusIntervalMs);
    connect(statusTimer_, &QTimer::timeout, this, &TForm1::Status_TimerTimer);

    // The core gets only the port paths; fillPorts uses the descriptions as tooltips.
    device_.portCandidates = [] {
        std::vector<std::string> paths;
        for (const auto& c : app::currentPortCandidates()) paths.push_back(c.path);
        return paths;
    };
    // The TF_initDevice dialog is created on the first question, not here;
    // setHardwareVersionChooser replaces this default.
    device_.chooseHardwareVersion = [this] { return initDeviceDialog().chooseVersion(); };
    // Re-detection runs the sequence with programStart false, so settings are not reread and no
    // update check is made; the prompter passed in is not used, the window's own is.
    device_.startupSequence = [this](util::Prompter&) { startupSequence(false); };
    // Each log write refreshes the menu, so Logfile exportieren becomes enabled after the first
    // written entry.
    log_.onWritten = [this] { syncLogItems(); };

    connect(ui_->Bt_Connect, &QPushButton::clicked, this, &TForm1::Bt_ConnectClick);
    connect(ui_->Bt_Reset, &QPushButton::clicked, this, &TForm1::Bt_ResetClick);
    connect(ui_->Beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);
    connect(ui_->Logfileaktivieren1, &QAction::triggered, this, &TForm1::Logfileaktivieren1Click);
    connect(ui_->Logfileexportieren1, &QAction::triggered, this, &TForm1::Logfileexportieren1Click);
    connect(ui_->oggleBitRechner1, &QAction::triggered, this, &TForm1::oggleBitRechner1Click);
    connect(ui_->Inhalt1, &QAction::triggered, this, &TForm1::Inhalt1Click);
    connect(ui_->Lircdconferstellen1, &QAction::triggered, this, &TForm1::Lircdconferstellen1Click);
    connect(ui_->BeimStartnachUpdatessuchen1, &QAction::triggered, this, &TForm1::BeimStartnachUpdatessuchen1Click);
    const std::array<std::pair<QPushButton*, FunctionButton>, device::kFunctionButtons> buttons{{
        {ui_->Bt_Remote, FunctionButton::Bt_Remote},
        {ui_->Bt_OnOff_Config, FunctionButton::Bt_OnOff_Config},
        {ui_->Bt_IO_Ports, FunctionButton::Bt_IO_Ports},
        {ui_->Bt_Wakeup, FunctionButton::Bt_Wakeup},
        {ui_->Bt_OtherSettings, FunctionButton::Bt_OtherSettings},
        {ui_->Bt_Modules, FunctionButton::Bt_Modules},
        {ui_->Bt_Config, FunctionButton::Bt_Config},
        {ui_->Bt_Firmware, FunctionButton::Bt_Firmware},
    }};
    // The init-capture copies id, since a structured binding cannot be captured by a lambda before
    // C++20.
    for (auto [button, id] : buttons)
        connect(button, &QPushButton::clicked, this, [this, id = id] { functionButtonClick(id); });

    // F1 on an open menu opens the topic of the item under the cursor.
    ui_->Logfileaktivieren1->setProperty("helpTopic", app::texts::kTopicLog);
    // Only the two log items carry a topic; F1 on any other menu item opens the main-window topic.
    ui_->Logfileexportieren1->setProperty("helpTopic", app::texts::kTopicLog);
    for (QMenu* menu : {ui_->Datei1, ui_->Tools1, ui_->Hilfe1}) menu->installEventFilter(this);

    // Index 0 is always the auto-detect entry; fillPorts keeps it and chosenPort turns it into no
    // port.
    ui_->Cmb_Ports->addItem(QString::fromUtf8(app::texts::kAutoDetect));
    ui_->Cmb_Ports->setCurrentIndex(0);
    syncPanel();
    syncLogItems();
    // Fixed size: the layout's natural size, with room for every panel.
    adjustSize();
    setFixedSize(sizeHint());
}

TForm1::~TForm1() = default;

// Created on first use with this window as Qt parent, which deletes it, so the raw pointer needs
// no release.
TF_initDevice& TForm1::initDeviceDialog() {
    if (!initDevice_) initDevice_ = new TF_initDevice(device_, *prompter_, this);
    return *initDevice_;
}

HelpWindow& TForm1::helpWindow() {
    if (!help_) help_ = std::make_unique<HelpWindow>(this);
    return *help_;
}

// Indexed by the button's enum value, the same order syncPanel relies on; syncPanel runs at once
// so the button's enable state follows.
void TForm1::setFunctionWindow(FunctionButton button, std::function<void()> open) {
    windows_[static_cast<std::size_t>(button)] = std::move(open);
    syncPanel();
}

void TForm1::setLircWindow(std::function<void()> open) {
    lircWindow_ = std::move(open);
    ui_->Lircdconferstellen1->setEnabled(static_cast<bool>(lircWindow_));
}

// Returns while busy_ is set, so the window cannot open in the middle of a device exchange. The
// status flag is dropped and syncPanel stops the QTimer before the window opens; afterwards the
// flag is raised again and syncPanel restarts the timer only if the panel still asks for polling.
void TForm1::Lircdconferstellen1Click() {
    if (!lircWindow_ || busy_) return;
    device_.setStatusTimer(false);
    syncPanel();
    lircWindow_();
    device_.setStatusTimer(true);
    syncPanel();
}

void TForm1::setHardwareVersionChooser(std::function<int()> choose) {
    device_.chooseHardwareVersion = std::move(choose);
}

// ---- start-up ----

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again, for example after being
    // minimized; start-up must run only on the first.
    if (shownOnce_) return;
    shownOnce_ = true;
    // After the window has appeared, so that the search's messages have it
    // as their parent on screen.
    QTimer::singleShot(0, this, &TForm1::FormShow);
}

// Runs from the event loop, so the window may already have been closed by a signal or the menu;
// ended_ then skips start-up and startupFinished is not emitted.
void TForm1::FormShow() {
    if (ended_) return;
    // Ports are listed before the device start so the combo box shows what exists now.
    fillPorts();
    startupSequence(true);
    startupDone_ = true;
    emit startupFinished();
}

void TForm1::startupSequence(bool programStart) {
    // The settings file and the update check belong to the program start
    // only: the re-detection repeats this sequence once a second while a
    // lost device is away, and would otherwise undo the user's check mark
    // and ask the update server every second.
    if (programStart) loadSettings();
    // The log starts empty for each detection, and the menu items follow it.
    log_.reset();
    syncLogItems();
    exclusive([&] { device_.startDevice(*prompter_); });
    // The update check runs after the device start, and only when the stored setting asks for it
    // and a check has been set.
    if (programStart && settings_.checkUpdates && startupUpdateCheck_) startupUpdateCheck_();
}

void TForm1::loadSettings() {
    appDataFolder_ = app::appDataFolder();
    appDataUsable_ = app::ensureAppDataFolder(appDataFolder_);
    // The teach-in log lives beside the settings; without a usable folder
    // there is no file and nothing is logged.
    log_.setFile(appDataUsable_ ? remote::logFilePath(appDataFolder_) : std::filesystem::path());
    // An unusable folder means no settings file: the defaults apply.
    settings_ = appDataUsable_ ? app::readSettings(app::settingsFilePath(appDataFolder_)) : app::Settings{};
    ui_->BeimStartnachUpdatessuchen1->setChecked(settings_.checkUpdates);
}

// Returns false without writing when the folder is unusable. The check mark is read from the menu
// item here, because its click handler does not store it.
bool TForm1::saveSettings() {
    if (!appDataUsable_) return false;
    settings_.checkUpdates = ui_->BeimStartnachUpdatessuchen1->isChecked();
    return app::writeSettings(app::settingsFilePath(appDataFolder_), settings_);
}

void TForm1::fillPorts() {
    // An index above 0 means a real port was chosen or typed; its text is kept so the refresh does
    // not lose the choice. For example, with /dev/ttyUSB1 selected, the list is rebuilt and
    // setCurrentText puts /dev/ttyUSB1 back.
    QString typed = ui_->Cmb_Ports->currentIndex() > 0 ? ui_->Cmb_Ports->currentText() : QString();
    while (ui_->Cmb_Ports->count() > 1) ui_->Cmb_Ports->removeItem(1);
    for (const auto& c : app::currentPortCandidates()) {
        ui_->Cmb_Ports->addItem(qs(c.path));
        ui_->Cmb_Ports->setItemData(ui_->Cmb_Ports->count() - 1, qs(c.description), Qt::ToolTipRole);
    }
    if (typed.isEmpty())
        ui_->Cmb_Ports->setCurrentIndex(0);
    else
        ui_->Cmb_Ports->setCurrentText(typed);
}

// ---- connection ----

std::optional<std::string> TForm1::chosenPort() const {
    // Blank text or the auto-detect entry yields nullopt, the same result for both.
    QString text = ui_->Cmb_Ports->currentText().trimmed();
    if (text.isEmpty() || text == QString::fromUtf8(app::texts::kAutoDetect)) return std::nullopt;
    return text.toStdString();
}

void TForm1::Bt_ConnectClick() {
    // busy_ ignores a click that arrives while a prompt of another operation keeps events flowing.
    if (busy_) return;
    exclusive([&] { device_.Bt_ConnectClick(chosenPort(), *prompter_); });
}

void TForm1::Bt_ResetClick() {
    if (busy_) return;
    exclusive([&] { device_.Bt_ResetClick(*prompter_); });
}

void TForm1::Status_TimerTimer() {
    // A tick skipped here is not repeated; the next one comes an interval later.
    if (busy_ || ended_ || statusPaused_) return;
    exclusive([&] { device_.Status_TimerTimer(*prompter_); });
}

// Every shown value is rewritten from device_.panel() on each call, so the widgets never keep a
// state the core no longer has.
void TForm1::syncPanel() {
    const device::PanelState& p = device_.panel();
    switch (p.panel) {
    case device::Panel::NoDevice: ui_->Stack_Panels->setCurrentWidget(ui_->Panel_NoDevice); break;
    case device::Panel::Connected: ui_->Stack_Panels->setCurrentWidget(ui_->Panel_Connected); break;
    case device::Panel::Bootloader: ui_->Stack_Panels->setCurrentWidget(ui_->Panel_Bootloader); break;
    }
    ui_->Lb_Devicename->setText(qs(p.Lb_Devicename));
    ui_->Lb_Ausfuehrung->setText(qs(p.Lb_Ausfuehrung));
    ui_->Lb_Version1->setText(qs(p.Lb_Version1));
    ui_->Lb_Version2->setText(qs(p.Lb_Version2));
    ui_->Lb_Zeit->setText(qs(p.Lb_Zeit));
    ui_->Lb_Wakeup->setText(qs(p.Lb_Wakeup));
    // Hidden keeps its space, so the panel does not jump.
    QSizePolicy keep = ui_->Lb_BasicHint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ui_->Lb_BasicHint->setSizePolicy(keep);
    ui_->Lb_BasicHint->setVisible(p.Lb_BasicHint);
    // Same order as the FunctionButton values, since p.buttons and windows_ are indexed by those
    // values.
    const std::array<QPushButton*, device::kFunctionButtons> buttons{
        ui_->Bt_Remote, ui_->Bt_OnOff_Config, ui_->Bt_IO_Ports, ui_->Bt_Wakeup,
        ui_->Bt_OtherSettings, ui_->Bt_Modules, ui_->Bt_Config, ui_->Bt_Firmware};
    // A button is enabled only when the core allows it and a window has been set for it.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setEnabled(p.buttons[i] && static_cast<bool>(windows_[i]));
    if (p.Status_Timer && !ended_) {
        // start() on a running QTimer restarts its interval, so it is only started when idle.
        if (!statusTimer_->isActive()) statusTimer_->start();
    } else {
        statusTimer_->stop();
    }
}

// The open callback and busy_ are checked first; with Edition 0 the I/O-port and module buttons
// show a message instead of their window.
void TForm1::functionButtonClick(FunctionButton button) {
    auto& open = windows_[static_cast<std::size_t>(button)];
    if (!open || busy_) return;
    if (button == FunctionButton::Bt_IO_Ports && device_.Edition == 0) {
        prompter_->message(app::texts::kNoIoPorts, util::Icon::Information);
        return;
    }
    if (button == FunctionButton::Bt_Modules && device_.Edition == 0) {
        prompter_->message(app::texts::kNoModules, util::Icon::Information);
        return;
    }
    // For the four buttons of stopsStatusTimer the timer flag is dropped before open() and
    // restored after; the QTimer itself restarts in the last syncPanel.
    bool stop = stopsStatusTimer(button);
    if (stop) {
        device_.setStatusTimer(false);
        syncPanel();
    }
    open();
    if (stop) device_.setStatusTimer(true);
    // After the wakeup or configuration window the wakeup time is read from the device again, as
    // an exclusive operation, before the panel is redrawn.
    if (button == FunctionButton::Bt_Wakeup || button == FunctionButton::Bt_Config)
        exclusive([&] { device_.GetWakeupTime(); });
    syncPanel();
}

// ---- menu ----

void TForm1::syncLogItems() {
    ui_->Logfileaktivieren1->setChecked(log_.enabled());
    // Export is enabled only once the log has been written to.
    ui_->Logfileexportieren1->setEnabled(log_.written());
}

void TForm1::Logfileaktivieren1Click() {
    log_.setEnabled(!log_.enabled());
    syncLogItems();
}

void TForm1::Logfileexportieren1Click() {
    // An empty log path means no usable data folder, so there is nothing to export.
    if (log_.file().empty()) return;
    QString target;
    // A chooser set by setExportFileChooser replaces the dialog; both give an empty string on
    // cancel.
    if (chooseExportFile_) {
        target = chooseExportFile_();
    } else {
        QFileDialog dialog(this, QString::fromUtf8("Logfile exportieren"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("txt");
        dialog.setNameFilter(QString::fromUtf8(app::texts::kLogExportFilter));
        // The copy refuses to overwrite; asking first would promise otherwise.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        // Cancel, or an accepted dialog with no file, leaves target empty.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            target = dialog.selectedFiles().constFirst();
    }
    if (target.isEmpty()) return;
    // A failed copy (target exists, not writable) is not reported; a log
    // that was not even read (no regular file, far too large) is.
    auto exported = remote::exportLog(log_.file(), target.toStdString());
    if (!exported.refusal.empty()) prompter().message(exported.refusal, util::Icon::Error);
}

void TForm1::setToggleCalculator(std::function<void()> open) {
    toggleCalculator_ = std::move(open);
    ui_->oggleBitRechner1->setEnabled(static_cast<bool>(toggleCalculator_));
}

// The calculator reads the stored profile once when it opens; the status
// poll stays off meanwhile so that no two exchanges meet.
void TForm1::oggleBitRechner1Click() {
    if (!toggleCalculator_ || busy_) return;
    device_.setStatusTimer(false);
    syncPanel();
    toggleCalculator_();
    device_.setStatusTimer(true);
    syncPanel();
}

void TForm1::Inhalt1Click() { showHelp(app::texts::kTopicContents); }

void TForm1::setUpdateMenu(std::function<void()> checkNow, std::function<void()> openDownloadPage) {
    // The functions are copied into the lambdas, so the arguments need not outlive this call.
    connect(ui_->JetztnachUpdatessuchen1, &QAction::triggered, this, [checkNow] { checkNow(); });
    connect(ui_->Update1, &QAction::triggered, this, [openDownloadPage] { openDownloadPage(); });
    ui_->JetztnachUpdatessuchen1->setEnabled(true);
    ui_->Update1->setEnabled(true);
}

void TForm1::BeimStartnachUpdatessuchen1Click() {
    // QAction toggles its own check mark; the settings take it on saving.
}

void TForm1::showHelp(int topic) { helpWindow().showTopic(topic); }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    // Only F1 on a watched menu is handled; the active item's helpTopic property picks the topic,
    // else the main-window topic. The menu is closed before help is shown, and returning true
    // keeps F1 from reaching the menu.
    if (menu && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        QAction* item = menu->activeAction();
        QVariant topic = item ? item->property("helpTopic") : QVariant();
        menu->close();
        showHelp(topic.isValid() ? topic.toInt() : app::texts::kTopicMainWindow);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // openHelpOnF1 returns true once it has handled the key; other keys go to QMainWindow.
    if (openHelpOnF1(this, event, [this](int topic) { showHelp(topic); })) return;
    QMainWindow::keyPressEvent(event);
}

// ---- ending ----

void TForm1::Beenden1Click() {
    // ended_ is set first so that the closeEvent raised by close() below only accepts. The timer
    // stops before the device is closed, so no tick reaches a closing connection.
    if (ended_) return;
    ended_ = true;
    statusTimer_->stop();
    device_.closeByMenu();
    saveSettings();
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing by the title bar or through a termination signal ends the device here; the close is
    // always accepted.
    if (!ended_) {
        ended_ = true;
        statusTimer_->stop();
        device_.closeByWindow();
        saveSettings();
    }
    event->accept();
}

}  // namespace rivo::ui
