/*
 * Runs the step function on each single-shot timeout and restarts the timer with the delay the
 * step returns. Two flags let start and stop be called from inside a step.
 */
#include "util/ui/TickTimer.h"

namespace rivo::ui {

TickTimer::TickTimer(Step step, QObject* parent) : QObject(parent), step_(std::move(step)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TickTimer::onTimeout);
}

void TickTimer::start(int firstDelayMs) {
    stopRequested_ = false;
    // During a step, the step's return value schedules the next run.
    if (!inStep_) timer_.start(firstDelayMs);
}

void TickTimer::stop() {
    timer_.stop();
    // A stop during a step keeps onTimeout from rescheduling or emitting finished afterwards.
    if (inStep_) stopRequested_ = true;
}

void TickTimer::onTimeout() {
    inStep_ = true;
    std::optional<int> next = step_();
    inStep_ = false;
    if (stopRequested_) {
        stopRequested_ = false;
        return;
    }
    if (next)
        timer_.start(*next);
    else
        emit finished();
}

}  // namespace rivo::ui
