/*
 * Analyses a problem key by capturing several raw presses from the receiver. analyseKey resets the
 * view and runs the dialog modally, and Bt_StartClick either starts a capture or stops the running
 * one. start checks the device, loads the protocol definitions once and reads the device data. It
 * then builds a PortCaptureLink and a ProblemKeyCapture, which the tick timer drives through step.
 * When the timer signals finished, or the user stops, finish takes the captures and drops capture
 * and link. Unless the link was lost or nothing came in, finish builds the report that showReport
 * and the signal view display; running() is true while a capture object exists.
 */
#include "lirc/ui/TF_ProblemKey.h"

#include <QFontDatabase>

#include "analysis/Definitions.h"
#include "analysis/ui/TF_SignalView.h"
#include "device/WriteCheck.h"
#include "lirc/LearnCodes.h"
#include "ui_TF_ProblemKey.h"
#include "util/ui/TickTimer.h"
#include "util/ui/QtText.h"

namespace rivo::ui {

namespace {
constexpr const char* kStart = "Analyse starten";
constexpr const char* kCancel = "Abbrechen";
constexpr const char* kNoDefinitions =
    "Die Datei mit den Protokoll-Definitionen konnte nicht gelesen werden; ohne sie ist keine Analyse möglich.";
constexpr const char* kWaiting = "Drücken Sie jetzt die Taste, jeweils kurz ...";
constexpr const char* kNothingCaptured = "Es wurde kein Tastendruck empfangen.";
}  // namespace

TF_ProblemKey::TF_ProblemKey(LircUiContext& ctx, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_ProblemKey>()), ctx_(ctx) {
    ui_->setupUi(this);
    ui_->Memo_Ergebnis->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The press count is limited to 1..kMaxProblemPresses.
    ui_->UpDown_Anzahl->setRange(1, remote::kMaxProblemPresses);
    ui_->UpDown_Anzahl->setValue(remote::kDefaultProblemPresses);
    // The timer is parented to the dialog, so Qt's parent chain deletes it rather than a smart
    // pointer.
    timer_ = new TickTimer([this] { return step(); }, this);
    // Both the capture's own end and the user's stop reach finish: this connection covers the
    // timer's end.
    connect(timer_, &TickTimer::finished, this, &TF_ProblemKey::finish);
    connect(ui_->Bt_Start, &QPushButton::clicked, this, &TF_ProblemKey::Bt_StartClick);
    connect(ui_->Bt_Schliessen, &QPushButton::clicked, this, &TF_ProblemKey::reject);
    connect(ui_->Bt_SignalAnzeigen, &QPushButton::clicked, this, &TF_ProblemKey::Bt_SignalAnzeigenClick);
}

TF_ProblemKey::~TF_ProblemKey() = default;

void TF_ProblemKey::analyseKey(const std::string& keyName) {
    key_ = keyName;
    // Report, captures and controls are cleared before exec, so a reopened dialog shows nothing
    // from the previous key; the call returns when the dialog closes.
    ui_->Lb_Taste->setText(qs("Taste: " + (keyName.empty() ? std::string("(nicht in der Datei)") : keyName)));
    ui_->Memo_Ergebnis->clear();
    ui_->Lb_Hinweis->clear();
    ui_->ProgressBar1->setValue(0);
    ui_->Bt_SignalAnzeigen->setEnabled(false);
    report_.reset();
    captures_.clear();
    exec();
}

bool TF_ProblemKey::running() const { return capture_ != nullptr; }

bool TF_ProblemKey::loadDefinitions() {
    // Definitions are read at most once per dialog; after a failure, definitionsRead_ stays false
    // and the next start tries again.
    if (definitionsRead_) return true;
    const auto result = analysis::readProtocolDefinitions(definitions_, ctx_.definitionsFile);
    // A file that reads but yields no codings also counts as a failure.
    if (result.status == analysis::DefinitionsStatus::Missing ||
        result.status == analysis::DefinitionsStatus::Unreadable || definitions_.Codings.empty()) {
        ctx_.prompter.message(kNoDefinitions, util::Icon::Error);
        return false;
    }
    definitionsRead_ = true;
    return true;
}

void TF_ProblemKey::Bt_StartClick() {
    if (running()) {
        // While running, the button reads "Abbrechen": it stops the capture and analyses whatever
        // has come in so far.
        stopCapture();
        finish();
        return;
    }
    start();
}

void TF_ProblemKey::start() {
    if (!ctx_.device.DeviceFound || !ctx_.device.connected()) {
        ctx_.prompter.message(lirc::texts::kNoDevice, util::Icon::Error);
        return;
    }
    if (!loadDefinitions()) return;
    // The firmware version is copied into the definitions on each start, narrowed to one byte.
    definitions_.FirmwareVersion = static_cast<std::uint8_t>(ctx_.device.FirmwareVersion);
    data_ = remote::readProblemKeyDeviceData(ctx_.device, ctx_.prompter);
    // Its message has been shown: no verdict on a garbled profile or table.
    if (!data_.whole) return;
    // Codes from the open document are appended to the device's known codes, so collisions are
    // checked against both.
    const auto fromFile = remote::knownCodesOf(ctx_.doc);
    data_.known.insert(data_.known.end(), fromFile.begin(), fromFile.end());
    link_ = std::make_unique<remote::PortCaptureLink>(ctx_.device.port(), ctx_.device.ComHandle);
    // capture_ works on link_; every teardown here resets capture_ before link_.
    capture_ = std::make_unique<remote::ProblemKeyCapture>(*link_, ui_->UpDown_Anzahl->value(), data_.stored);
    report_.reset();
    captures_.clear();
    // Progress counts captured presses, e.g. 5 wanted presses give the range 0..5.
    ui_->ProgressBar1->setRange(0, capture_->wanted());
    ui_->ProgressBar1->setValue(0);
    ui_->Memo_Ergebnis->setPlainText(kWaiting);
    ui_->Lb_Hinweis->clear();
    ui_->Bt_Start->setText(kCancel);
    ui_->UpDown_Anzahl->setEnabled(false);
    ui_->Bt_SignalAnzeigen->setEnabled(false);
    // An interval of 0 runs the first tick as soon as the event loop gets control.
    timer_->start(0);
}

std::optional<int> TF_ProblemKey::step() {
    if (!capture_) return std::nullopt;
    const auto next = capture_->tick();
    ui_->ProgressBar1->setValue(capture_->captured());
    // With no next delay from the capture, step returns nothing; otherwise the delay in ms is
    // handed back to the timer.
    if (!next) return std::nullopt;
    return static_cast<int>(next->count());
}

void TF_ProblemKey::stopCapture() {
    timer_->stop();
    if (capture_) capture_->stop();
}

// After the last press, or when the user stopped: what came in is analysed.
void TF_ProblemKey::finish() {
    // With no capture, e.g. on a second call, this does nothing.
    if (!capture_) return;
    // The captures are copied out before the capture object is destroyed.
    captures_ = capture_->captures();
    const bool lost = capture_->lost();
    capture_.reset();
    link_.reset();
    ui_->Bt_Start->setText(kStart);
    ui_->UpDown_Anzahl->setEnabled(true);
    if (lost) {
        // A verdict on the presses that came would read as one on all of them.
        captures_.clear();
        ui_->Memo_Ergebnis->setPlainText(qs(device::kNoAnswer));
        ctx_.prompter.message(device::kNoAnswer, util::Icon::Error);
        return;
    }
    // When no press came in, report_ stays empty, so the signal button stays disabled.
    if (captures_.empty()) {
        ui_->Memo_Ergebnis->setPlainText(kNothingCaptured);
        return;
    }
    report_ = remote::analyseProblemKey(definitions_, data_.stored, captures_, data_.known, key_);
    showReport();
}

void TF_ProblemKey::showReport() {
    QStringList lines;
    for (const auto& l : remote::problemKeyLines(*report_)) lines << qs(l);
    // The advice stands on its own below the figures.
    if (!lines.isEmpty()) lines.removeLast();
    ui_->Memo_Ergebnis->setPlainText(lines.join('\n'));
    ui_->Lb_Hinweis->setText(qs(report_->adviceText));
    ui_->Bt_SignalAnzeigen->setEnabled(true);
}

// The presses as the analysis saw them, the first undecoded one first shown.
void TF_ProblemKey::Bt_SignalAnzeigenClick() {
    if (!report_) return;
    std::vector<SignalCapture> shown;
    for (std::size_t i = 0; i < report_->presses.size(); ++i)
        shown.push_back({QString("Druck %1").arg(i + 1), report_->presses[i].annotation});
    // first is the index of the first undecoded press, or 0 if all decoded; with decoded flags
    // true, false, false it is 1, so "Druck 2" shows first.
    int first = 0;
    for (std::size_t i = 0; i < report_->presses.size(); ++i)
        if (!report_->presses[i].decoded) {
            first = static_cast<int>(i);
            break;
        }
    TF_SignalView view(std::move(shown), this);
    view.showCapture(first);
    // The hook runs before exec, so a caller can inspect the view while it is set up.
    if (onSignalView) onSignalView(view);
    view.exec();
}

void TF_ProblemKey::reject() {
    // Closing during a capture stops timer and capture and drops both without analysing.
    stopCapture();
    capture_.reset();
    link_.reset();
    QDialog::reject();
}

}  // namespace rivo::ui
