#pragma once
// Drives a core state machine from a window timer. The step function does
// one step and returns the milliseconds until it wants the next, or nothing
// when the run is over. The timer is off while a step runs, so a step that
// waits or shows a message box is never entered twice.
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace rivo::ui {

class TickTimer : public QObject {
    Q_OBJECT
public:
    using Step = std::function<std::optional<int>()>;
    explicit TickTimer(Step step, QObject* parent = nullptr);

    // Schedules the first step after the given delay.
    void start(int firstDelayMs);
    void stop();
    bool active() const { return timer_.isActive() || inStep_; }
    int interval() const { return timer_.interval(); }

signals:
    // The step function said the run is over (not emitted by stop()).
    void finished();

private:
    void onTimeout();
    Step step_;
    QTimer timer_;
    bool inStep_ = false;
    bool stopRequested_ = false;
};

}  // namespace rivo::ui
