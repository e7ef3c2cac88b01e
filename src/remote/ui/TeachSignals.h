#pragma once
// The captures of a teach-in run, kept in memory as the analysis recorded
// them, and the "Signal anzeigen" button of the wizard that shows them (the
// newest first in view, the others a choice away).
#include <QObject>
#include <functional>
#include <vector>

#include "analysis/ui/TF_SignalView.h"
#include "remote/TeachIn.h"

class QPushButton;
class QWidget;

namespace rivo::ui {

class TeachSignals : public QObject {
    Q_OBJECT
public:
    // A run keeps at most this many captures; the oldest go first.
    static constexpr std::size_t kMaxCaptures = 200;

    TeachSignals(QPushButton* button, QWidget* window);

    void add(const remote::FrameInfo& frame);
    // A new run starts.
    void clear();
    const std::vector<SignalCapture>& captures() const { return captures_; }
    // Opens the signal view over the run (modal); nothing without a capture.
    void show();
    // Called with the view before it runs, instead of running it (tests).
    void setViewRunner(std::function<void(TF_SignalView&)> run) { run_ = std::move(run); }

private:
    void updateButton();

    QPushButton* button_;
    QWidget* window_;
    std::vector<SignalCapture> captures_;
    std::function<void(TF_SignalView&)> run_;
};

}  // namespace rivo::ui
