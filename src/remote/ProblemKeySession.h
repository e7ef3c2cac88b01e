#pragma once
// Collecting the presses of a problem key from the receiver's raw capture,
// the way teach-in captures, and what the analysis compares them with: the
// profile the receiver holds and the codes its action table already uses.
// The window drives tick() from a timer, the terminal from a loop.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "actions/ActionTable.h"
#include "device/Device.h"
#include "lirc/LircDocument.h"
#include "remote/CaptureLink.h"
#include "remote/ProblemKey.h"
#include "util/Prompter.h"

namespace rivo::remote {

constexpr int kDefaultProblemPresses = 10;
constexpr int kMaxProblemPresses = 50;

class ProblemKeyCapture {
public:
    static constexpr std::chrono::milliseconds kPollInterval{100};

    // `stored` decides how the capture is armed (the second packet for an
    // NRC17 profile, the Sonavis capture for a Sonavis one).
    ProblemKeyCapture(CaptureLink& link, int presses, const analysis::TProtocol& stored);

    // One step: arm, ask for the count, or read the lengths. Returns when
    // the next step is wanted; empty once every press is in or after stop().
    std::optional<std::chrono::milliseconds> tick();
    void stop() { stopped_ = true; }

    int wanted() const { return wanted_; }
    int captured() const { return static_cast<int>(captures_.size()); }
    bool done() const { return captured() >= wanted_; }
    // The device stopped answering the polls: the presses captured so far
    // are not what was asked for.
    bool lost() const { return lost_; }
    const std::vector<std::vector<std::uint8_t>>& captures() const { return captures_; }

private:
    CaptureLink& link_;
    int wanted_;
    const char* armCommand_;
    enum class Step { Arm, Poll, Read } step_ = Step::Arm;
    int announced_ = 0;
    bool stopped_ = false;
    bool lost_ = false;
    int silentPolls_ = 0;
    std::vector<std::vector<std::uint8_t>> captures_;
};

// What the receiver holds that a problem key is compared with.
struct ProblemKeyDeviceData {
    analysis::TProtocol stored;
    std::vector<KnownCode> known;
    bool whole = false;  // both were read twice alike
};

// Reads the profile ("FPR") and the action table, each twice: a verdict
// drawn on a garbled mask or a table without some of its codes would look
// like any other. A read that fails is reported through the prompter, and
// `whole` stays false.
ProblemKeyDeviceData readProblemKeyDeviceData(device::Device& dev, util::Prompter& prompter);

std::vector<KnownCode> knownCodesOf(const actions::ActionTable& table);
std::vector<KnownCode> knownCodesOf(const lirc::LircDocument& doc);

}  // namespace rivo::remote
