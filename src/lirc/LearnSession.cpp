/*
 * Feeds each code the capture reports into received_ and evaluates the whole list on every
 * arrival. received_ is emptied only by begin() and retry().
 */
#include "lirc/LearnSession.h"

namespace rivo::lirc {

LearnSession::LearnSession(actions::DeviceLink link) : capture_(link, actions::CaptureConfig::lircLearning()) {}

void LearnSession::begin() {
    received_.clear();
    capture_.start();
}

LearnSession::Step LearnSession::tick(std::chrono::milliseconds now) { return tickResult(capture_.tick(now)); }

LearnSession::Step LearnSession::tick() { return tickResult(capture_.tick()); }

LearnSession::Step LearnSession::tickResult(const actions::KeyCodeCapture::TickResult& r) {
    Step step;
    step.next = r.next;
    // Ticks without a complete code pass on only when the next tick is due.
    if (r.event != actions::KeyCodeCapture::Event::Code) return step;
    received_.push_back(r.code);
    step.evaluated = true;
    step.evaluation = evaluateReceivedCodes(received_);
    return step;
}

void LearnSession::resume() { capture_.resume(); }

void LearnSession::end() { capture_.close(); }

void storeLearned(T_LircEntry& entry, const LearnEvaluation& e, bool add) {
    // Example: store {A, B} with add false replaces the codes with A and then adds B.
    for (std::size_t i = 0; i < e.store.size(); ++i) saveCodeToEntry(entry, e.store[i], i == 0 ? add : true);
}

void storeLearned(std::vector<std::string>& codeLines, const LearnEvaluation& e, bool add) {
    for (std::size_t i = 0; i < e.store.size(); ++i) saveCodeToLines(codeLines, e.store[i], i == 0 ? add : true);
}

}  // namespace rivo::lirc
