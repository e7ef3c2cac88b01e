#include "remote/TeachScore.h"

#include <map>

#include "analysis/CodingMatch.h"
#include "analysis/DetectionStream.h"
#include "remote/QueuedCaptureLink.h"
#include "remote/TeachIn.h"
#include "util/Clock.h"
#include "util/Prompter.h"

namespace rivo::remote {
namespace {

class NoWait : public util::Waiter {
public:
    void waitMs(unsigned) override {}
};

class CountingFrontEnd : public TeachFrontEnd {
public:
    void frameAnalysed(const FrameInfo& f) override {
        ++frames;
        if (!f.decoded) ++undecoded;
    }
    int frames = 0;
    int undecoded = 0;
};

// The code a key gives once the protocol is known: its press is analysed as
// the system-mask phase does, after the learned protocol as entry 0.
bool readKey(analysis::AnalysisState& s, const RecordedPress& press, analysis::T6ByteArray& code) {
    s.Protocols.assign(1, s.CurrentProtocol);
    s.ProtocolIndex = 0;
    analysis::storeCapture(s, press.ticks);
    if (!analysis::analyseCapture(s)) return false;
    analysis::TProtocol learned = s.CurrentProtocol;
    analysis::TProtocol frame = s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)];
    code = frame.Code;
    return analysis::compareCoding(s, learned, frame);
}

}  // namespace

RemoteScore scoreRemote(analysis::AnalysisState& s, const std::vector<RecordedPress>& presses,
                        int maxPresses) {
    RemoteScore score;
    std::vector<const RecordedPress*> usable;
    for (const auto& p : presses)
        if (!p.ticks.empty()) usable.push_back(&p);
    std::map<std::string, const RecordedPress*> firstOfKey;
    std::vector<std::string> keyOrder;
    for (const auto* p : usable)
        if (firstOfKey.emplace(p->key, p).second) keyOrder.push_back(p->key);
    score.keys = static_cast<int>(keyOrder.size());
    if (usable.empty()) return score;

    // Each key in turn, from the start again, for as long as detection may run.
    QueuedCaptureLink link;
    for (int i = 0; i < maxPresses; ++i) link.add(usable[static_cast<std::size_t>(i) % usable.size()]->ticks);

    util::DefaultAnswerPrompter prompter;  // the give-up question: "Abbrechen"
    NoWait waiter;
    TeachLog log;  // no file: scoring writes no log
    CountingFrontEnd frontEnd;
    analysis::AnalysisLog* const savedLog = s.Log;
    TeachIn engine(s, link, prompter, waiter, log, frontEnd);
    engine.startDetection(false);
    while (engine.tick()) {
        if (frontEnd.frames >= maxPresses || (link.exhausted() && engine.receiveState() == ReceiveState::Poll))
            break;
    }
    score.presses = frontEnd.frames;
    score.undecoded = frontEnd.undecoded;
    score.stored = engine.view().page == WizardPage::Detection && engine.view().result;
    s.Log = savedLog;
    if (!score.stored) return score;
    score.protocol = s.CurrentProtocol;
    score.protocolName = engine.view().protocolName;

    std::map<analysis::T6ByteArray, std::vector<std::string>> byCode;
    for (const auto& key : keyOrder) {
        analysis::T6ByteArray code{};
        if (!readKey(s, *firstOfKey[key], code))
            score.unreadKeys.push_back(key);
        else
            byCode[code].push_back(key);
    }
    for (auto& [code, keys] : byCode)
        if (keys.size() > 1) score.sameCode.push_back(keys);
    return score;
}

}  // namespace rivo::remote
