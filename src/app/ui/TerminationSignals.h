#pragma once
// SIGTERM, SIGINT and SIGHUP (log-out, shutdown, Ctrl+C in a terminal) end
// the program like closing its window: the device gets its last byte and the
// settings are written. The signal handler only writes to a pipe; the window
// is closed from the event loop.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace rivo::ui {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool active() const { return notifier_ != nullptr; }

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace rivo::ui
