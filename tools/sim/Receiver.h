#pragma once
// The stand-in receiver itself, without any I/O: bytes from the host go in
// through receive(), reply bytes come out through takeOutput(), and tick()
// runs what depends on time (end of a name payload, paced key-code reports).
// The event loop and the tests drive it with their own clock.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KeyPressSource.h"
#include "SimState.h"

namespace rivo::sim {

using SimClock = std::chrono::steady_clock;
using TimePoint = SimClock::time_point;
using std::chrono::milliseconds;

// A command's payload that has no length of its own (a profile name) ends
// when the host stops sending for this long; the program always pauses longer
// than this between commands (its flush alone waits 10 ms).
constexpr milliseconds kPayloadGap{8};
// An incomplete command is dropped after this much silence, as the device's
// receive buffer would time out.
constexpr milliseconds kStaleGap{100};
// Spacing of unprompted reports (key codes, input pins): one key press each.
constexpr milliseconds kReportSpacing{250};
// A key-code report split on request: its second part follows one poll tick
// of the program later, as a report caught mid-way by a read would.
constexpr milliseconds kSplitReportGap{200};

// Which update-mode acknowledgements ("f") go missing.
enum class AckFault { Off, Once, Always };

// A fault tied to one command: the n-th command carried out from the moment
// it is armed (both firmware modes count; bytes that start no command do not).
enum class StepFault {
    None,
    Unplug,     // the command is received but not carried out: the device is pulled
    Silent,     // the command is not carried out, and nothing after it is taken in
    DropReply,  // carried out, but its reply (its "OK") is not sent
    Corrupt,    // carried out, the first byte of its reply goes out XOR 0x5A
};

// How a non-receiver answers the identification.
enum class ForeignMode { Off, Probe, NoOk, NotIdentified };

// What an interpreter made of the bytes at the start of the input.
struct Step {
    enum Kind { NeedMore, Done, Skip, Reject } kind;
    std::size_t used = 0;
    static Step needMore() { return {NeedMore, 0}; }
    static Step done(std::size_t n) { return {Done, n}; }
    static Step skip() { return {Skip, 1}; }
    static Step reject() { return {Reject, 0}; }
};

class Receiver;

// Normal firmware: ASCII commands with fixed or self-delimiting payloads.
Step interpretCommand(std::span<const std::uint8_t> in, bool idle, Receiver& rx);
// Update mode: binary packets.
Step interpretPacket(std::span<const std::uint8_t> in, bool idle, Receiver& rx);

class Receiver {
public:
    // hostTime yields seconds since the epoch; the device clock runs on it.
    Receiver(SimState& state, ReplayQueue& queue, std::function<std::int64_t()> hostTime = [] {
        return static_cast<std::int64_t>(std::time(nullptr));
    });

    // Host side.
    void receive(std::span<const std::uint8_t> bytes, TimePoint now);
    void tick(TimePoint now);
    // The next moment tick() has work to do, if any.
    std::optional<TimePoint> nextDeadline(TimePoint now) const;
    std::string takeOutput();
    bool takeDirty();

    // Power loss (unplug): everything not kept in the state is forgotten.
    void powerCycle();
    void setExtraSource(KeyPressSource* source) { extra_ = source; }

    // Faults injected from the control socket.
    void setSilent(bool on) {
        silent_ = on;
        input_.clear();
    }
    void setForeign(ForeignMode m) { foreign_ = m; }
    // The n-th "OK" from now (1 = the next) is not sent.
    void dropNextOk(int n = 1) { dropOkIn_ = n; }
    void corruptNextByte() { corrupt_ = true; }
    // Arms `fault` for the n-th command from now (n >= 1), counting only
    // commands of that name (as in history()) when `name` is given;
    // StepFault::None disarms.
    void faultAtCommand(unsigned n, StepFault fault, std::string name = {}) {
        faultIn_ = fault == StepFault::None ? 0 : n;
        stepFault_ = fault;
        faultName_ = std::move(name);
    }
    StepFault stepFault() const { return faultIn_ > 0 ? stepFault_ : StepFault::None; }
    unsigned stepFaultIn() const { return faultIn_; }
    // Commands carried out since the start, in both modes.
    unsigned long commandsDone() const { return commandsDone_; }
    // Their names in order (as in commandCounts(); update-mode packets by
    // their first byte in hex), so that a test can tell which command a
    // step fault will hit.
    const std::vector<std::string>& history() const { return history_; }
    // True once after a step fault pulled the device; the loop then unplugs.
    bool takeUnplugRequest() {
        bool r = unplugRequested_;
        unplugRequested_ = false;
        return r;
    }
    // Survives a reopened port, so that a retry meets it as a real device
    // that keeps failing would.
    void setAckFault(AckFault f) { ackFault_ = f; }
    // Block writes are carried out but not acknowledged, as by a device whose
    // configuration memory fails; kept across restarts like the ack fault.
    void setBlockOkFault(bool on) { blockOkFault_ = on; }
    bool blockOkFault() const { return blockOkFault_; }
    AckFault ackFault() const { return ackFault_; }
    bool silent() const { return silent_; }
    ForeignMode foreign() const { return foreign_; }

    // Key presses from outside.
    void queueCapture(Capture c);
    // `whenListening`: sent only after a start of key-code capture that no
    // report has followed yet (one such press per start), as a user presses
    // a key when the program asks for it.
    void queueKeyCode(const KeyCode& k, bool whenListening = false) { queue_.pushKeyCode(k, whenListening); }
    // The next key-code report goes out as its first `firstBytes` bytes;
    // the rest follows kSplitReportGap later, or never when `restComes` is
    // false (a report cut short).
    void splitNextReport(int firstBytes, bool restComes) { split_ = Split{firstBytes, restComes}; }
    void queueInputPins(std::uint8_t bits) { pins_.push_back(bits); }

    // Used by the interpreters.
    SimState& state() { return state_; }
    const SimState& state() const { return state_; }
    std::int64_t hostTime() const { return hostTime_(); }
    void send(std::string_view bytes);
    void sendByte(std::uint8_t b) { send(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
    void sendOk();
    // The update mode's "f" after an erase or write.
    void sendAck();
    void answerProbe();
    void answerSecondProbe();
    void answerIdentify();
    void changed() { dirty_ = true; }
    void enterUpdateMode();
    void leaveUpdateMode();
    bool inUpdateMode() const { return state_.updateMode; }
    void arm(bool secondPacket = false);
    std::uint8_t captureCount() const { return static_cast<std::uint8_t>(capture_ ? capture_->size() : 0); }
    void sendCapture();
    void setKeyCapture(bool on);
    void setInputReporting(bool on);

    // For the control socket's "state" reply.
    bool armed() const { return armed_; }
    // How often each command of the normal firmware was carried out; a
    // command that is no text (the probe) is named in hex, e.g. "0xFE".
    // `letters` must outlive the receiver (the interpreter's command table).
    void countCommand(std::string_view letters);
    std::map<std::string, unsigned> commandCounts() const;
    bool keyCapture() const { return keyCapture_; }
    bool inputReporting() const { return inputReporting_; }
    std::size_t queuedCaptures() const { return queue_.pendingCaptures(); }
    std::size_t queuedKeyCodes() const { return queue_.pendingKeyCodes(); }

private:
    void process(bool idle, bool stale);
    // One interpreter step, with the armed step fault applied when this is
    // the command it waits for.
    Step interpret(std::span<const std::uint8_t> in, bool idle);
    // A reboot between firmware and update mode: what was received but not
    // yet acted on is lost, replies already sent are on their way.
    void restart();
    void takeCaptureIfArmed();
    void sendReports(TimePoint now);
    std::optional<Capture> nextCapture();
    std::optional<KeyCode> nextKeyCode();
    // The next queued code waits for the program to start listening again.
    bool keyCodeHeldBack() const { return reportedSinceStart_ && queue_.nextKeyCodeWaitsForListening(); }

    SimState& state_;
    ReplayQueue& queue_;
    KeyPressSource* extra_ = nullptr;
    std::function<std::int64_t()> hostTime_;

    std::string input_;
    std::string output_;
    // Few distinct commands per run: a short list, no allocation per count.
    std::vector<std::pair<std::string_view, unsigned>> commandCounts_;
    TimePoint lastInput_{};
    TimePoint now_{};
    bool draining_ = false;
    bool dirty_ = false;

    bool silent_ = false;
    ForeignMode foreign_ = ForeignMode::Off;
    int dropOkIn_ = 0;
    bool corrupt_ = false;
    struct Split {
        int firstBytes;
        bool restComes;
    };
    std::optional<Split> split_;
    std::string reportRest_;
    TimePoint reportRestAt_{};
    AckFault ackFault_ = AckFault::Off;
    StepFault stepFault_ = StepFault::None;
    unsigned faultIn_ = 0;
    std::string faultName_;
    unsigned long commandsDone_ = 0;
    std::vector<std::string> history_;
    std::string_view lastCounted_;
    bool unplugRequested_ = false;
    bool blockOkFault_ = false;

    bool armed_ = false;
    std::optional<Capture> capture_;
    bool keyCapture_ = false;
    bool reportedSinceStart_ = false;
    bool inputReporting_ = false;
    std::deque<std::uint8_t> pins_;
    TimePoint nextReport_{};
};

}  // namespace rivo::sim
