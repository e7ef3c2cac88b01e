#include "remote/TeachScore.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "analysis/Capture.h"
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
    // Advised RAW mode is taken; the give-up question otherwise is answered
    // with the prompter's default ("Abbrechen").
    util::Button confirmRawModeAdvised(util::Prompter&, const std::string& advice) override {
        rawAdvice = advice;
        return util::Button::Ignore;
    }
    int frames = 0;
    int undecoded = 0;
    std::string rawAdvice;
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

// What the device reports for a key learned in RAW mode: the frame reduced
// to its bit image with the learned tolerance, and of the image the six
// bytes from the first one the profile ignores no more.
bool readRawKey(analysis::AnalysisState& s, const RecordedPress& press, analysis::T6ByteArray& code) {
    s.RawMode = true;
    s.Tolerance = s.CurrentProtocol.EPS;
    s.Protocols.assign(1, s.CurrentProtocol);
    s.ProtocolIndex = 0;
    analysis::storeCapture(s, press.ticks);
    if (!analysis::analyseCapture(s)) return false;
    const analysis::T32ByteArray& image = s.RawFrames[5];
    for (std::size_t i = 0; i < code.size(); ++i) {
        const std::size_t at = s.CurrentProtocol.Mode + i;
        code[i] = at < image.size() ? image[at] : 0;
    }
    return true;
}

// Index pairs of the captures a receiver tells apart.
std::vector<std::pair<std::size_t, std::size_t>> distinguishablePairs(
    const std::vector<const std::vector<std::uint8_t>*>& captures) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < captures.size(); ++i)
        for (std::size_t j = i + 1; j < captures.size(); ++j)
            if (analysis::capturesDistinguishable(*captures[i], *captures[j])) pairs.emplace_back(i, j);
    return pairs;
}

}  // namespace

bool decodesAlone(analysis::AnalysisState& s, const std::vector<std::uint8_t>& ticks) {
    if (ticks.empty()) return false;
    analysis::DetectionCounters counters;
    analysis::AnalysisLog* const savedLog = std::exchange(s.Log, nullptr);
    analysis::startProtocolDetection(s, counters);
    analysis::storeCapture(s, ticks);
    const bool decoded = analysis::analyseCapture(s);
    s.Log = savedLog;
    return decoded;
}

RemoteScore scoreRemote(analysis::AnalysisState& s, const std::vector<RecordedPress>& presses,
                        int maxPresses) {
    RemoteScore score;
    std::vector<const RecordedPress*> usable;
    for (const auto& p : presses)
        if (!p.ticks.empty()) usable.push_back(&p);
    std::map<std::string, std::vector<const RecordedPress*>> pressesOfKey;
    std::vector<std::string> keyOrder;
    for (const auto* p : usable) {
        auto& ofKey = pressesOfKey[p->key];
        if (ofKey.empty()) keyOrder.push_back(p->key);
        ofKey.push_back(p);
    }
    score.keys = static_cast<int>(keyOrder.size());
    if (usable.empty()) return score;
    for (const auto* p : usable) {
        ++score.frames;
        score.framesDecoded += decodesAlone(s, p->ticks);
    }
    std::vector<const std::vector<std::uint8_t>*> keyCaptures;
    for (const auto& key : keyOrder) keyCaptures.push_back(&pressesOfKey[key].front()->ticks);
    std::vector<const std::vector<std::uint8_t>*> different;
    for (const auto* t : keyCaptures)
        if (std::none_of(different.begin(), different.end(), [&](const auto* c) { return *c == *t; }))
            different.push_back(t);
    score.differentKeys = static_cast<int>(different.size());
    const auto pairs = distinguishablePairs(keyCaptures);
    score.distinguishablePairs = static_cast<int>(pairs.size());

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
    score.raw = engine.view().page == WizardPage::RawResult;
    score.rawAdvice = frontEnd.rawAdvice;
    s.Log = savedLog;
    if (score.raw) {
        // What "Fertigstellen" stores of the RAW result page.
        s.CurrentProtocol.Mode = static_cast<std::uint8_t>(engine.view().ignoreBits);
        s.CurrentProtocol.EPS = static_cast<std::uint8_t>(engine.view().tolerance);
        score.stored = true;
    }
    if (!score.stored) return score;
    score.protocol = s.CurrentProtocol;
    score.protocolName = engine.view().protocolName;
    analysis::readFramesAsLearned(s);

    // A key's code is that of its first press the stored protocol reads: a
    // damaged press of a key pressed again is no reason to lose the key.
    std::map<analysis::T6ByteArray, std::vector<std::string>> byCode;
    std::vector<std::optional<analysis::T6ByteArray>> codes;
    for (const auto& key : keyOrder) {
        std::optional<analysis::T6ByteArray> found;
        for (const auto* p : pressesOfKey[key]) {
            analysis::T6ByteArray code{};
            if (score.raw ? readRawKey(s, *p, code) : readKey(s, *p, code)) {
                found = code;
                break;
            }
        }
        if (found)
            byCode[*found].push_back(key);
        else
            score.unreadKeys.push_back(key);
        codes.push_back(found);
    }
    for (auto& [code, keys] : byCode)
        if (keys.size() > 1) score.sameCode.push_back(keys);
    std::vector<bool> wrong(keyOrder.size(), false);
    for (const auto& [i, j] : pairs) {
        if (!codes[i] || !codes[j]) {
            ++score.pairsUnread;
        } else if (*codes[i] != *codes[j]) {
            ++score.pairsApart;
        } else {
            ++score.pairsMixed;
            wrong[i] = true;
            wrong[j] = true;
        }
    }
    for (std::size_t i = 0; i < keyOrder.size(); ++i)
        if (wrong[i]) score.falseDecodes.push_back(keyOrder[i]);
    return score;
}

}  // namespace rivo::remote
