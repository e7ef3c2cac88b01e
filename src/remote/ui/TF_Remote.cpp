#include "remote/ui/TF_Remote.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "device/WriteCheck.h"
#include "remote/ConfirmDialogs.h"
#include "remote/ExchangeTexts.h"
#include "remote/ProfileFile.h"
#include "remote/ProfileName.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolCheck.h"
#include "remote/RemoteHelpTexts.h"
#include "remote/ui/TF_ConfirmStandardMask.h"
#include "remote/ui/TF_DownloadRemote.h"
#include "remote/ui/TF_ProtocolDetails.h"
#include "remote/ui/TF_RepeatSettings.h"
#include "remote/ui/TTF_ConfirmRawMode.h"
#include "remote/ui/TeachSignals.h"
#include "remote/ui/TF_UploadRemote.h"
#include "ui_TF_Remote.h"
#include "util/FileRead.h"
#include "util/ui/TickTimer.h"
#include "util/ui/QtText.h"

namespace rivo::ui {

using remote::WizardPage;
using remote::WizardView;

namespace {


// Name editors hold at most 16 characters: any further key except
// Backspace (and the keys that end the editing) is swallowed.
bool refusesKey(const QLineEdit* edit, const QKeyEvent* key) {
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Escape)
        return false;
    if (key->text().isEmpty() || !key->text().at(0).isPrint()) return false;
    return edit->text().size() >= static_cast<int>(remote::kMaxProfileNameLength) && !edit->hasSelectedText();
}

}  // namespace

TF_Remote::TF_Remote(analysis::AnalysisState& state, device::Device& device, util::Prompter& prompter,
                     util::Waiter& waiter, remote::TeachLog& log, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_Remote>()),
      s_(state),
      device_(device),
      prompter_(prompter),
      waiter_(waiter),
      link_(device.port(), device.ComHandle),
      engine_(state, link_, prompter, waiter, log, *this) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(sizeHint().expandedTo(QSize(440, 360)));
    for (QLabel* l : {ui_->Lb_Name, ui_->Lb_Protokoll, ui_->Lb_Modulation, ui_->Lb_Protokoll2, ui_->Lb_Modulation2})
        l->setTextFormat(Qt::PlainText);
    for (QLabel* l : {ui_->Lb_Name, ui_->Label17, ui_->Lb_Info_NRC17, ui_->Lb_IgnoreRawBits, ui_->Lb_Tolerance}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    ui_->Ed_Name->installEventFilter(this);
    ui_->Ed_Profilname->installEventFilter(this);
    // Without a server to talk to the exchange buttons stay off.
    ui_->Bt_download->setEnabled(false);
    ui_->Bt_upload->setEnabled(false);

    teachTimer_ = new TickTimer(
        [this]() -> std::optional<int> {
            auto next = engine_.tick();
            if (!next) return std::nullopt;
            return static_cast<int>(next->count());
        },
        this);
    saveTimer_ = new TickTimer([this] { return saveStep(); }, this);
    // Under the wizard's pages: the captures of the run as the analysis saw them.
    signalButton_ = new QPushButton(QStringLiteral("Signal anzeigen"), this);
    signalButton_->setObjectName(QStringLiteral("Bt_Signal"));
    signalButton_->setToolTip(QStringLiteral("die empfangenen Signale dieser Erkennung anzeigen"));
    ui_->layout1->addWidget(signalButton_, 0, Qt::AlignRight);
    signalButton_->hide();
    signals_ = new TeachSignals(signalButton_, this);
    connectButtons();
    ui_->Ed_Profilname->hide();
    ui_->Stack_Pages->setCurrentWidget(ui_->Pnl_Main);
}

TF_Remote::~TF_Remote() { stopAll(false); }

bool TF_Remote::teachTimerActive() const { return teachTimer_->active(); }
bool TF_Remote::saveRunning() const { return save_ && save_->running(); }

remote::DeviceAccess TF_Remote::access() { return remote::deviceAccess(device_); }

void TF_Remote::connectButtons() {
    auto on = [this](QAbstractButton* b, auto f) { connect(b, &QAbstractButton::clicked, this, f); };
    on(ui_->Bt_Close, [this] { close(); });
    on(ui_->Bt_erstellen, [this] { Bt_erstellenClick(); });
    on(ui_->Bt_laden, [this] { Bt_ladenClick(); });
    on(ui_->Bt_speichern, [this] { Bt_speichernClick(); });
    on(ui_->Bt_Details, [this] { Bt_DetailsClick(); });
    on(ui_->Bt_RepeatSettings, [this] { Bt_RepeatSettingsClick(); });
    on(ui_->Bt_download, [this] { Bt_downloadClick(); });
    on(ui_->Bt_upload, [this] { Bt_uploadClick(); });
    on(ui_->Bt_Weiter1, [this] { Bt_Weiter1Click(); });
    on(ui_->Bt_Cancel1, [this] { engine_.cancelName(); });
    on(ui_->Bt_Start2, [this] {
        engine_.startDetection(ui_->Chk_RAW_Mode->isChecked());
        afterAction();
    });
    on(ui_->Bt_Start3, [this] {
        engine_.startToggleBit();
        afterAction();
    });
    on(ui_->Bt_Start4, [this] {
        engine_.startSystemMask();
        afterAction();
    });
    for (QAbstractButton* b : {ui_->Bt_Cancel2, ui_->Bt_Cancel3, ui_->Bt_Cancel4})
        on(b, [this] {
            teachTimer_->stop();
            engine_.cancelPhase();
        });
    on(ui_->Bt_Weiter2, [this] {
        engine_.nextAfterDetection();
        afterAction();
    });
    on(ui_->Bt_Weiter3, [this] { engine_.nextAfterToggleBit(); });
    for (QAbstractButton* b : {ui_->Bt_Zuruck2, ui_->Bt_Zuruck3, ui_->Bt_Zuruck4, ui_->Bt_Cancel6})
        on(b, [this] { engine_.back(); });
    for (QAbstractButton* b : {ui_->Bt_Weiter4, ui_->Bt_Weiter6})
        on(b, [this] {
            save_ = std::make_unique<remote::SaveSequence>(access(), s_.CurrentProtocol);
            if (auto refused = engine_.finish(*save_)) {
                message(*refused, util::Icon::Warning);
                return;
            }
            profileUnsaved_ = true;
            saveTimer_->start(static_cast<int>(remote::SaveSequence::kStepInterval.count()));
        });
    on(ui_->UpDown_IgnoreBits_Up, [this] { engine_.stepIgnoreBits(1); });
    on(ui_->UpDown_IgnoreBits_Down, [this] { engine_.stepIgnoreBits(-1); });
    on(ui_->UpDown_Tolerance_Up, [this] { engine_.stepTolerance(1); });
    on(ui_->UpDown_Tolerance_Down, [this] { engine_.stepTolerance(-1); });
    connect(ui_->chk_NRC17, &QCheckBox::toggled, this, [this](bool on) {
        if (on != engine_.view().nrc17) engine_.setRawNrc17(on);
    });
}

// ---- main view ----

void TF_Remote::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window is shown again after it was closed: it works once more.
    closing_ = false;
    FormShow();
}

void TF_Remote::FormShow() {
    ui_->Bt_RepeatSettings->setVisible(device_.FirmwareVersion >= 33);
    s_.FirmwareVersion = static_cast<std::uint8_t>(device_.FirmwareVersion);
    const std::string name = remote::getConfigNameFromDevice(access());
    remote::getProtocolFromDevice(access(), s_.CurrentProtocol);
    showMain(name);
}

void TF_Remote::showMain(const std::string& name) {
    ui_->Ed_Profilname->hide();
    ui_->Stack_Pages->setCurrentWidget(ui_->Pnl_Main);
    ui_->Lb_Name->setText(qs(name));
    showProtocolCaption();
}

void TF_Remote::showProtocolCaption() {
    const auto caption = remote::describeProtocol(s_.CurrentProtocol, s_);
    ui_->Lb_Protokoll->setText(qs(caption.protocolName));
    ui_->Lb_Modulation->setText(qs(caption.modulationName));
}

void TF_Remote::Bt_erstellenClick() {
    const auto answer = remote::confirmReplaceByTeachIn(prompter_, ui_->Lb_Name->text().toStdString(),
                                                        profileUnsaved_, [this] { return Bt_speichernClick(); });
    if (answer == remote::Replace::Stop) return;
    signals_->clear();
    engine_.createProfile();
}

void TF_Remote::Bt_Weiter1Click() { engine_.confirmName(ui_->Ed_Name->text().toStdString()); }

void TF_Remote::Bt_changeNameClick() {
    QLineEdit* edit = ui_->Ed_Profilname;
    if (edit->isHidden()) {
        edit->setText(ui_->Lb_Name->text());
        edit->show();
        edit->raise();
        edit->setFocus();
        return;
    }
    const QString text = edit->text();
    auto renamed = remote::renameProfileChecked(device_, text.toStdString(), waiter_);
    if (renamed.refused) {
        message(*renamed.refused, util::Icon::Warning);
        edit->show();
        edit->setFocus();
        return;
    }
    // The name the device reports, whatever it is; the editor stays open
    // for another try when it is not the one sent.
    if (renamed.check != device::WriteCheck::NoAnswer) ui_->Lb_Name->setText(qs(renamed.stored));
    device::reportWriteCheck(prompter_, renamed.check, false);
    if (renamed.check != device::WriteCheck::Ok) {
        edit->show();
        edit->setFocus();
        return;
    }
    edit->hide();
}

QString TF_Remote::chooseFile(bool save) {
    if (chooseFile_) return chooseFile_(save);
    const QString filter = QStringLiteral("Remote Control Configfile (*.rcc);;Alle Dateien (*)");
    QFileDialog dialog(this, {}, {}, filter);
    dialog.setDefaultSuffix("rcc");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    else dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

bool TF_Remote::Bt_speichernClick() {
    const QString path = chooseFile(true);
    if (path.isEmpty()) return false;
    // A profile the device did not take is saved as it was sent, not as the
    // device shows it now; the device's own profile is read twice, as the
    // terminal's "profile save" reads it: what the window showed since it
    // opened may have come garbled.
    std::optional<std::string> failed;
    if (notStored_)
        failed = remote::saveProfileFile(path.toStdString(), notStored_->name, notStored_->protocol,
                                         static_cast<std::uint8_t>(device_.FirmwareVersion));
    else
        failed = remote::saveDeviceProfile(device_, path.toStdString()).error;
    if (failed) {
        message(*failed, util::Icon::Error);
        return false;
    }
    profileUnsaved_ = false;
    return true;
}

void TF_Remote::Bt_ladenClick() {
    const auto answer = remote::confirmReplaceByFile(prompter_, ui_->Lb_Name->text().toStdString(), profileUnsaved_,
                                                     [this] { return Bt_speichernClick(); });
    if (answer == remote::Replace::Stop) return;
    const QString path = chooseFile(false);
    if (path.isEmpty()) return;
    if (auto refused = util::notARegularFile(path.toStdString())) {
        message(*refused, util::Icon::Error);
        return;
    }
    // What the file does not carry keeps the device's values.
    if (!refreshFromDevice()) return;
    auto loaded = remote::loadProfileFile(path.toStdString(), s_.CurrentProtocol,
                                          static_cast<std::uint8_t>(device_.FirmwareVersion));
    if (!loaded.ok) {
        message(loaded.error, util::Icon::Error);
        return;
    }
    // The device, the window and CurrentProtocol change together or not at
    // all: a name the device cannot store leaves everything as it was.
    const analysis::TProtocol before = s_.CurrentProtocol;
    s_.CurrentProtocol = loaded.protocol;
    if (!startSave(loaded.name)) {
        s_.CurrentProtocol = before;
        return;
    }
    ui_->Ed_Name->setText(qs(loaded.name));
    profileUnsaved_ = false;
}

void TF_Remote::Bt_DetailsClick() {
    // The editor stores the whole block with the fields changed: it works
    // on the block read twice now, not on what the window read when it
    // opened.
    if (!refreshFromDevice()) return;
    showProtocolCaption();
    TF_ProtocolDetails details(s_, device_, prompter_, this);
    details.setHelpOpener(openHelp_);
    details.exec();
}

void TF_Remote::Bt_RepeatSettingsClick() {
    // The block goes back whole with the two repeat fields changed: it is
    // read twice first, and the dialog works on what the device holds.
    if (!refreshFromDevice()) return;
    showProtocolCaption();
    TF_RepeatSettings dialog(s_.CurrentProtocol, prompter_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    device::reportWriteCheck(prompter_, remote::storeProtocolChecked(device_, s_.CurrentProtocol), false);
}

void TF_Remote::message(const std::string& text, util::Icon icon) { prompter_.message(text, icon); }

// ---- save sequence ----

void TF_Remote::setServerAccess(util::ServerAccess server) {
    server_ = std::move(server);
    ui_->Bt_download->setEnabled(true);
    ui_->Bt_upload->setEnabled(true);
}

void TF_Remote::Bt_downloadClick() {
    if (!server_) return;
    if (!server_->connected()) {
        message(remote::texts::kNoInternet, util::Icon::Error);
        return;
    }
    if (!server_->reachable()) {
        message(remote::texts::kServerUnreachable, util::Icon::Error);
        return;
    }
    // What the reply does not carry keeps the device's values.
    if (!refreshFromDevice()) return;
    std::optional<remote::ProfileReply> profile;
    if (downloadChooser_) {
        profile = downloadChooser_();
    } else {
        if (!download_) {
            download_ = new TF_DownloadRemote(*server_, prompter_, s_.CurrentProtocol, this);
            download_->setHelpOpener([this](int topic) {
                if (openHelp_) openHelp_(topic);
            });
        }
        if (download_->exec() == QDialog::Accepted) profile = download_->downloaded();
    }
    if (!profile) return;
    // As "Fertigstellen" after a teach-in: the name goes through the wizard's
    // name field, the profile into the device.
    // Like a profile file: device, window and CurrentProtocol change together
    // or not at all.
    const analysis::TProtocol before = s_.CurrentProtocol;
    s_.CurrentProtocol = profile->protocol;
    engine_.logFinish();
    if (!startSave(profile->name)) {
        s_.CurrentProtocol = before;
        return;
    }
    ui_->Ed_Name->setText(qs(profile->name));
    profileUnsaved_ = true;
}

void TF_Remote::Bt_uploadClick() {
    if (!server_) return;
    if (s_.CurrentProtocol.Modulation == analysis::RAW) {
        message(remote::texts::kRawNotUploadable, util::Icon::Warning);
        return;
    }
    if (uploadDialog_) {
        uploadDialog_();
        return;
    }
    if (!upload_) {
        upload_ = new TF_UploadRemote(*server_, prompter_, s_.CurrentProtocol, this);
        upload_->setHelpOpener([this](int topic) {
            if (openHelp_) openHelp_(topic);
        });
    }
    upload_->setProfile(ui_->Lb_Name->text().toStdString(), static_cast<std::uint8_t>(device_.FirmwareVersion));
    upload_->exec();
}

bool TF_Remote::startSave(const std::string& name) {
    save_ = std::make_unique<remote::SaveSequence>(access(), s_.CurrentProtocol);
    if (auto refused = save_->start(name)) {
        message(*refused + remote::kNothingWritten, util::Icon::Warning);
        save_.reset();
        return false;
    }
    ui_->ProgressBar_Save->setValue(0);
    ui_->Stack_Pages->setCurrentWidget(ui_->Panel5);
    saveTimer_->start(static_cast<int>(remote::SaveSequence::kStepInterval.count()));
    return true;
}

std::optional<int> TF_Remote::saveStep() {
    if (!save_) return std::nullopt;
    const auto result = save_->tick();
    ui_->ProgressBar_Save->setValue(result.progress);
    ui_->ProgressBar_Save->repaint();
    if (result.next) return static_cast<int>(result.next->count());
    saveEnded(true);
    return std::nullopt;
}

void TF_Remote::saveEnded(bool tell) {
    if (engine_.view().page == WizardPage::Saving) engine_.saved();
    // The window shows what the device now holds, as the sequence has just
    // read it back (reading again would double the wait on a device that
    // does not answer); a profile it did not take is kept beside it.
    const bool stored = save_->check(device_.connected()) == device::WriteCheck::Ok;
    if (stored)
        notStored_.reset();
    else
        notStored_ = HeldProfile{save_->sentName(), save_->sentProtocol()};
    s_.CurrentProtocol = save_->readBackProtocol();
    ui_->Ed_Name->clear();
    if (!closing_) showMain(save_->readBackName());
    // Protocol block and name are not acknowledged: the read-back says
    // whether the device took them.
    if (tell) save_->reportCheck(prompter_, device_.connected());
}

bool TF_Remote::refreshFromDevice() {
    analysis::TProtocol held = s_.CurrentProtocol;
    if (auto check = remote::readProtocolTwice(device_, held); check != device::WriteCheck::Ok) {
        device::reportWriteCheck(prompter_, check, false);
        return false;
    }
    s_.CurrentProtocol = held;
    return true;
}

// ---- the wizard's pages ----

void TF_Remote::afterAction() {
    if (engine_.running() && !teachTimer_->active())
        teachTimer_->start(static_cast<int>(remote::TeachIn::kPollInterval.count()));
}

void TF_Remote::pageChanged(const WizardView& view) {
    if (closing_) return;
    showView(view);
    const bool capturing = view.page == WizardPage::Detection || view.page == WizardPage::ToggleBit ||
                           view.page == WizardPage::SystemMask;
    signalButton_->setVisible(capturing);
}

void TF_Remote::frameAnalysed(const remote::FrameInfo& frame) { signals_->add(frame); }

void TF_Remote::showView(const WizardView& v) {
    ui_->Ed_Profilname->hide();
    switch (v.page) {
    case WizardPage::Main: ui_->Stack_Pages->setCurrentWidget(ui_->Pnl_Main); break;
    case WizardPage::Name:
        // The name typed stays until a save has stored it: a user who went
        // back to the main view finds it again.
        ui_->Stack_Pages->setCurrentWidget(ui_->Panel1);
        ui_->Ed_Name->setFocus();
        break;
    case WizardPage::Detection: showPhase(2, v); break;
    case WizardPage::ToggleBit: showPhase(3, v); break;
    case WizardPage::SystemMask: showPhase(4, v); break;
    case WizardPage::Saving:
        ui_->ProgressBar_Save->setValue(0);
        ui_->Stack_Pages->setCurrentWidget(ui_->Panel5);
        break;
    case WizardPage::RawResult:
        ui_->chk_NRC17->setChecked(v.nrc17);
        ui_->Ed_IgnoreBits->setText(QString::number(v.ignoreBits));
        ui_->Ed_Tolerance->setText(QString::number(v.tolerance));
        ui_->Stack_Pages->setCurrentWidget(ui_->Panel6);
        ui_->Bt_Weiter6->setFocus();
        break;
    }
}

void TF_Remote::showPhase(int n, const WizardView& v) {
    auto* page = findChild<QWidget*>(QStringLiteral("Panel%1").arg(n));
    auto child = [&](const char* pattern) { return page->findChild<QWidget*>(QString::fromLatin1(pattern).arg(n)); };
    child("Panel%1_1")->setVisible(!v.result);
    child("Panel%1_2")->setVisible(v.result);
    QWidget* start = child("Bt_Start%1");
    QWidget* cancel = child("Bt_Cancel%1");
    QWidget* next = child("Bt_Weiter%1");
    start->setVisible(!v.running && !v.result);
    cancel->setVisible(v.running);
    next->setVisible(v.result && !v.running);
    child("Bt_Zuruck%1")->setEnabled(!v.running);
    const char* bars[] = {"ProgressBar1", "ProgressBar2", "ProgressBar3"};
    page->findChild<QProgressBar*>(bars[n - 2])->setValue(std::min(v.progress, 100));
    if (n == 2) {
        // The box follows the engine only while a run goes (its start, or
        // the answer "RAW-Modus" switching to RAW); reopening the page
        // leaves the user's choice alone.
        if (v.running) ui_->Chk_RAW_Mode->setChecked(v.rawModeChecked);
        ui_->Lb_Protokoll2->setText(qs(v.protocolName));
        ui_->Lb_Modulation2->setText(qs(v.modulationName));
    }
    if (n == 3) ui_->Lb_ToggleBit->setText(qs(v.toggleBitText));
    ui_->Stack_Pages->setCurrentWidget(page);
    (v.result ? next : v.running ? cancel : start)->setFocus();
}

util::Button TF_Remote::confirmRawMode(util::Prompter&) {
    if (rawModeChooser_) return rawModeChooser_();
    TTF_ConfirmRawMode dialog(this);
    dialog.setHelpOpener(openHelp_);
    return dialog.ask();
}

util::Button TF_Remote::confirmStandardMask(util::Prompter&) {
    if (standardMaskChooser_) return standardMaskChooser_();
    TF_ConfirmStandardMask dialog(this);
    return dialog.ask();
}

// ---- closing ----

void TF_Remote::stopAll(bool tellSave) {
    if (closing_) return;
    closing_ = true;
    // A running phase stops at once; the device keeps its capture armed.
    teachTimer_->stop();
    engine_.close();
    // A save that has begun is completed, so that the device never keeps a
    // new protocol under the old name, and says how it ended.
    if (save_ && save_->running()) {
        saveTimer_->stop();
        remote::runSaveSequence(*save_, waiter_);
        saveEnded(tellSave);
    }
}

void TF_Remote::closeEvent(QCloseEvent* event) {
    stopAll(true);
    QDialog::closeEvent(event);
}

void TF_Remote::reject() {
    stopAll(true);
    QDialog::reject();
}

void TF_Remote::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && openHelp_) {
        const bool namePage = ui_->Stack_Pages->currentWidget() == ui_->Panel1;
        openHelp_(namePage ? remote::help_text::kNamePageTopic : remote::help_text::kRemoteWindowTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Remote::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui_->Lb_Name) Bt_changeNameClick();
        else if (watched == ui_->Label17) {
            if (openHelp_) openHelp_(remote::raw_mode_text::kHelpTopic);
        } else if (watched == ui_->Lb_Info_NRC17) message(remote::help_text::kNrc17);
        else if (watched == ui_->Lb_IgnoreRawBits) message(remote::help_text::kIgnoreRawBits);
        else if (watched == ui_->Lb_Tolerance) message(remote::help_text::kTolerance);
        else return QDialog::eventFilter(watched, event);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == ui_->Ed_Name) {
            if (enter) {
                Bt_Weiter1Click();
                return true;
            }
            return refusesKey(ui_->Ed_Name, key);
        }
        if (watched == ui_->Ed_Profilname) {
            if (enter) {
                Bt_changeNameClick();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                ui_->Ed_Profilname->hide();
                return true;
            }
            return refusesKey(ui_->Ed_Profilname, key);
        }
    }
    if (event->type() == QEvent::FocusOut && watched == ui_->Ed_Profilname) {
        // Losing the focus to another control ends the renaming unsaved; a
        // message box of the check itself does not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ui_->Ed_Profilname->hide();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace rivo::ui
