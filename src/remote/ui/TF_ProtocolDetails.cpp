/*
 * Edits the current protocol's details in the shared AnalysisState. FormShow fills the fields from
 * remote::detailsTexts and shows the panel for the modulation. An event filter checks each key
 * typed and each field as it is left. OK with changes stores the collected texts into
 * CurrentProtocol and writes them to the device through a SaveSequence, which a timer ticks while
 * a progress page is shown. If the device does not confirm the write, CurrentProtocol goes back to
 * the copy taken before storing, and a save still running is finished before the dialog closes or
 * is destroyed.
 */
#include "remote/ui/TF_ProtocolDetails.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "remote/ProfileStorage.h"
#include "remote/RemoteHelpTexts.h"
#include "remote/ui/TF_RepeatSettings.h"
#include "ui_TF_ProtocolDetails.h"
#include "util/ui/TickTimer.h"
#include "util/ui/QtText.h"

namespace rivo::ui {

using remote::DetailsField;
using remote::DetailsPage;

namespace {

// A shortcut for a line edit's text as std::string.
std::string str(const QLineEdit* e) { return e->text().toStdString(); }

// An empty style sheet gives the label back its default colour.
void setGrey(QLabel* label, bool grey) { label->setStyleSheet(grey ? "color: rgb(128,128,128);" : QString()); }

}  // namespace

TF_ProtocolDetails::TF_ProtocolDetails(analysis::AnalysisState& state, device::Device& device,
                                       util::Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_ProtocolDetails>()), s_(state), device_(device), prompter_(prompter) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Items are added in table order, so an item's index is the Modulation value that FormShow
    // selects.
    for (const char* item : remote::kDetailsModulationItems) ui_->Cmb_Modulation->addItem(item);
    // The input mask asks for six groups of two hexadecimal digits, all required and shown in
    // upper case, with fixed dots between them.
    ui_->Ed_Mask->setInputMask(">HH.HH.HH.HH.HH.HH");

    // Sets the kind of check each edit gets when it is left; edits not in checks_ are never
    // checked on leaving.
    const std::pair<QLineEdit*, DetailsField> checks[] = {
        {ui_->Ed_Bits, DetailsField::Bits},         {ui_->Ed_Separator, DetailsField::Separator},
        {ui_->Ed_ToggleBit, DetailsField::ToggleBit}, {ui_->Ed_EPS, DetailsField::Eps},
        {ui_->Ed_PHead, DetailsField::Pulse},       {ui_->Ed_SHead, DetailsField::Space},
        {ui_->Ed_0_P_PDM, DetailsField::Pulse},     {ui_->Ed_0_S_PWM, DetailsField::Pulse},
        {ui_->Ed_0_P_RC5, DetailsField::Pulse},     {ui_->Ed_1_P_RC5, DetailsField::Pulse},
        {ui_->Ed_0_S_RC5, DetailsField::Space},     {ui_->Ed_1_S_RC5, DetailsField::Space},
        {ui_->Ed_Bitlen, DetailsField::Pulse},      {ui_->Ed_0_P_SERIAL, DetailsField::Pulse},
        {ui_->Ed_Mode, DetailsField::Rc6Mode},      {ui_->Ed_Delay, DetailsField::KeyPause},
        {ui_->Ed_DelayRaw, DetailsField::KeyPause},
    };
    // leaveField looks up checks_ by the edit pointer.
    for (const auto& [edit, field] : checks) checks_.insert(edit, field);
    // The indexed PDM space and PWM pulse edits, 0 to 7, are found by object name, so the form
    // must keep these names.
    for (int i = 0; i < 8; ++i) {
        checks_.insert(findChild<QLineEdit*>(QStringLiteral("Ed_%1_S_PDM").arg(i)), DetailsField::Space);
        checks_.insert(findChild<QLineEdit*>(QStringLiteral("Ed_%1_P_PWM").arg(i)), DetailsField::Pulse);
    }
    // Only edits that are not read-only when the dialog is built get the filter and the change
    // flag.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (edit->isReadOnly()) continue;
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // filling_ keeps FormShow's own setText calls from counting as user changes.
            if (!filling_) detailsChanged_ = true;
        });
    }
    // This has no filling_ test, so filling the count also updates which bit fields are enabled.
    connect(ui_->Ed_CodeCount, &QLineEdit::textChanged, this, [this] { changeCodeCount(); });
    for (QCheckBox* box : {ui_->Chk_NRC17, ui_->chk_NRC17_1})
        connect(box, &QCheckBox::clicked, this, [this] { detailsChanged_ = true; });
    connect(ui_->UpDown_IgnoreBits_Up, &QToolButton::clicked, this, [this] { stepRaw(true, 1); });
    connect(ui_->UpDown_IgnoreBits_Down, &QToolButton::clicked, this, [this] { stepRaw(true, -1); });
    connect(ui_->UpDown_Tolerance_Up, &QToolButton::clicked, this, [this] { stepRaw(false, 1); });
    connect(ui_->UpDown_Tolerance_Down, &QToolButton::clicked, this, [this] { stepRaw(false, -1); });
    // When runRepeatSettings_ is set, it replaces the repeat-settings dialog. Either way, only an
    // accepted result marks the details as changed.
    connect(ui_->Bt_RepeatSettings, &QPushButton::clicked, this, [this] {
        bool ok = false;
        if (runRepeatSettings_) ok = runRepeatSettings_();
        else {
            TF_RepeatSettings dialog(s_.CurrentProtocol, prompter_, this);
            ok = dialog.exec() == QDialog::Accepted;
        }
        if (ok) detailsChanged_ = true;
    });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ui_->Button2, &QPushButton::clicked, this, [this] {
        // Set before reject, so that the focus leaving a field during closing triggers no field
        // check.
        cancelHover_ = true;
        reject();
    });
    // Button2 is watched for the mouse entering and leaving it; see eventFilter.
    ui_->Button2->installEventFilter(this);
    for (QLabel* l : {ui_->LbHelp_Info_NRC17, ui_->LbHelp_IgnoreRawBits, ui_->LbHelp_Tolerance, ui_->LbHelp_Delay1,
                      ui_->LbHelp_Delay2}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    // saveStep returns the wait before the next tick, or nullopt when nothing follows.
    saveTimer_ = new TickTimer([this] { return saveStep(); }, this);
}

// A save that is still running is finished before the dialog goes.
TF_ProtocolDetails::~TF_ProtocolDetails() { finishSaveNow(); }

void TF_ProtocolDetails::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_ProtocolDetails::FormShow() {
    // Held through the whole fill and cleared just before detailsChanged_ is reset, so the dialog
    // opens as unchanged.
    filling_ = true;
    const analysis::TProtocol& p = s_.CurrentProtocol;
    const auto t = remote::detailsTexts(p);
    ui_->Button1->setEnabled(true);
    ui_->Stack_Details->setCurrentWidget(ui_->Pnl_Editor);
    // An out-of-range Coding leaves the name empty, and an out-of-range Modulation selects no item
    // (index -1).
    ui_->Lb_Protocol->setText(p.Coding < s_.Codings.size() ? qs(s_.Codings[p.Coding].Protocolname) : QString());
    ui_->Cmb_Modulation->setCurrentIndex(p.Modulation < remote::kDetailsModulationItems.size() ? p.Modulation : -1);
    fillCommon(t);
    // Firmware 33 and later offers the repeat settings instead of the key pause field on the main
    // page; the RAW page's own pause field is not affected.
    const bool repeat = device_.FirmwareVersion >= 33;
    ui_->Bt_RepeatSettings->setVisible(repeat);
    for (QWidget* w : {static_cast<QWidget*>(ui_->Ed_Delay), static_cast<QWidget*>(ui_->Label_Delay),
                       static_cast<QWidget*>(ui_->Label_DelayUnit), static_cast<QWidget*>(ui_->LbHelp_Delay1)})
        w->setVisible(!repeat);
    showPage(t);
    // Runs after showPage, so the count just filled decides which bit fields are enabled.
    changeCodeCount();
    filling_ = false;
    detailsChanged_ = false;
    cancelHover_ = false;
    // The panels shown differ in size from one protocol to the next.
    adjustSize();
}

void TF_ProtocolDetails::fillCommon(const remote::DetailsTexts& t) {
    ui_->Ed_Bits->setText(qs(t.bits));
    ui_->Ed_Separator->setText(qs(t.separator));
    ui_->Ed_ToggleBit->setText(qs(t.toggleBit));
    ui_->Ed_CodeCount->setText(qs(t.codeCount));
    ui_->Ed_EPS->setText(qs(t.eps));
    ui_->Ed_PHead->setText(qs(t.headPulse));
    ui_->Ed_SHead->setText(qs(t.headSpace));
    ui_->Ed_Mask->setText(qs(t.mask));
    ui_->Ed_Delay->setText(qs(t.delay));
    // Both delay fields get the value, but collect reads back only the one on the current page.
    ui_->Ed_DelayRaw->setText(qs(t.delay));
    ui_->Chk_NRC17->setChecked(t.nrc17Checked);
    // The caption records which of the two meanings the box has, and collect reads it back by
    // comparing the caption.
    ui_->Chk_NRC17->setText(t.sonavis ? remote::kSonavisCaption : remote::kNrc17Caption);
}

void TF_ProtocolDetails::showPage(const remote::DetailsTexts& t) {
    // Panels are hidden and common fields re-enabled on each show, because a RAW page from an
    // earlier showing disabled the common fields.
    for (QWidget* w : {ui_->Pnl_PDM, ui_->Pnl_PWM, ui_->Pnl_RC, ui_->Pnl_SERIAL, ui_->Pnl_RAW}) w->hide();
    QWidget* common[] = {ui_->Ed_Bits, ui_->Ed_Separator, ui_->Ed_ToggleBit, ui_->Ed_CodeCount, ui_->Ed_EPS,
                         ui_->Chk_NRC17, ui_->Ed_PHead,     ui_->Ed_SHead,     ui_->Ed_Mask};
    for (QWidget* w : common) w->setEnabled(true);
    switch (remote::detailsPage(s_.CurrentProtocol.Modulation)) {
    // PDM and PWM share the fill of both field sets; only the panel that matches the modulation is
    // shown.
    case DetailsPage::PDM:
    case DetailsPage::PWM:
        ui_->Ed_0_P_PDM->setText(qs(t.pdmPulse));
        ui_->Ed_0_S_PWM->setText(qs(t.pwmSpace));
        for (int i = 0; i < 8; ++i) {
            findChild<QLineEdit*>(QStringLiteral("Ed_%1_S_PDM").arg(i))->setText(qs(t.pdmSpace[i]));
            findChild<QLineEdit*>(QStringLiteral("Ed_%1_P_PWM").arg(i))->setText(qs(t.pwmPulse[i]));
        }
        (s_.CurrentProtocol.Modulation == analysis::PWM ? ui_->Pnl_PWM : ui_->Pnl_PDM)->show();
        break;
    case DetailsPage::RC:
        ui_->Ed_0_P_RC5->setText(qs(t.rcHalfPulse));
        ui_->Ed_0_S_RC5->setText(qs(t.rcHalfSpace));
        ui_->Ed_1_P_RC5->setText(qs(t.rcFullPulse));
        ui_->Ed_1_S_RC5->setText(qs(t.rcFullSpace));
        ui_->Ed_Mode->setText(qs(t.rcMode));
        ui_->Ed_Mode->setEnabled(t.rcModeEnabled);
        setGrey(ui_->Lb_Mode, !t.rcModeEnabled);
        ui_->Pnl_RC->show();
        break;
    case DetailsPage::SERIAL:
        ui_->Ed_Bitlen->setText(qs(t.serialBitLength));
        ui_->Ed_0_P_SERIAL->setText(qs(t.serialPulse));
        // The code count cannot be edited on the SERIAL page.
        ui_->Ed_CodeCount->setEnabled(false);
        ui_->Pnl_SERIAL->show();
        break;
    case DetailsPage::RAW:
        // RAW uses none of the common fields, so they are disabled and emptied and nothing stale
        // shows.
        for (QWidget* w : common) w->setEnabled(false);
        for (QLineEdit* e : {ui_->Ed_Bits, ui_->Ed_Separator, ui_->Ed_ToggleBit, ui_->Ed_CodeCount, ui_->Ed_EPS,
                             ui_->Ed_PHead, ui_->Ed_SHead, ui_->Ed_Mask})
            e->clear();
        ui_->Chk_NRC17->setChecked(false);
        ui_->chk_NRC17_1->setChecked(t.rawNrc17);
        // The RAW values live in members because the arrow buttons change them; the edits only
        // display them.
        rawIgnoreBits_ = t.rawIgnoreBits;
        rawIgnoreBitsMax_ = t.rawIgnoreBitsMax;
        rawTolerance_ = t.rawTolerance;
        ui_->Ed_IgnoreBits->setText(QString::number(rawIgnoreBits_));
        ui_->Ed_Tolerance->setText(QString::number(rawTolerance_));
        ui_->Pnl_RAW->show();
        break;
    // No panel is shown for an unknown modulation.
    case DetailsPage::None: break;
    }
}

void TF_ProtocolDetails::changeCodeCount() {
    // An empty or unreadable count is treated as 0.
    const int count = remote::storedNumber(str(ui_->Ed_CodeCount)).value_or(0);
    // Fields 0 and 1 are never disabled here; fields 2 to 7 follow bitFieldEnabled. For example,
    // n=3 covers Ed_3_S_PDM, Ed_3_P_PWM and their labels Lb_3_S_PDM and Lb_3_P_PWM.
    for (int n = 2; n < 8; ++n) {
        const bool on = remote::bitFieldEnabled(n, count);
        for (const char* kind : {"S_PDM", "P_PWM"}) {
            findChild<QLineEdit*>(QStringLiteral("Ed_%1_%2").arg(n).arg(kind))->setEnabled(on);
            setGrey(findChild<QLabel*>(QStringLiteral("Lb_%1_%2").arg(n).arg(kind)), !on);
        }
    }
}

void TF_ProtocolDetails::stepRaw(bool ignoreBits, int delta) {
    if (ignoreBits) {
        // Ignore-bits is bounded by stepWithin with the maximum from the protocol's texts; the
        // tolerance uses a fixed maximum.
        rawIgnoreBits_ = remote::stepWithin(rawIgnoreBits_, delta, rawIgnoreBitsMax_);
        ui_->Ed_IgnoreBits->setText(QString::number(rawIgnoreBits_));
    } else {
        rawTolerance_ = remote::stepWithin(rawTolerance_, delta, remote::kRawToleranceMax);
        ui_->Ed_Tolerance->setText(QString::number(rawTolerance_));
    }
    // Marked as changed even when the step hit a limit and the value stayed the same.
    detailsChanged_ = true;
}

bool TF_ProtocolDetails::leaveField(QLineEdit* edit) {
    auto it = checks_.constFind(edit);
    // Returning true lets the focus go. Unmapped edits, a hover over Cancel and disabled edits are
    // not checked.
    if (it == checks_.constEnd() || cancelHover_ || !edit->isEnabled()) return true;
    // An emptied field is checked, and kept, as 0.
    if (edit->text().isEmpty()) edit->setText("0");
    if (auto refused = remote::checkField(*it, str(edit))) {
        prompter_.message(*refused, util::Icon::Warning);
        // The focus goes back to the field, so the refused value must be corrected before leaving.
        edit->setFocus();
        return false;
    }
    return true;
}

bool TF_ProtocolDetails::leaveCodeCount() {
    // The same exceptions apply as in leaveField.
    if (cancelHover_ || !ui_->Ed_CodeCount->isEnabled()) return true;
    const auto check = remote::validateCodeCount(str(ui_->Ed_CodeCount));
    if (check.message) prompter_.message(*check.message, util::Icon::Warning);
    if (check.refocus) {
        ui_->Ed_CodeCount->setFocus();
        return false;
    }
    // The checked text replaces the typed one before the bit fields are updated.
    ui_->Ed_CodeCount->setText(qs(check.text));
    changeCodeCount();
    return true;
}

bool TF_ProtocolDetails::keyAccepted(QLineEdit* edit, QKeyEvent* key) {
    // A true result lets the key through; eventFilter swallows the key when the result is false.
    if (key->text().isEmpty()) return true;  // arrows, Tab, Delete: not filtered
    const QChar c = key->text().at(0);
    // Other control characters pass unchecked, while Backspace and Return go to the checks.
    if (!c.isPrint() && c != '\b' && c != '\r') return true;
    // Every non-ASCII character reaches the checks as the single value '\x7f'.
    const char ch = c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x7f';
    if (edit == ui_->Ed_CodeCount) {
        const auto decision = remote::codeCountKey(ch, str(edit), edit->hasSelectedText());
        if (decision.message) prompter_.message(*decision.message, util::Icon::Warning);
        // Return in the count field runs its leave check at once, without the focus moving.
        if (decision.accept && ch == '\r' && !edit->text().isEmpty()) leaveCodeCount();
        return decision.accept;
    }
    if (edit == ui_->Ed_Mask) return remote::maskKey(ch);
    // Return always passes in the numeric fields.
    if (ch == '\r') return true;
    return remote::numericKey(ch);
}

remote::DetailsTexts TF_ProtocolDetails::collect() const {
    remote::DetailsTexts t;
    t.bits = str(ui_->Ed_Bits);
    t.separator = str(ui_->Ed_Separator);
    t.toggleBit = str(ui_->Ed_ToggleBit);
    t.codeCount = str(ui_->Ed_CodeCount);
    t.eps = str(ui_->Ed_EPS);
    t.headPulse = str(ui_->Ed_PHead);
    t.headSpace = str(ui_->Ed_SHead);
    // The mask is read as displayed, in the input mask's layout.
    t.mask = ui_->Ed_Mask->displayText().toStdString();
    const bool raw = remote::detailsPage(s_.CurrentProtocol.Modulation) == DetailsPage::RAW;
    // Reads the delay from the field of the current page, out of the two that FormShow filled.
    t.delay = str(raw ? ui_->Ed_DelayRaw : ui_->Ed_Delay);
    t.nrc17Checked = ui_->Chk_NRC17->isChecked();
    // Read back from the caption that fillCommon set.
    t.sonavis = ui_->Chk_NRC17->text() == remote::kSonavisCaption;
    t.pdmPulse = str(ui_->Ed_0_P_PDM);
    t.pwmSpace = str(ui_->Ed_0_S_PWM);
    for (int i = 0; i < 8; ++i) {
        t.pdmSpace[i] = str(findChild<QLineEdit*>(QStringLiteral("Ed_%1_S_PDM").arg(i)));
        t.pwmPulse[i] = str(findChild<QLineEdit*>(QStringLiteral("Ed_%1_P_PWM").arg(i)));
    }
    t.rcHalfPulse = str(ui_->Ed_0_P_RC5);
    t.rcHalfSpace = str(ui_->Ed_0_S_RC5);
    t.rcFullPulse = str(ui_->Ed_1_P_RC5);
    t.rcFullSpace = str(ui_->Ed_1_S_RC5);
    t.rcMode = str(ui_->Ed_Mode);
    t.serialBitLength = str(ui_->Ed_Bitlen);
    t.serialPulse = str(ui_->Ed_0_P_SERIAL);
    t.rawNrc17 = ui_->chk_NRC17_1->isChecked();
    // The RAW values come from the members, not from their edits.
    t.rawIgnoreBits = rawIgnoreBits_;
    t.rawTolerance = rawTolerance_;
    return t;
}

void TF_ProtocolDetails::Button1Click() {
    // If nothing changed, the dialog closes without asking or writing.
    if (!detailsChanged_) {
        accept();
        return;
    }
    if (prompter_.ask(remote::kSaveQuestion, util::Buttons::OkCancel, util::Icon::Warning) != util::Button::Ok)
        return;
    // Disabled so that a second click cannot start another save.
    ui_->Button1->setEnabled(false);
    // This copy is restored if the device does not take the write.
    beforeSave_ = s_.CurrentProtocol;
    // storeDetails writes the texts into CurrentProtocol and returns a message when it refuses
    // them; the dialog then stays open for correction.
    if (auto refused = remote::storeDetails(s_.CurrentProtocol, collect())) {
        prompter_.message(*refused, util::Icon::Warning);
        ui_->Button1->setEnabled(true);
        return;
    }
    // A ProtocolOnly sequence gets the device access and the updated protocol.
    save_ = std::make_unique<remote::SaveSequence>(remote::deviceAccess(device_), s_.CurrentProtocol,
                                                   remote::SaveSequence::Kind::ProtocolOnly);
    save_->start();
    ui_->ProgressBar_Save->setValue(0);
    ui_->Stack_Details->setCurrentWidget(ui_->Pnl_Save);
    // The first tick comes after kStepInterval; later waits come from saveStep.
    saveTimer_->start(static_cast<int>(remote::SaveSequence::kStepInterval.count()));
}

std::optional<int> TF_ProtocolDetails::saveStep() {
    // Without a save, the timer stops.
    if (!save_) return std::nullopt;
    const auto result = save_->tick();
    ui_->ProgressBar_Save->setValue(result.progress);
    // Painted at once, so the bar moves while the steps run.
    ui_->ProgressBar_Save->repaint();
    if (result.next) return static_cast<int>(result.next->count());
    // On failure, saveVerdict has already turned back to the editor page.
    if (saveVerdict()) accept();
    return std::nullopt;
}

bool TF_ProtocolDetails::saveVerdict() {
    // The block is not acknowledged: its read-back says whether the device
    // took it. Otherwise the dialog stays open with the user's values, for
    // another try, and the profile is what it was before.
    if (save_->reportCheck(prompter_, device_.connected()) == device::WriteCheck::Ok) return true;
    // Undoes storeDetails.
    s_.CurrentProtocol = beforeSave_;
    ui_->Stack_Details->setCurrentWidget(ui_->Pnl_Editor);
    ui_->Button1->setEnabled(true);
    return false;
}

void TF_ProtocolDetails::finishSaveNow() {
    // A save that has begun reaches the device even when the dialog is
    // closed meanwhile, and says how it ended.
    if (!save_ || !save_->running()) return;
    // Stopped first, so the timer cannot tick the sequence while it is run to its end here.
    saveTimer_->stop();
    // Runs the remaining steps through the device's waiter.
    remote::runSaveSequence(*save_, device_.waiter());
    saveVerdict();
}

void TF_ProtocolDetails::reject() {
    // Escape reaches here too, so either way of cancelling lets a running save end.
    finishSaveNow();
    QDialog::reject();
}

bool TF_ProtocolDetails::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Button2) {
        // Tracks the pointer over Cancel. While it is there, field checks on focus loss are
        // skipped, so a refused value cannot block Cancel.
        if (event->type() == QEvent::Enter) cancelHover_ = true;
        if (event->type() == QEvent::Leave) cancelHover_ = false;
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const char* text = nullptr;
        if (watched == ui_->LbHelp_Info_NRC17) text = remote::help_text::kNrc17;
        else if (watched == ui_->LbHelp_IgnoreRawBits) text = remote::help_text::kIgnoreRawBits;
        else if (watched == ui_->LbHelp_Tolerance) text = remote::help_text::kTolerance;
        else if (watched == ui_->LbHelp_Delay1 || watched == ui_->LbHelp_Delay2) text = remote::help_text::kKeyPause;
        // A click on a help label shows its text and is consumed.
        if (text) {
            prompter_.message(text, util::Icon::Information);
            return true;
        }
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return QDialog::eventFilter(watched, event);
    // A key that keyAccepted refuses is filtered out by returning true.
    if (event->type() == QEvent::KeyPress) return !keyAccepted(edit, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
        // A message box of the check itself takes the focus too; only a move
        // to another control counts as leaving the field.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // The count field has its own check, which also rewrites its text.
        if (edit == ui_->Ed_CodeCount) leaveCodeCount();
        else leaveField(edit);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace rivo::ui
