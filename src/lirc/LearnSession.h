#pragma once
// One learning attempt against the receiver: the key-code capture of the
// switching actions, fed into the evaluation of successive presses. The
// learning dialog drives it with its timer, the terminal with a loop; both
// wait kPauseAfterCode between a press and the next capture.
#include <chrono>
#include <optional>
#include <vector>

#include "actions/KeyCapture.h"
#include "lirc/LearnCodes.h"

namespace rivo::lirc {

class LearnSession {
public:
    static constexpr std::chrono::milliseconds kPauseAfterCode{500};

    explicit LearnSession(actions::DeviceLink link);

    // A fresh attempt: no codes received, capture started.
    void begin();
    struct Step {
        bool evaluated = false;  // a complete code arrived and was evaluated
        LearnEvaluation evaluation;
        // When the capture wants the next tick; empty while a code waits
        // for resume() (or after end()).
        std::optional<std::chrono::milliseconds> next;
    };
    Step tick(std::chrono::milliseconds now);
    Step tick();
    // After kPauseAfterCode: capture again for the next press.
    void resume();
    // After the inconsistency question's "Wiederholen": count from the
    // start (then pause and resume() as after any press).
    void retry() { received_.clear(); }
    // Every way out: the device stops reporting codes.
    void end();

    const std::vector<T6ByteArray>& received() const { return received_; }
    actions::CaptureState captureState() const { return capture_.state(); }

private:
    Step tickResult(const actions::KeyCodeCapture::TickResult& r);
    actions::KeyCodeCapture capture_;
    std::vector<T6ByteArray> received_;
};

// Stores what a learned evaluation asks for: the first code with the
// dialog's add setting, every further code added.
void storeLearned(T_LircEntry& entry, const LearnEvaluation& e, bool add);
void storeLearned(std::vector<std::string>& codeLines, const LearnEvaluation& e, bool add);

}  // namespace rivo::lirc
