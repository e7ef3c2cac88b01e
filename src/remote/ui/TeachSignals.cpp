/*
 * Collects the annotated frames of a teach-in run in a bounded list. The button is enabled exactly
 * when the list holds a capture. A click opens TF_SignalView over the list, either modally or
 * through the runner set for tests.
 */
#include "remote/ui/TeachSignals.h"

#include <QPushButton>

namespace rivo::ui {
namespace {

QString phaseName(remote::LearnPhase phase) {
    switch (phase) {
        case remote::LearnPhase::Detection: return QStringLiteral("Erkennung");
        case remote::LearnPhase::ToggleBit: return QStringLiteral("Toggle-Bit");
        case remote::LearnPhase::SystemMask: return QStringLiteral("System-Maske");
        case remote::LearnPhase::Raw: return QStringLiteral("RAW");
        case remote::LearnPhase::None: break;
    }
    return QStringLiteral("Anlernen");
}

}  // namespace

TeachSignals::TeachSignals(QPushButton* button, QWidget* window) : QObject(window), button_(button), window_(window) {
    connect(button_, &QPushButton::clicked, this, &TeachSignals::show);
    updateButton();
}

void TeachSignals::add(const remote::FrameInfo& frame) {
    // Frames without an annotation have no signal to show and are skipped.
    if (!frame.annotation) return;
    // Once 200 captures are held, the oldest is dropped before each new one, so the newest 200
    // remain.
    if (captures_.size() >= kMaxCaptures) captures_.erase(captures_.begin());
    captures_.push_back({phaseName(frame.phase) + QStringLiteral(", Taste %1").arg(frame.frame), *frame.annotation});
    updateButton();
}

void TeachSignals::clear() {
    captures_.clear();
    updateButton();
}

void TeachSignals::show() {
    if (captures_.empty()) return;
    TF_SignalView view(captures_, window_);
    if (run_)
        run_(view);
    else
        view.exec();
}

void TeachSignals::updateButton() { button_->setEnabled(!captures_.empty()); }

}  // namespace rivo::ui
