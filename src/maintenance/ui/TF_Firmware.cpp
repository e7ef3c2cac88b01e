/*
 * Runs the firmware dialog. Each time it is shown it resets the transfer, identifies the device,
 * then fetches and lists the offered firmware, preselecting the installed entry. An install passes
 * three confirmations and a full image check, then starts the FirmwareTransfer. A single-shot
 * timer then calls tick and re-arms with the returned delay until the transfer is no longer
 * active. running_ mirrors the transfer and is reported through transferRunning_. Closing goes
 * through FormCloseQuery and then abandons the transfer.
 */
#include "maintenance/ui/TF_Firmware.h"

#include <QPlainTextEdit>
#include <QTimer>

#include "device/Device.h"
#include "maintenance/FirmwareInstall.h"
#include "maintenance/FirmwareTexts.h"
#include "maintenance/ui/TFChangeLog.h"
#include "ui_TF_Firmware.h"
#include "util/Prompter.h"
#include "util/ui/HelpKey.h"
#include "util/ui/QtText.h"

namespace rivo::ui {

namespace mt = maintenance;

namespace {
constexpr int kFirmwareHelpTopic = 60900000;
}  // namespace

TF_Firmware::TF_Firmware(device::Device& device, util::Prompter& prompter, util::ServerAccess server,
                         int softwareVersion, std::string makerAddress, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_Firmware>()),
      device_(device),
      prompter_(prompter),
      server_(std::move(server)),
      softwareVersion_(softwareVersion),
      makerAddress_(std::move(makerAddress)),
      transfer_(device, prompter),
      timer_(new QTimer(this)),
      changeLog_(new TFChangeLog(this)) {
    ui_->setupUi(this);
    setProperty("helpTopic", kFirmwareHelpTopic);
    timer_->setObjectName("Timer_Update");
    // Single-shot, so a tick can never start while the previous one is still running; each tick
    // arms the next one itself.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TF_Firmware::Timer_UpdateTimer);
    connect(ui_->ListBox1, &QListWidget::itemSelectionChanged, this, &TF_Firmware::ListBox1Click);
    connect(ui_->Button1, &QPushButton::clicked, this, &TF_Firmware::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TF_Firmware::Button2Click);
    connect(ui_->Bt_Install, &QPushButton::clicked, this, &TF_Firmware::Bt_InstallClick);
    transfer_.setLog([this](const std::string& line) { showLogLine(line); });
    // The re-initialisation runs within one tick; its waits between blocks
    // let the window paint what this shows.
    transfer_.setProgressObserver([this] { showProgress(); });
    ui_->Memo_Log->hide();
    ui_->Panel2->hide();
    ui_->Pnl_NoEntry->hide();
}

TF_Firmware::~TF_Firmware() = default;

int TF_Firmware::run() { return exec(); }

void TF_Firmware::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After the window has appeared, so that the list request's messages
    // have it on screen.
    QTimer::singleShot(0, this, &TF_Firmware::FormShow);
}

void TF_Firmware::FormShow() {
    // Before anything can ask: an ended transfer holds no close question.
    transfer_.reset();
    mt::identifyDeviceVersion(device_);
    ui_->Panel2->hide();
    ui_->Memo_Log->clear();
    ui_->Memo_Log->hide();
    ui_->Lb_aktVersion->setText(qs(mt::installedVersionText(device_.FirmwareVersion)));
    // If the fetch fails, list_ stays empty and showFirmwareList shows the no-entry panel.
    getFirmwareList();
    showFirmwareList();
    ui_->Button1->setEnabled(true);
    // A selection exists only when showFirmwareList preselected the installed entry.
    bool selected = !ui_->ListBox1->selectedItems().isEmpty();
    ui_->Bt_Install->setEnabled(selected);
    ui_->Button2->setEnabled(selected);
}

void TF_Firmware::getFirmwareList() {
    list_.clear();
    // DeviceVersion is the one identifyDeviceVersion set just before, in FormShow.
    auto r = mt::fetchFirmwareList(server_.fetch, device_.DeviceVersion);
    if (!r.ok()) {
        prompter_.message(r.error, util::Icon::Error);
        return;
    }
    list_ = std::move(r.FirmwareList);
}

void TF_Firmware::showFirmwareList() {
    ui_->Bt_Install->setEnabled(false);
    ui_->ListBox1->clear();
    if (list_.empty()) {
        ui_->Pnl_NoEntry->show();
        return;
    }
    ui_->Pnl_NoEntry->hide();
    for (const auto& entry : list_) ui_->ListBox1->addItem(qs(mt::firmwareListLine(entry)));
    if (auto installed = mt::installedEntry(list_, device_.FirmwareVersion))
        ui_->ListBox1->setCurrentRow(static_cast<int>(*installed));
    // Install is enabled even with no row selected; Bt_InstallClick checks the selection itself.
    ui_->Bt_Install->setEnabled(true);
}

void TF_Firmware::ListBox1Click() {
    // While a transfer runs, selecting a row re-enables nothing.
    if (ui_->ListBox1->selectedItems().isEmpty() || running_) return;
    ui_->Bt_Install->setEnabled(true);
    ui_->Button2->setEnabled(true);
}

void TF_Firmware::Button1Click() { reject(); }

void TF_Firmware::Button2Click() {
    int row = ui_->ListBox1->currentRow();
    if (row < 0 || row >= static_cast<int>(list_.size())) return;
    if (!server_.connected()) {
        prompter_.message(mt::texts::kNoConnection, util::Icon::Warning);
        return;
    }
    auto reply = server_.fetch(mt::changeLogPath(list_[static_cast<std::size_t>(row)].id));
    if (!reply.ok) {
        prompter_.message(reply.error, util::Icon::Error);
        return;
    }
    changeLog_->clear();
    // The server separates lines with CR LF; the last one ends in it too.
    QStringList lines = QString::fromStdString(reply.body).split(QStringLiteral("\r\n"));
    // For example, "a\r\nb\r\n" splits into "a", "b" and "", and the trailing empty entry is
    // removed.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (const auto& line : lines) changeLog_->addLine(line);
    changeLog_->open();
}

void TF_Firmware::showLogLine(const std::string& line) {
    ui_->Memo_Log->appendPlainText(qs(line));
    ui_->Memo_Log->show();
    if (log_) log_(line);
}

void TF_Firmware::Bt_InstallClick() {
    if (running_) return;
    // currentRow can point at a row without it being selected, so the selection decides.
    int row = ui_->ListBox1->selectedItems().isEmpty() ? -1 : ui_->ListBox1->currentRow();
    if (row < 0 || row >= static_cast<int>(list_.size())) {
        prompter_.message(mt::texts::kNoSelection, util::Icon::Warning);
        return;
    }
    // Copied, so the entry stays fixed whatever later happens to list_.
    const mt::TFirmware entry = list_[static_cast<std::size_t>(row)];
    // Any refusal ends the click before the download, so nothing goes to the device.
    if (mt::confirmHardware(entry.HVersion, device_, prompter_) != mt::HardwareCheck::Fits) return;
    if (!mt::confirmInstall({entry.FVersion, entry.SVersion}, device_, prompter_, softwareVersion_, makerAddress_))
        return;
    if (!mt::confirmPowerButton(device_, prompter_)) return;
    // The whole image is checked before anything goes to the device.
    auto download = mt::downloadFirmwareImage(server_.fetch, entry.id);
    if (!download.ok()) {
        prompter_.message(download.error, util::Icon::Error);
        return;
    }
    ui_->Lb_Progress->setText(QString::fromUtf8(mt::texts::kTransferring));
    ui_->ProgressBar1->setValue(0);
    ui_->Memo_Log->clear();
    ui_->Memo_Log->hide();
    ui_->Panel2->show();
    ui_->Button1->setEnabled(false);
    ui_->Bt_Install->setEnabled(false);
    transfer_.start(download.image, entry.FVersion);
    setRunning(true);
    // The first tick runs from the event loop after this handler returns.
    timer_->start(0);
}

void TF_Firmware::Timer_UpdateTimer() {
    auto r = transfer_.tick();
    showProgress();
    // Ends when tick gives no next delay or the transfer stops being active.
    if (r.next && transfer_.active()) {
        timer_->start(static_cast<int>(r.next->count()));
        return;
    }
    transferEnded();
}

void TF_Firmware::showProgress() {
    ui_->Lb_Progress->setText(qs(transfer_.label()));
    ui_->ProgressBar1->setValue(transfer_.progress());
}

void TF_Firmware::transferEnded() {
    setRunning(false);
    // After a failure, running_ is false but Button1 and Install stay disabled.
    if (!transfer_.succeeded()) return;  // the buttons stay off; the close box is the way out
    ui_->Panel2->hide();
    done(QDialog::Accepted);
}

void TF_Firmware::setRunning(bool on) {
    // The callback hears only real changes, never the same state twice.
    if (running_ == on) return;
    running_ = on;
    if (transferRunning_) transferRunning_(on);
}

bool TF_Firmware::FormCloseQuery() {
    // Once "EF" may have gone out the device can be on its way into the
    // update mode, so closing asks from the start of the transfer on.
    if (!transfer_.UpdateRunning() && !transfer_.active()) return true;
    return prompter_.ask(mt::texts::kCloseWhileRunning, util::Buttons::YesNo, util::Icon::Question) ==
           util::Button::Yes;
}

void TF_Firmware::reject() {
    if (!FormCloseQuery()) return;
    // The timer is stopped before abandon, so no tick runs on an abandoned transfer.
    timer_->stop();
    transfer_.abandon();
    setRunning(false);
    QDialog::reject();
}

void TF_Firmware::keyPressEvent(QKeyEvent* event) {
    if (openHelpOnF1(this, event, openHelp_)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace rivo::ui
