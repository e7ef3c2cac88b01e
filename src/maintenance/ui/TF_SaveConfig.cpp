/*
 * Runs backup, restore and reset of the configuration memory as a ConfigTransfer stepped by a
 * TickTimer. Each button handler does nothing while a transfer runs, builds its transfer (chosen
 * file, parsed file, or checked reset) and hands it to start. start pauses the device's status
 * timer, shows the progress panel and disables the buttons. step ticks the transfer on each timer
 * firing and returns the next delay; when there is none, finish restores the status timer,
 * re-enables the buttons, reports errors and partial writes, and emits sequenceFinished. The
 * presence of transfer_ is the running state that reject, showEvent and the destructor check.
 */
#include "maintenance/ui/TF_SaveConfig.h"

#include <QFileDialog>
#include <QKeyEvent>

#include "device/Device.h"
#include "device/WriteCheck.h"
#include "maintenance/CheckedReset.h"
#include "ui_TF_SaveConfig.h"
#include "util/FileRead.h"
#include "util/Prompter.h"
#include "util/ui/HelpKey.h"
#include "util/ui/TickTimer.h"

namespace rivo::ui {

namespace {
constexpr int kTopicWindow = 60600000;
constexpr int kTopicSave = 60600000;
constexpr int kTopicRestore = 60700000;
constexpr int kTopicReset = 60800000;
constexpr const char* kFilter = "Konfigurations-Dateien (*.cfg);;Alle Dateien (*)";
}  // namespace

using maintenance::ConfigTransfer;

TF_SaveConfig::TF_SaveConfig(device::Device& device, util::Prompter& prompter, std::function<void(int)> showHelp,
                             QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_SaveConfig>()),
      device_(device),
      prompter_(prompter),
      showHelp_(std::move(showHelp)),
      ticker_(new TickTimer([this] { return step(); }, this)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The default chooser is a modal QFileDialog; setFileChooser can replace it with any function
    // that returns a name, or an empty one for cancel.
    chooseFile_ = [this](bool save) { return defaultChooser(save); };
    ui_->Pnl_Progress->hide();
    setProperty("helpTopic", kTopicWindow);
    ui_->Bt_Speichern->setProperty("helpTopic", kTopicSave);
    ui_->Bt_Wiederherstellen->setProperty("helpTopic", kTopicRestore);
    ui_->Bt_Zurucksetzen->setProperty("helpTopic", kTopicReset);
    connect(ui_->Bt_Speichern, &QPushButton::clicked, this, &TF_SaveConfig::Bt_SpeichernClick);
    connect(ui_->Bt_Wiederherstellen, &QPushButton::clicked, this, &TF_SaveConfig::Bt_WiederherstellenClick);
    connect(ui_->Bt_Zurucksetzen, &QPushButton::clicked, this, &TF_SaveConfig::Bt_ZurucksetzenClick);
    connect(ui_->Bt_ok, &QPushButton::clicked, this, &TF_SaveConfig::Bt_okClick);
    connect(ui_->Bt_Close, &QPushButton::clicked, this, &TF_SaveConfig::reject);
}

TF_SaveConfig::~TF_SaveConfig() {
    // A window destroyed mid-sequence stops the ticker and puts the status poll back as it was;
    // otherwise the poll would stay paused.
    if (running()) {
        ticker_->stop();
        device_.setStatusTimer(statusWasOn_);
    }
}

void TF_SaveConfig::open() { exec(); }

void TF_SaveConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reopened while a sequence runs, the window keeps its progress panel, which FormShow would
    // hide and reset.
    if (!running()) FormShow();
}

void TF_SaveConfig::FormShow() {
    ui_->Pnl_Progress->hide();
    ui_->ProgressBar1->setValue(0);
}

void TF_SaveConfig::keyPressEvent(QKeyEvent* event) {
    if (openHelpOnF1(this, event, showHelp_)) return;
    QDialog::keyPressEvent(event);
}

void TF_SaveConfig::reject() {
    // Half a configuration is worse than waiting a second for the rest.
    if (running()) return;
    QDialog::reject();
}

QString TF_SaveConfig::defaultChooser(bool save) {
    QFileDialog dialog(this, save ? "Konfiguration speichern" : "Konfiguration wiederherstellen");
    dialog.setNameFilter(kFilter);
    dialog.setDefaultSuffix("cfg");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A cancelled dialog or an empty selection yields an empty QString, which the click handlers
    // take as cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void TF_SaveConfig::Bt_SpeichernClick() {
    if (running()) return;
    QString file = chooseFile_(true);
    if (file.isEmpty()) return;
    start(ConfigTransfer::backup(device_, file.toStdString()));
}

void TF_SaveConfig::Bt_WiederherstellenClick() {
    if (running()) return;
    QString file = chooseFile_(false);
    if (file.isEmpty()) return;
    // A returned reason means the path is refused: it is shown and nothing is read.
    if (auto refused = util::notARegularFile(file.toStdString())) {
        prompter_.message(*refused, util::Icon::Error);
        return;
    }
    auto parsed = maintenance::readConfigFile(file.toStdString());
    // readConfigFile returns either the parsed ConfigFile or a std::string with the reason it
    // failed.
    if (auto* why = std::get_if<std::string>(&parsed)) {
        prompter_.message(*why, util::Icon::Error);
        return;
    }
    // The file's contents are fitted to the connected device's firmware version before the restore
    // is started.
    auto image = maintenance::imageForDevice(std::get<maintenance::ConfigFile>(parsed), device_.FirmwareVersion);
    start(ConfigTransfer::restore(device_, image));
}

void TF_SaveConfig::Bt_ZurucksetzenClick() {
    if (running()) return;
    if (prompter_.ask(maintenance::kResetQuestion, util::Buttons::YesCancel, util::Icon::Question) !=
        util::Button::Yes)
        return;
    // Paused already for the correction value the reset reads first.
    statusWasOn_ = device_.panel().Status_Timer;
    // The status timer is put back right after the check, so that start, which pauses it again,
    // reads the same original state rather than the paused one.
    device_.setStatusTimer(false);
    auto checked = maintenance::checkedReset(device_);
    device_.setStatusTimer(statusWasOn_);
    // A failed check starts no transfer; checked.transfer is dereferenced only after Ok.
    if (checked.check != device::WriteCheck::Ok) {
        device::reportWriteCheck(prompter_, checked.check, false);
        return;
    }
    start(std::move(*checked.transfer));
}

// OK hides only the panel; the window stays open for another sequence.
void TF_SaveConfig::Bt_okClick() { ui_->Pnl_Progress->hide(); }

void TF_SaveConfig::start(ConfigTransfer transfer) {
    // The texts are taken from the kind before the transfer is moved into transfer_.
    auto texts = ConfigTransfer::panelTexts(transfer.kind());
    transfer_.emplace(std::move(transfer));
    // The state is saved before pausing, so that finish and the destructor can restore it.
    statusWasOn_ = device_.panel().Status_Timer;
    device_.setStatusTimer(false);
    ui_->Lb_Titel->setText(QString::fromUtf8(texts.title));
    ui_->Lb_Fertig->setText(QString::fromUtf8(texts.finished));
    ui_->Lb_Fertig->hide();
    ui_->Bt_ok->hide();
    ui_->ProgressBar1->setValue(0);
    ui_->Pnl_Progress->show();
    for (QPushButton* b : {ui_->Bt_Speichern, ui_->Bt_Wiederherstellen, ui_->Bt_Zurucksetzen, ui_->Bt_Close})
        b->setEnabled(false);
    // The transfer's first delay becomes the first interval of the ticker; later intervals come
    // from step.
    ticker_->start(static_cast<int>(transfer_->firstDelay().count()));
}

std::optional<int> TF_SaveConfig::step() {
    // Each tick returns the progress for the bar and, while the sequence continues, the delay
    // until the next tick.
    auto r = transfer_->tick();
    ui_->ProgressBar1->setValue(r.progress);
    if (r.next) return static_cast<int>(r.next->count());
    // An empty result hands the end of the sequence back to the ticker after finish has run.
    finish();
    return std::nullopt;
}

void TF_SaveConfig::finish() {
    // The transfer is moved out and transfer_ is cleared first, so running() is already false
    // during the message boxes below and for any slot of sequenceFinished.
    ConfigTransfer t = std::move(*transfer_);
    transfer_.reset();
    device_.setStatusTimer(statusWasOn_);
    for (QPushButton* b : {ui_->Bt_Speichern, ui_->Bt_Wiederherstellen, ui_->Bt_Zurucksetzen, ui_->Bt_Close})
        b->setEnabled(true);
    // Only the Done state counts as completed; the state and errors are read from the moved-out
    // copy.
    bool completed = t.state() == ConfigTransfer::State::Done;
    for (const auto& m : t.errors()) prompter_.message(m, util::Icon::Error);
    // The partial-write warning follows the individual error messages.
    if (t.mayHoldPartialWrite()) device::reportPartialWrite(prompter_);
    if (completed) {
        ui_->Lb_Fertig->show();
        ui_->Bt_ok->show();
    } else if (t.kind() == ConfigTransfer::Kind::Backup) {
        // The panel can be closed, but it does not claim a saved file.
        ui_->Bt_ok->show();
    }
    emit sequenceFinished(completed);
}

}  // namespace rivo::ui
