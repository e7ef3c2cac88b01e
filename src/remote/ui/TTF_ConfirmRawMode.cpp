/*
 * Modal question with three buttons. Each button ends the dialog with its own done() code, and
 * ask() turns that code into a util::Button. A click on Label3 opens the RAW-mode help through an
 * event filter.
 */
#include "remote/ui/TTF_ConfirmRawMode.h"

#include <QMouseEvent>

#include "remote/ConfirmDialogs.h"
#include "ui_TTF_ConfirmRawMode.h"

namespace rivo::ui {

namespace {
// 0 is the code exec() returns when the window is closed without a button (QDialog::Rejected), so
// ask() maps it to Abort through its default case, as it does RawAbort.
enum RawChoice { RawClosed = 0, RawRetry = 1, RawAbort = 2, RawKeep = 3 };
}

TTF_ConfirmRawMode::TTF_ConfirmRawMode(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TTF_ConfirmRawMode>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Tab moves Button1, Button3, Button2, which is the order Retry, Abort, Ignore.
    setTabOrder(ui_->Button1, ui_->Button3);
    setTabOrder(ui_->Button3, ui_->Button2);
    ui_->Label3->setCursor(Qt::PointingHandCursor);
    ui_->Label3->installEventFilter(this);
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { done(RawRetry); });
    connect(ui_->Button3, &QPushButton::clicked, this, [this] { done(RawAbort); });
    connect(ui_->Button2, &QPushButton::clicked, this, [this] { done(RawKeep); });
}

TTF_ConfirmRawMode::~TTF_ConfirmRawMode() = default;

util::Button TTF_ConfirmRawMode::ask() {
    switch (exec()) {
    case RawRetry: return util::Button::Retry;
    case RawKeep: return util::Button::Ignore;
    default: return util::Button::Abort;
    }
}

bool TTF_ConfirmRawMode::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Label3 && event->type() == QEvent::MouseButtonRelease) {
        if (openHelp_) openHelp_(remote::raw_mode_text::kHelpTopic);
        // The release is consumed even without an opener, so the label never passes the click on.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace rivo::ui
