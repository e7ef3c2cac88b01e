/*
 * Models the receiver device behind the serial line. receive() appends incoming bytes to input_,
 * and process() feeds them step by step to the packet or command interpreter, chosen by the saved
 * update mode. tick() moves time on: it ends payloads after a quiet gap, takes key presses when
 * armed, and sends key-code and pin reports spaced by kReportSpacing. The caller sends what
 * takeOutput() returns, saves the state when takeDirty() says so, and calls tick() again by
 * nextDeadline(). Faults set from the control side drop, corrupt or silence replies, or undo a
 * chosen command and hang or unplug the device.
 */
#include "Receiver.h"

#include <algorithm>

namespace rivo::sim {

namespace {
// The device keeps at most this many lengths; 255 would read as "no byte".
constexpr std::size_t kMaxCaptureLengths = 254;
}  // namespace

Receiver::Receiver(SimState& state, ReplayQueue& queue, std::function<std::int64_t()> hostTime)
    : state_(state), queue_(queue), hostTime_(std::move(hostTime)) {}

void Receiver::receive(std::span<const std::uint8_t> bytes, TimePoint now) {
    if (bytes.empty()) return;
    // lastInput_ moves even while silent or draining, so continued traffic keeps a drain going
    // until the line has been quiet for kPayloadGap.
    lastInput_ = now;
    now_ = now;
    // A hung device takes nothing in; a device dropping a badly framed
    // command ignores the rest of that transmission.
    if (silent_ || draining_) return;
    input_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    process(false, false);
}

void Receiver::process(bool idle, bool stale) {
    while (!input_.empty()) {
        std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(input_.data()), input_.size());
        Step step = interpret(in, idle);
        // Checked after every step: a fault that just hung or unplugged the device throws away
        // everything still buffered.
        if (silent_ || unplugRequested_) {  // a step fault hit the device just now
            input_.clear();
            return;
        }
        switch (step.kind) {
            case Step::NeedMore:
                // stale means the line has been quiet for kStaleGap, so an incomplete command is
                // given up.
                if (stale) input_.clear();
                return;
            case Step::Done:
                input_.erase(0, step.used);
                break;
            case Step::Skip:
                // Skip drops a single byte and tries again from the next one.
                input_.erase(0, 1);
                break;
            case Step::Reject:
                input_.clear();
                // Reject drops this input, and receive() ignores anything more until tick() sees a
                // quiet gap.
                draining_ = true;
                return;
        }
    }
}

namespace {

// Names a command by its letters. If any byte is not printable ASCII, the whole name becomes hex,
// e.g. bytes 0x01 0x41 give "0x0141".
std::string commandName(std::string_view letters) {
    std::string name;
    for (char c : letters) {
        if (c < 0x20 || c > 0x7E) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            name = "0x";
            for (unsigned char b : letters) name += {kHex[b >> 4], kHex[b & 15]};
            return name;
        }
        name += c;
    }
    return name;
}

}  // namespace

Step Receiver::interpret(std::span<const std::uint8_t> in, bool idle) {
    // Taken before the command runs: a restart clears the input.
    const char first = static_cast<char>(in[0]);
    const bool packet = state_.updateMode;
    const std::size_t sent = output_.size();
    // The command the fault waits for may be this one: keep what it could
    // change, so that a command that must not be carried out can be undone.
    std::optional<SimState> before;
    // The copy is needed only when the countdown is on its last step and the fault undoes the
    // command.
    if (faultIn_ == 1 && (stepFault_ == StepFault::Unplug || stepFault_ == StepFault::Silent)) before = state_;

    Step step = packet ? interpretPacket(in, idle, *this) : interpretCommand(in, idle, *this);
    if (step.kind != Step::Done) return step;
    ++commandsDone_;
    // Packet mode names the step by its first byte; command mode uses the letters last passed to
    // countCommand().
    history_.push_back(commandName(packet ? std::string_view(&first, 1) : lastCounted_));
    // With a name set, only commands of that name count down. Example: faultIn_ 2 with name "X"
    // fires on the second X after it was set, whatever runs in between.
    if (faultIn_ == 0 || (!faultName_.empty() && faultName_ != history_.back())) return step;
    if (--faultIn_ > 0) return step;

    switch (stepFault_) {
        case StepFault::None: break;
        case StepFault::Unplug:
        case StepFault::Silent:
            // The state from before the command comes back and is marked to be saved, and its
            // reply bytes are cut off, as if the command had never arrived.
            state_ = std::move(*before);
            dirty_ = true;
            output_.resize(sent);
            if (stepFault_ == StepFault::Unplug)
                unplugRequested_ = true;
            else
                setSilent(true);
            break;
        case StepFault::DropReply: output_.resize(sent); break;
        case StepFault::Corrupt:
            if (output_.size() > sent)
                output_[sent] = static_cast<char>(static_cast<std::uint8_t>(output_[sent]) ^ 0x5A);
            break;
    }
    // Each step fault fires once.
    stepFault_ = StepFault::None;
    return step;
}

void Receiver::tick(TimePoint now) {
    now_ = now;
    auto quiet = now - lastInput_;
    if (draining_ && quiet >= kPayloadGap) draining_ = false;
    // First let self-delimiting payloads end; an incomplete fixed-size
    // command only goes once the line has been quiet for longer.
    if (!input_.empty() && quiet >= kPayloadGap) process(true, quiet >= kStaleGap);
    // Runs on every tick, so a capture from a further source is picked up whenever the device is
    // armed.
    takeCaptureIfArmed();
    sendReports(now);
}

std::optional<TimePoint> Receiver::nextDeadline(TimePoint now) const {
    std::optional<TimePoint> next;
    auto consider = [&](TimePoint t) {
        if (!next || t < *next) next = t;
    };
    if (draining_) consider(lastInput_ + kPayloadGap);
    // A silent device holds back the rest of a split report, so that rest sets no deadline.
    if (!reportRest_.empty() && !silent_) consider(reportRestAt_);
    if (!input_.empty()) {
        TimePoint payloadEnd = lastInput_ + kPayloadGap;
        // Once the payload gap has passed, the next moment that matters is the stale gap.
        consider(payloadEnd > now ? payloadEnd : lastInput_ + kStaleGap);
    }
    bool reporting = !silent_ && !state_.updateMode;
    bool codeWaiting = reporting && keyCapture_ && queue_.pendingKeyCodes() > 0 && !keyCodeHeldBack();
    bool pinsWaiting = reporting && inputReporting_ && !pins_.empty();
    // A report deadline is set only when something is waiting. With just a further source
    // attached, that source is polled at least one spacing from now.
    if (codeWaiting || pinsWaiting)
        consider(nextReport_);
    else if (reporting && keyCapture_ && extra_)
        consider(std::max(nextReport_, now + kReportSpacing));
    // A plugged-in source may have a key press ready later; look again then.
    if (armed_ && !capture_ && extra_) consider(now + kReportSpacing);
    return next;
}

std::string Receiver::takeOutput() {
    std::string out;
    out.swap(output_);
    return out;
}

// Reads and clears the flag, so each change is reported once.
bool Receiver::takeDirty() {
    bool d = dirty_;
    dirty_ = false;
    return d;
}

// Unlike restart() alone, this also drops unsent output and resets the step fault through
// faultAtCommand(0, StepFault::None).
void Receiver::powerCycle() {
    output_.clear();
    faultAtCommand(0, StepFault::None);
    restart();
}

// Clears what lives only while powered: pending input, arming and capture, report modes, reply
// faults and a half-sent report. The saved state is untouched.
void Receiver::restart() {
    input_.clear();
    draining_ = false;
    armed_ = false;
    capture_.reset();
    keyCapture_ = false;
    inputReporting_ = false;
    dropOkIn_ = 0;
    corrupt_ = false;
    split_.reset();
    reportRest_.clear();
}

void Receiver::queueCapture(Capture c) {
    queue_.pushCapture(std::move(c));
    // An armed device with no capture yet takes it at once.
    takeCaptureIfArmed();
}

void Receiver::send(std::string_view bytes) {
    // A hung device sends nothing. The empty check leaves the corrupt flag set for a reply that
    // has bytes.
    if (silent_ || bytes.empty()) return;
    std::size_t start = output_.size();
    output_.append(bytes);
    if (corrupt_) {
        output_[start] = static_cast<char>(static_cast<std::uint8_t>(output_[start]) ^ 0x5A);
        corrupt_ = false;
    }
}

void Receiver::sendOk() {
    // dropOkIn_ counts down OKs. With 2, the first OK goes out, the second is dropped, and later
    // ones go out again.
    if (dropOkIn_ > 0 && --dropOkIn_ == 0) return;
    send("OK");
}

void Receiver::sendAck() {
    // Once drops one acknowledgement and then clears itself; Always drops every one.
    if (ackFault_ == AckFault::Once) {
        ackFault_ = AckFault::Off;
        return;
    }
    if (ackFault_ == AckFault::Always) return;
    sendByte('f');
}

void Receiver::answerProbe() {
    // A foreign device answers 0x00; in update mode the reply is 1 then the edition byte;
    // otherwise it is 2.
    if (foreign_ == ForeignMode::Probe) {
        sendByte(0x00);
        return;
    }
    if (state_.updateMode) {
        sendByte(1);
        sendByte(state_.identity.edition);
    } else {
        sendByte(2);
    }
}

void Receiver::answerSecondProbe() {
    if (foreign_ == ForeignMode::NoOk)
        send("NO");
    else
        sendOk();
}

void Receiver::answerIdentify() {
    bool foreign = foreign_ == ForeignMode::Probe || foreign_ == ForeignMode::NotIdentified;
    sendByte(foreign ? 0x00 : 2);
}

void Receiver::enterUpdateMode() {
    if (state_.updateMode) return;
    restart();
    state_.updateMode = true;
    dirty_ = true;
}

void Receiver::leaveUpdateMode() {
    if (!state_.updateMode) return;
    restart();
    state_.updateMode = false;
    std::uint8_t version = state_.programByte(kFirmwareVersionAddress);
    // An erased (0xFF) or zero version byte leaves the known firmware version as it was.
    if (version != 0xFF && version != 0) state_.identity.firmware = version;
    dirty_ = true;
}

void Receiver::arm(bool secondPacket) {
    armed_ = true;
    if (extra_) extra_->setSecondPacket(secondPacket);
    // A new arm forgets the previous capture, so the next key press is measured.
    capture_.reset();
    takeCaptureIfArmed();
}

void Receiver::sendCapture() {
    if (!capture_) return;
    send(std::string_view(reinterpret_cast<const char*>(capture_->data()), capture_->size()));
}

void Receiver::setKeyCapture(bool on) {
    if (on && !keyCapture_) {
        nextReport_ = now_;
        reportedSinceStart_ = false;
    }
    keyCapture_ = on;
}

void Receiver::setInputReporting(bool on) {
    if (on && !inputReporting_) nextReport_ = now_;
    inputReporting_ = on;
}

void Receiver::takeCaptureIfArmed() {
    // Only one capture is held at a time and none is taken in update mode; queued presses wait
    // until then.
    if (!armed_ || capture_ || state_.updateMode) return;
    auto c = nextCapture();
    if (!c) return;
    // Truncation keeps the first lengths of the press.
    if (c->size() > kMaxCaptureLengths) c->resize(kMaxCaptureLengths);
    capture_ = std::move(c);
}

void Receiver::sendReports(TimePoint now) {
    // A report once begun is finished whatever the program asked since.
    if (!reportRest_.empty() && now >= reportRestAt_ && !silent_) {
        send(reportRest_);
        reportRest_.clear();
    }
    // A hung device keeps its key presses for when it answers again.
    if (now < nextReport_ || state_.updateMode || silent_) return;
    // Key codes come before input-pin bytes, and one report of either kind goes out per
    // kReportSpacing.
    if (keyCapture_ && !keyCodeHeldBack()) {
        if (auto code = nextKeyCode()) {
            reportedSinceStart_ = true;
            std::string_view bytes(reinterpret_cast<const char*>(code->data()), code->size());
            if (split_) {
                // Clamped to 1..5, so each half of the six-byte code holds at least one byte.
                // Without restComes the rest is never sent.
                auto first = static_cast<std::size_t>(std::clamp(split_->firstBytes, 1, 5));
                send(bytes.substr(0, first));
                if (split_->restComes) {
                    reportRest_ = std::string(bytes.substr(first));
                    reportRestAt_ = now + kSplitReportGap;
                }
                split_.reset();
            } else {
                send(bytes);
            }
            nextReport_ = now + kReportSpacing;
            return;
        }
    }
    if (inputReporting_ && !pins_.empty()) {
        sendByte(pins_.front());
        pins_.pop_front();
        nextReport_ = now + kReportSpacing;
    }
}

std::optional<Capture> Receiver::nextCapture() {
    // Queued presses come first; the further source is asked only when the queue is empty.
    if (auto c = queue_.nextCapture()) return c;
    if (extra_) return extra_->nextCapture();
    return std::nullopt;
}

std::optional<KeyCode> Receiver::nextKeyCode() {
    if (auto k = queue_.nextKeyCode()) return k;
    if (extra_) return extra_->nextKeyCode();
    return std::nullopt;
}

void Receiver::countCommand(std::string_view letters) {
    lastCounted_ = letters;
    // Entries match by the address and length of the letters, not their text. Equal names from
    // different storage therefore count separately until commandCounts() merges them.
    for (auto& [name, count] : commandCounts_)
        if (name.data() == letters.data() && name.size() == letters.size()) {
            ++count;
            return;
        }
    commandCounts_.emplace_back(letters, 1);
}

std::map<std::string, unsigned> Receiver::commandCounts() const {
    std::map<std::string, unsigned> out;
    // += merges entries whose letters render to the same name.
    for (const auto& [letters, count] : commandCounts_) out[commandName(letters)] += count;
    return out;
}

}  // namespace rivo::sim
