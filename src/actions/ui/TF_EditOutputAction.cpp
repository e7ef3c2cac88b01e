/*
 * Edits one action-table entry on two pages, an output action and an input event, switched by the
 * radio buttons. FormShow fills both pages from CurrentAction through actionInputFrom. input()
 * gathers every control, whichever page is showing, and Bt_SaveClick validates that against
 * PinDirections before turning it into CurrentAction. The owned CaptureTimer drives two receptions
 * that exclude each other, key-code capture and input-pin reception. After each change,
 * showCaptureButtons derives the three device buttons from the capture state, and done closes the
 * capture on every way out.
 */
#include "actions/ui/TF_EditOutputAction.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "actions/ActionTexts.h"
#include "actions/KeyCode.h"
#include "actions/ui/ActionsUiSupport.h"
#include "util/ui/HelpKey.h"
#include "ui_TF_EditOutputAction.h"

namespace rivo::ui {

namespace {
// The pin button's idle caption; while a reception runs it shows the shared kCancelCapture.
constexpr const char* kReceive = "Empfangen";
}  // namespace

TF_EditOutputAction::TF_EditOutputAction(device::Device& device, util::Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_EditOutputAction>()),
      prompter_(prompter),
      capture_(std::make_unique<CaptureTimer>(device, actions::CaptureConfig::outputEditor(), this)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Both pages take the room of the larger one, so switching keeps the size.
    const QSize page = ui_->Pnl_Out->sizeHint().expandedTo(ui_->Pnl_In->sizeHint());
    ui_->Pnl_Out->setMinimumSize(page);
    ui_->Pnl_In->setMinimumSize(page);

    capture_->onCode = [this](const actions::T6ByteArray& code) {
        // The code goes to the box of whichever page is showing when it arrives, not of the page
        // on which the capture was started.
        QLineEdit* target = ui_->Radio_Input->isChecked() ? ui_->Ed_FBCode_In : ui_->Ed_FBCode;
        target->setText(qs(actions::codeText(code)));
        showCaptureButtons();
    };
    capture_->onPin = [this](int pin) {
        // The list's index 0 is "I/O-Pin 1", so the pin is used as a zero-based index: a value of
        // 2 selects "I/O-Pin 3".
        ui_->Cmb_Eingang->setCurrentIndex(pin);
        showCaptureButtons();
    };

    // The pattern accepts an empty box, and editingFinished then writes "0" into it, so a delay
    // left blank reads as zero.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    for (QLineEdit* delay : {ui_->Ed_DelayOn, ui_->Ed_DelayOff}) {
        delay->setValidator(digits);
        // Each lambda captures its own box, so one connection per field is enough.
        connect(delay, &QLineEdit::editingFinished, this, [delay] {
            if (delay->text().isEmpty()) delay->setText("0");
        });
    }
    for (QLineEdit* code : {ui_->Ed_FBCode, ui_->Ed_FBCode_In})
        connect(code, &QLineEdit::editingFinished, this, [this, code] { Ed_FBCodeExit(code->text()); });
    connect(ui_->Radio_Output, &QRadioButton::toggled, this, [this] { Radio_InputClick(); });
    connect(ui_->Chk_allCodes, &QCheckBox::toggled, this, [this] { Chk_allCodesClick(); });
    connect(ui_->Bt_getCode, &QPushButton::clicked, this, [this] { Bt_getCodeClick(); });
    connect(ui_->Bt_getCode_In, &QPushButton::clicked, this, [this] { Bt_getCodeClick(); });
    connect(ui_->Bt_receiveInputPin, &QPushButton::clicked, this, [this] { Bt_receiveInputPinClick(); });
    connect(ui_->Bt_Save, &QPushButton::clicked, this, [this] { Bt_SaveClick(); });
    connect(ui_->Bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Shows the matching page once at construction, before any FormShow has run.
    Radio_InputClick();
}

TF_EditOutputAction::~TF_EditOutputAction() = default;

actions::CaptureState TF_EditOutputAction::captureState() const { return capture_->state(); }
bool TF_EditOutputAction::capturePolling() const { return capture_->polling(); }

void TF_EditOutputAction::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_EditOutputAction::FormShow() {
    capture_->refreshLink();
    for (QComboBox* pins : {ui_->Cmb_Ausgang, ui_->Cmb_Eingang}) {
        // Both pin lists are rebuilt on every show with kPinCount entries and left without a
        // selection; the entry's values then set them below.
        pins->clear();
        for (int pin = 1; pin <= actions::kPinCount; ++pin) pins->addItem(QString("I/O-Pin %1").arg(pin));
        pins->setCurrentIndex(-1);
    }
    const actions::ActionInput in = actions::actionInputFrom(CurrentAction);
    // Set before the code boxes: ticking it empties nothing, but enables them.
    ui_->Chk_allCodes->setChecked(in.allCodes);
    ui_->Ed_FBCode->setText(qs(in.codeText));
    ui_->Ed_FBCode_In->setText(qs(in.codeTextIn));
    ui_->Cmb_Ausgang->setCurrentIndex(in.channelOut);
    ui_->Cmb_Eingang->setCurrentIndex(in.channelIn);
    ui_->Cmb_Modus->setCurrentIndex(in.modus);
    ui_->Cmb_Exec->setCurrentIndex(in.exec);
    ui_->Cmb_Art->setCurrentIndex(in.art);
    ui_->Ed_DelayOn->setText(qs(in.delayOn));
    ui_->Cmb_DelayOn->setCurrentIndex(in.delayOnUnit);
    ui_->Ed_DelayOff->setText(qs(in.delayOff));
    ui_->Cmb_DelayOff->setCurrentIndex(in.delayOffUnit);
    QRadioButton* led[] = {ui_->Radio_LEDOff, ui_->Radio_LEDGreen, ui_->Radio_LEDRed};
    // in.led indexes this array directly, so it must be 0 to 2, matching the order input() reads
    // back.
    led[in.led]->setChecked(true);
    (in.inputEvent ? ui_->Radio_Input : ui_->Radio_Output)->setChecked(true);
    // Called directly because setChecked on an already checked button emits no toggled signal,
    // which would leave the wrong page visible.
    Radio_InputClick();
    Chk_allCodesClick();
    // The capture state can outlive an earlier close, so the captions follow that state rather
    // than starting at "Code empfangen".
    showCaptureButtons();
}

void TF_EditOutputAction::Radio_InputClick() {
    const bool inputPage = ui_->Radio_Input->isChecked();
    ui_->Pnl_In->setVisible(inputPage);
    ui_->Pnl_Out->setVisible(!inputPage);
}

void TF_EditOutputAction::Chk_allCodesClick() {
    // Only the output page's code box follows "all codes"; Ed_FBCode_In stays enabled.
    ui_->Ed_FBCode->setEnabled(!ui_->Chk_allCodes->isChecked());
    showCaptureButtons();
}

void TF_EditOutputAction::showCaptureButtons() {
    const auto state = capture_->state();
    // Second is the state in which the pin button cancels, that is, a pin reception. Each running
    // reception disables the other's buttons: while Capturing, both code buttons read "Abbrechen"
    // and the pin button is disabled.
    const bool capturing = state == actions::CaptureState::Capturing;
    const bool receiving = state == actions::CaptureState::Second;
    for (QPushButton* b : {ui_->Bt_getCode, ui_->Bt_getCode_In}) {
        b->setText(capturing ? kCancelCapture : kGetCode);
        b->setEnabled(!receiving);
    }
    // A code for every key needs no capture.
    if (ui_->Chk_allCodes->isChecked()) ui_->Bt_getCode->setEnabled(false);
    ui_->Bt_receiveInputPin->setText(receiving ? kCancelCapture : kReceive);
    ui_->Bt_receiveInputPin->setEnabled(!capturing);
}

void TF_EditOutputAction::Bt_getCodeClick() {
    // A click during pin reception is ignored without a redraw. Otherwise the buttons are redrawn
    // from the state itself, so a start or cancel that did not take effect still leaves captions
    // that match it.
    switch (capture_->state()) {
    case actions::CaptureState::Idle: capture_->start(); break;
    case actions::CaptureState::Capturing: capture_->cancel(); break;
    case actions::CaptureState::Second: return;
    }
    showCaptureButtons();
}

void TF_EditOutputAction::Bt_receiveInputPinClick() {
    // The mirror of Bt_getCodeClick: a click during key-code capture is ignored.
    switch (capture_->state()) {
    case actions::CaptureState::Idle: capture_->startPinReception(); break;
    case actions::CaptureState::Second: capture_->cancelPinReception(); break;
    case actions::CaptureState::Capturing: return;
    }
    showCaptureButtons();
}

void TF_EditOutputAction::Ed_FBCodeExit(const QString& text) {
    // Only a warning: the focus moves on, saving checks again.
    if (!actions::Validate_FBCode(text.toStdString()))
        prompter_.message(actions::texts::kCodeInvalid, util::Icon::Warning);
}

actions::ActionInput TF_EditOutputAction::input() const {
    actions::ActionInput in;
    // Both pages' fields are always collected; inputEvent records which page was showing.
    in.inputEvent = ui_->Radio_Input->isChecked();
    in.codeText = ui_->Ed_FBCode->text().toStdString();
    in.allCodes = ui_->Chk_allCodes->isChecked();
    in.codeTextIn = ui_->Ed_FBCode_In->text().toStdString();
    in.channelOut = ui_->Cmb_Ausgang->currentIndex();
    in.channelIn = ui_->Cmb_Eingang->currentIndex();
    in.modus = ui_->Cmb_Modus->currentIndex();
    in.exec = ui_->Cmb_Exec->currentIndex();
    in.art = ui_->Cmb_Art->currentIndex();
    in.delayOn = ui_->Ed_DelayOn->text().toStdString();
    in.delayOnUnit = ui_->Cmb_DelayOn->currentIndex();
    in.delayOff = ui_->Ed_DelayOff->text().toStdString();
    in.delayOffUnit = ui_->Cmb_DelayOff->currentIndex();
    in.led = ui_->Radio_LEDGreen->isChecked() ? 1 : ui_->Radio_LEDRed->isChecked() ? 2 : 0;
    return in;
}

bool TF_EditOutputAction::ValidateAktion() {
    // A Question counts as passed only on "Ja"; Cancel, like a Message, keeps the dialog open.
    const actions::EditorCheck check = actions::validateAction(input(), PinDirections);
    switch (check.kind) {
    case actions::EditorCheck::Kind::Pass: return true;
    case actions::EditorCheck::Kind::Message: prompter_.message(check.text, util::Icon::Plain); return false;
    case actions::EditorCheck::Kind::Question:
        return prompter_.ask(check.text, util::Buttons::YesCancel, util::Icon::Question) == util::Button::Yes;
    }
    // Reached only for a kind outside the three cases, which is treated as not passed.
    return false;
}

void TF_EditOutputAction::Bt_SaveClick() {
    if (!ValidateAktion()) return;
    // CurrentAction is replaced only after the check passes.
    CurrentAction = actions::actionFromInput(input());
    accept();
}

void TF_EditOutputAction::done(int result) {
    capture_->close();
    // The buttons are redrawn from the state that close leaves behind, which the next show starts
    // from.
    showCaptureButtons();
    QDialog::done(result);
}

void TF_EditOutputAction::keyPressEvent(QKeyEvent* event) {
    if (openHelpOnF1(this, event, openHelp_)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace rivo::ui
