#include "remote/ProblemKeySession.h"

#include <algorithm>

#include "actions/ActionStorage.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolCheck.h"

namespace rivo::remote {

ProblemKeyCapture::ProblemKeyCapture(CaptureLink& link, int presses, const analysis::TProtocol& stored)
    : link_(link),
      wanted_(std::clamp(presses, 1, kMaxProblemPresses)),
      armCommand_(stored.NRC17 == 1 ? "AB" : stored.NRC17 == 2 ? "AS" : "AA") {}

std::optional<std::chrono::milliseconds> ProblemKeyCapture::tick() {
    if (stopped_ || lost_ || done()) return std::nullopt;
    switch (step_) {
    case Step::Arm:
        link_.send(armCommand_);
        step_ = Step::Poll;
        break;
    case Step::Poll:
        announced_ = requestCapture(link_);
        // One poll without answer may be a reply lost on the way; several in
        // a row are a device that went away, and waiting on would end in a
        // verdict on fewer presses than asked for.
        silentPolls_ = announced_ < 0 ? silentPolls_ + 1 : 0;
        if (silentPolls_ >= kMaxCaptureReadTimeouts) {
            lost_ = true;
            return std::nullopt;
        }
        if (announced_ > 0) step_ = Step::Read;
        break;
    case Step::Read:
        // A capture that broke off is lost; the next press is armed.
        if (auto read = readCaptureLengths(link_, announced_); read.whole()) captures_.push_back(std::move(read.ticks));
        step_ = Step::Arm;
        break;
    }
    if (done()) return std::nullopt;
    return kPollInterval;
}

std::vector<KnownCode> knownCodesOf(const actions::ActionTable& table) {
    std::vector<KnownCode> out;
    for (std::size_t i = 0; i < table.OnOffActions.size(); ++i)
        out.push_back({KnownCode::Table::Power, "Eintrag " + std::to_string(i + 1), table.OnOffActions[i].Code});
    // Input events send a code; only output actions react to one.
    for (std::size_t i = 0; i < table.OutputActions.size(); ++i)
        if (table.OutputActions[i].InOut == 0)
            out.push_back({KnownCode::Table::Output, "Eintrag " + std::to_string(i + 1), table.OutputActions[i].Code});
    return out;
}

std::vector<KnownCode> knownCodesOf(const lirc::LircDocument& doc) {
    std::vector<KnownCode> out;
    for (const auto& e : doc.LircEntries)
        for (const auto& c : e.Code)
            if (!lirc::isZeroCode(c)) out.push_back({KnownCode::Table::Lirc, e.KeyName, c});
    return out;
}

ProblemKeyDeviceData readProblemKeyDeviceData(device::Device& dev, util::Prompter& prompter) {
    ProblemKeyDeviceData data;
    if (auto check = readProtocolTwice(dev, data.stored); check != device::WriteCheck::Ok) {
        device::reportWriteCheck(prompter, check, false);
        return data;
    }
    actions::ActionTable table;
    if (!actions::readActionsTwice(actions::deviceLink(dev), table, prompter).complete) return data;
    data.known = knownCodesOf(table);
    data.whole = true;
    return data;
}

}  // namespace rivo::remote
