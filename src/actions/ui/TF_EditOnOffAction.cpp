/*
 * Edits one on/off entry in a dialog. FormShow spreads CurrentOnOff over the widgets through
 * onOffInputFrom, input() reads the controls back into an OnOffInput, and Button1Click validates
 * that input and turns it back into CurrentOnOff before accepting. Key codes can be captured from
 * the device through the owned CaptureTimer, whose onCode callback writes the received code into
 * the text box. Every way of ending the dialog passes through done, which closes the capture
 * first.
 */
#include "actions/ui/TF_EditOnOffAction.h"

#include <QKeyEvent>

#include "actions/KeyCode.h"
#include "actions/ui/ActionsUiSupport.h"
#include "util/ui/HelpKey.h"
#include "ui_TF_EditOnOffAction.h"

namespace rivo::ui {

TF_EditOnOffAction::TF_EditOnOffAction(device::Device& device, util::Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_EditOnOffAction>()),
      prompter_(prompter),
      capture_(std::make_unique<CaptureTimer>(device, actions::CaptureConfig::onOffEditor(), this)) {
    ui_->setupUi(this);
    // The title bar's "?" button is removed; help is reached with F1 in keyPressEvent instead.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A received code ends the capture that Bt_getCodeClick labelled "Abbrechen", so the caption
    // goes back to "Code empfangen" here.
    capture_->onCode = [this](const actions::T6ByteArray& code) {
        ui_->Ed_FBCode->setText(qs(actions::codeText(code)));
        ui_->Bt_getCode->setText(kGetCode);
    };
    connect(ui_->Bt_getCode, &QPushButton::clicked, this, [this] { Bt_getCodeClick(); });
    connect(ui_->Chk_allCodes, &QCheckBox::toggled, this, [this] { Chk_allCodesClick(); });
    connect(ui_->Chk_On, &QCheckBox::toggled, this, [this] { Chk_OnOffClick(); });
    connect(ui_->Chk_Off, &QCheckBox::toggled, this, [this] { Chk_OnOffClick(); });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ui_->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TF_EditOnOffAction::~TF_EditOnOffAction() = default;

actions::CaptureState TF_EditOnOffAction::captureState() const { return capture_->state(); }
bool TF_EditOnOffAction::capturePolling() const { return capture_->polling(); }

void TF_EditOnOffAction::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_EditOnOffAction::FormShow() {
    capture_->refreshLink();
    const actions::OnOffInput in = actions::onOffInputFrom(CurrentOnOff);
    ui_->Chk_allCodes->setChecked(in.allCodes);
    ui_->Ed_FBCode->setText(qs(in.codeText));
    ui_->Chk_On->setChecked(in.on);
    ui_->Chk_Off->setChecked(in.off);
    QRadioButton* on[] = {ui_->Radio_LED_On1, ui_->Radio_LED_On2, ui_->Radio_LED_On3};
    QRadioButton* off[] = {ui_->Radio_LED_Off1, ui_->Radio_LED_Off2, ui_->Radio_LED_Off3};
    // in.ledOn and in.ledOff index the three buttons directly, so they must be 0 to 2, in the same
    // order input() maps them back.
    on[in.ledOn]->setChecked(true);
    off[in.ledOff]->setChecked(true);
    // Called directly because setChecked emits toggled only on a change, so a box that already had
    // the value would keep the previous entry's enabled states.
    Chk_allCodesClick();
    Chk_OnOffClick();
    ui_->Ed_FBCode->setFocus();
}

void TF_EditOnOffAction::Chk_allCodesClick() {
    // Ticking "all codes" disables the text box and the capture button but leaves the typed text
    // in place.
    const bool typed = !ui_->Chk_allCodes->isChecked();
    ui_->Ed_FBCode->setEnabled(typed);
    ui_->Bt_getCode->setEnabled(typed);
}

void TF_EditOnOffAction::Chk_OnOffClick() {
    for (QRadioButton* r : {ui_->Radio_LED_On1, ui_->Radio_LED_On2, ui_->Radio_LED_On3})
        r->setEnabled(ui_->Chk_On->isChecked());
    for (QRadioButton* r : {ui_->Radio_LED_Off1, ui_->Radio_LED_Off2, ui_->Radio_LED_Off3})
        r->setEnabled(ui_->Chk_Off->isChecked());
}

void TF_EditOnOffAction::Bt_getCodeClick() {
    // Any state other than Idle is treated as a running capture. The caption goes back only when
    // cancel reports success, so after a failed cancel the button still reads "Abbrechen" and the
    // next click tries again.
    if (capture_->state() == actions::CaptureState::Idle) {
        capture_->start();
        ui_->Bt_getCode->setText(kCancelCapture);
    } else if (capture_->cancel()) {
        ui_->Bt_getCode->setText(kGetCode);
    }
}

actions::OnOffInput TF_EditOnOffAction::input() const {
    actions::OnOffInput in;
    in.codeText = ui_->Ed_FBCode->text().toStdString();
    in.allCodes = ui_->Chk_allCodes->isChecked();
    in.on = ui_->Chk_On->isChecked();
    in.off = ui_->Chk_Off->isChecked();
    // The second button gives 1, the third gives 2, and anything else, including none checked,
    // gives 0.
    in.ledOn = ui_->Radio_LED_On2->isChecked() ? 1 : ui_->Radio_LED_On3->isChecked() ? 2 : 0;
    in.ledOff = ui_->Radio_LED_Off2->isChecked() ? 1 : ui_->Radio_LED_Off3->isChecked() ? 2 : 0;
    return in;
}

bool TF_EditOnOffAction::ValidateAktion() {
    const actions::EditorCheck check = actions::validateOnOff(input());
    // On failure the warning shows the check's text and the dialog stays open for correction.
    if (check.passed()) return true;
    prompter_.message(check.text, util::Icon::Warning);
    return false;
}

void TF_EditOnOffAction::Button1Click() {
    if (!ValidateAktion()) return;
    // CurrentOnOff is replaced only after validation, so a cancelled dialog leaves the caller's
    // entry untouched.
    CurrentOnOff = actions::onOffFromInput(input());
    accept();
}

void TF_EditOnOffAction::FormCloseQuery() { capture_->close(); }

// accept, reject, Escape and closing the window all end here, so the capture is stopped on every
// path out.
void TF_EditOnOffAction::done(int result) {
    FormCloseQuery();
    QDialog::done(result);
}

void TF_EditOnOffAction::keyPressEvent(QKeyEvent* event) {
    // A key that openHelpOnF1 reports as taken is not passed on; every other key keeps QDialog's
    // handling, such as Escape rejecting.
    if (openHelpOnF1(this, event, openHelp_)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace rivo::ui
