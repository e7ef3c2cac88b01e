/*
 * Runs one learning pass for a key as a modal dialog. learnEntry or learnLines sets the target (a
 * document entry or the key dialog's code lines) and calls run, which execs the dialog. showEvent
 * then starts a LearnSession and the tick timer. Each tick advances the session and then does one
 * of three things: schedules the next poll, stores a learned code and closes with 1, or asks about
 * an inconsistent reading. Every exit goes through finish, which sets LearnClosing, stops the
 * timer, ends the session and sets the result. LearnClosing then keeps late ticks, key releases
 * and close requests from acting a second time.
 */
#include "lirc/ui/TF_LernLircCode.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "actions/DeviceLink.h"
#include "device/WriteCheck.h"
#include "ui_TF_LernLircCode.h"

namespace rivo::ui {

using lirc::LearnEvaluation;

TF_LernLircCode::TF_LernLircCode(LircUiContext& ctx, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_LernLircCode>()), ctx_(ctx), timer_([this] { return Timer1Timer(); }) {
    ui_->setupUi(this);
    connect(ui_->Bt_Skip, &QPushButton::clicked, this, &TF_LernLircCode::Bt_SkipClick);
    connect(ui_->Bt_Cancel, &QPushButton::clicked, this, &TF_LernLircCode::Bt_CancelClick);
    connect(ui_->Bt_Abbrechen, &QPushButton::clicked, this, &TF_LernLircCode::Bt_AbbrechenClick);
}

TF_LernLircCode::~TF_LernLircCode() {
    // The timer is stopped before the session ends, so no tick reaches a session being shut down.
    timer_.stop();
    if (session_) session_->end();
}

int TF_LernLircCode::learnEntry(int lircIndex, bool singleKeyMode, bool addCode) {
    // An out-of-range index returns 2 (cancelled) without showing the dialog.
    if (lircIndex < 0 || static_cast<std::size_t>(lircIndex) >= ctx_.doc.LircEntries.size()) return 2;
    LircIndex = lircIndex;
    SingleKeyMode = singleKeyMode;
    AddCode = addCode;
    // This points into the document's vector, so it stays valid only while LircEntries is not
    // resized during the run.
    entry_ = &ctx_.doc.LircEntries[static_cast<std::size_t>(lircIndex)];
    lines_ = nullptr;
    return run(entry_->KeyName);
}

int TF_LernLircCode::learnLines(const std::string& keyName, std::vector<std::string>& lines, bool addCode) {
    // LircIndex 0 makes every cancel path skip the question about the run's earlier keys.
    LircIndex = 0;
    SingleKeyMode = true;
    AddCode = addCode;
    entry_ = nullptr;
    lines_ = &lines;
    return run(keyName);
}

int TF_LernLircCode::run(const std::string& keyName) {
    ui_->Lb_Key->setText(QString::fromStdString(keyName));
    // Single-key mode shows only Abbrechen; a run over several keys shows Skip and Cancel instead.
    ui_->Bt_Abbrechen->setVisible(SingleKeyMode);
    ui_->Bt_Skip->setVisible(!SingleKeyMode);
    ui_->Bt_Cancel->setVisible(!SingleKeyMode);
    return exec();
}

void TF_LernLircCode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Buttons, progress, the OK panel and LearnClosing are reset on each show, so a reused dialog
    // starts clean.
    for (auto* b : {ui_->Bt_Abbrechen, ui_->Bt_Skip, ui_->Bt_Cancel}) b->setEnabled(true);
    ui_->ProgressBar1->setValue(0);
    ui_->Pnl_OK->setVisible(false);
    LearnClosing = false;
    // Each show gets a fresh session; the first tick comes after the capture poll interval.
    session_ = std::make_unique<lirc::LearnSession>(actions::deviceLink(ctx_.device));
    session_->begin();
    timer_.start(static_cast<int>(actions::KeyCodeCapture::kPollInterval.count()));
}

std::optional<int> TF_LernLircCode::Timer1Timer() {
    // Ticks after finish, or before a session exists, schedule nothing further.
    if (LearnClosing || !session_) return std::nullopt;
    auto step = session_->tick();
    // The connection is checked right after the tick and before its result is used, so a step from
    // a dropped link is never stored.
    if (!ctx_.device.connected()) {
        deviceLost();
        return std::nullopt;
    }
    if (!step.evaluated) {
        // While nothing is evaluated yet, polling continues at the delay the session asks for, or
        // stops if it gives none.
        if (!step.next) return std::nullopt;
        return static_cast<int>(step.next->count());
    }
    const auto& e = step.evaluation;
    if (e.step == LearnEvaluation::Step::Learned) {
        ui_->ProgressBar1->setValue(100);
        // Only one target is set: entry_ by learnEntry, lines_ by learnLines.
        if (entry_) lirc::storeLearned(*entry_, e, AddCode);
        if (lines_) lirc::storeLearned(*lines_, e, AddCode);
        showOK();
        finish(1);
        return std::nullopt;
    }
    if (e.step == LearnEvaluation::Step::Inconsistent) {
        // Retry resets the progress and restarts the session. Any other answer closes with the
        // result afterInconsistencyCancel gives for this mode.
        if (ctx_.prompter.ask(lirc::inconsistencyMessage(SingleKeyMode), util::Buttons::RetryCancel,
                              util::Icon::Error) != util::Button::Retry) {
            finish(static_cast<int>(lirc::afterInconsistencyCancel(SingleKeyMode)));
            return std::nullopt;
        }
        ui_->ProgressBar1->setValue(0);
        session_->retry();
    } else {
        ui_->ProgressBar1->setValue(e.progress);
    }
    // Every non-final evaluation, including a retry, pauses for kPauseAfterCode before capture
    // resumes at the poll interval.
    ctx_.waiter.waitMs(static_cast<unsigned>(lirc::LearnSession::kPauseAfterCode.count()));
    // A button pressed during the pause has ended the dialog.
    if (LearnClosing || !session_) return std::nullopt;
    session_->resume();
    return static_cast<int>(actions::KeyCodeCapture::kPollInterval.count());
}

void TF_LernLircCode::showOK() {
    ui_->Pnl_OK->setVisible(true);
    for (auto* b : {ui_->Bt_Abbrechen, ui_->Bt_Skip, ui_->Bt_Cancel}) b->setEnabled(false);
    // Two rounds of 500 ms shown and 500 ms hidden, about two seconds, then the label stays
    // visible; the buttons are disabled meanwhile.
    for (int i = 0; i < 2; ++i) {
        ui_->Lb_OK->setVisible(true);
        ctx_.waiter.waitMs(500);
        ui_->Lb_OK->setVisible(false);
        ctx_.waiter.waitMs(500);
    }
    ui_->Lb_OK->setVisible(true);
}

void TF_LernLircCode::finish(int result) {
    // LearnClosing is set first so tick, key and close handlers ignore anything arriving after
    // this point.
    LearnClosing = true;
    timer_.stop();
    if (session_) session_->end();
    session_.reset();
    done(result);
}

// Like a cancel, but learning cannot go on: in a run that has learned keys
// the same question decides whether they are discarded (2) or kept (3).
void TF_LernLircCode::deviceLost() {
    // The timer stops before the messages, so no tick runs while they are shown.
    timer_.stop();
    ctx_.prompter.message(device::kNoAnswer, util::Icon::Error);
    if (SingleKeyMode || LircIndex == 0 ||
        ctx_.prompter.ask(lirc::texts::kCancelRunQuestion, util::Buttons::YesNo, util::Icon::Question) ==
            util::Button::Yes)
        finish(static_cast<int>(lirc::LearnResult::Cancelled));
    else
        finish(static_cast<int>(lirc::LearnResult::Stopped));
}

// 99 tells the caller to skip this key and go on.
void TF_LernLircCode::Bt_SkipClick() { finish(99); }

void TF_LernLircCode::Bt_CancelClick() {
    // Past the run's first key, cancelling needs a Yes; with LircIndex 0 it closes with 2 at once.
    if (LircIndex != 0 &&
        ctx_.prompter.ask(lirc::texts::kCancelRunQuestion, util::Buttons::YesNo, util::Icon::Question) != util::Button::Yes)
        return;
    finish(2);
}

void TF_LernLircCode::Bt_AbbrechenClick() { finish(2); }

void TF_LernLircCode::keyPressEvent(QKeyEvent* event) {
    // Escape acts on release, as a skip (or, for one key, as closing).
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void TF_LernLircCode::keyReleaseEvent(QKeyEvent* event) {
    // On release, a single key closes with 2 and a run skips with 99; once closing has begun, the
    // release is passed on unchanged.
    if (event->key() == Qt::Key_Escape && !LearnClosing) {
        if (SingleKeyMode)
            finish(2);
        else
            finish(99);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool TF_LernLircCode::closeQuery() {
    // When already closing, or in single-key mode, no question is asked; otherwise the same rule
    // as Cancel applies.
    if (LearnClosing || SingleKeyMode) return true;
    return LircIndex == 0 ||
           ctx_.prompter.ask(lirc::texts::kCancelRunQuestion, util::Buttons::YesNo, util::Icon::Question) == util::Button::Yes;
}

void TF_LernLircCode::reject() {
    // A reject while already closing does nothing, so finish never runs twice.
    if (LearnClosing) return;
    if (closeQuery()) finish(2);
}

void TF_LernLircCode::closeEvent(QCloseEvent* event) {
    if (LearnClosing) {
        event->accept();
        return;
    }
    // The close is ignored and routed through reject, so answering No to the question keeps the
    // dialog open.
    event->ignore();
    reject();
}

}  // namespace rivo::ui
