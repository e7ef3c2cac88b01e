/*
 * Runs the key-capture state machine. start, cancel, startPinReception, cancelPinReception, resume
 * and close move it between Idle, Capturing and Second and send the device commands, while tick
 * polls the port, collecting six-byte code reports or reading one pin byte. reporting_ records
 * what the device was told to send, so close and the destructor know which stop commands are due.
 * polling_ tells the driver whether to keep ticking. captureOneCode drives the same machine in a
 * blocking loop for the terminal.
 */
#include "actions/KeyCapture.h"

#include <cstring>

namespace rivo::actions {

namespace {
// The pin-report commands are sent as plain strings, unlike the key-capture commands built by
// guardedCommand.
constexpr const char* kPinReportStart = "SPA";
constexpr const char* kPinReportStop = "SPD";
}  // namespace

// Of the four configurations, only this one allows input-pin reception.
CaptureConfig CaptureConfig::outputEditor() {
    CaptureConfig c;
    c.pinReception = true;
    return c;
}

CaptureConfig CaptureConfig::onOffEditor() {
    CaptureConfig c;
    c.resetOnClose = false;
    return c;
}

// After a code arrives, the state holds at Second until resume() starts capture again.
CaptureConfig CaptureConfig::lircLearning() {
    CaptureConfig c;
    c.afterCode = CaptureState::Second;
    c.flushOnCancel = true;
    return c;
}

CaptureConfig CaptureConfig::terminal() {
    CaptureConfig c;
    c.flushOnCancel = true;
    return c;
}

KeyCodeCapture::KeyCodeCapture(DeviceLink link, CaptureConfig config) : link_(link), config_(config) {}

// Sends nothing when the device is not reporting, so destroying an idle capture leaves the port
// untouched.
KeyCodeCapture::~KeyCodeCapture() {
    if (deviceReporting()) close();
}

// DeviceLink holds a reference and so cannot be assigned; emplace rebuilds it in place.
void KeyCodeCapture::setLink(DeviceLink link) { link_.emplace(link); }

std::string KeyCodeCapture::startCommand(int firmwareVersion) {
    // The firmware version goes in as the command's byte argument, which lets the start command
    // differ by firmware.
    return device::guardedCommand(device::Guarded::StartKeyCapture, static_cast<std::uint8_t>(firmwareVersion));
}

std::string KeyCodeCapture::stopCommand() { return device::guardedCommand(device::Guarded::StopKeyCapture, 0); }

void KeyCodeCapture::send(const std::string& command) { link_->port.WriteComString(link_->handle, command); }

void KeyCodeCapture::flush() { link_->port.FlushComPort(link_->handle); }

bool KeyCodeCapture::start() {
    if (state_ != CaptureState::Idle) return false;
    state_ = CaptureState::Capturing;
    pendingCount_ = 0;
    // Whatever is still waiting (the tail of an unread reply) would be
    // taken for the first bytes of a key code.
    flush();
    send(startCommand(link_->firmwareVersion));
    reporting_ = Reporting::Codes;
    polling_ = true;
    return true;
}

bool KeyCodeCapture::cancel() {
    if (state_ != CaptureState::Capturing) return false;
    state_ = CaptureState::Idle;
    polling_ = false;
    pendingCount_ = 0;
    // The stop command always follows; only the discard depends on the configuration.
    if (config_.flushOnCancel) flush();
    send(stopCommand());
    reporting_ = Reporting::None;
    return true;
}

bool KeyCodeCapture::startPinReception() {
    // Refused unless the configuration allows pin reception.
    if (!config_.pinReception || state_ != CaptureState::Idle) return false;
    state_ = CaptureState::Second;
    flush();
    send(kPinReportStart);
    reporting_ = Reporting::Pins;
    polling_ = true;
    return true;
}

bool KeyCodeCapture::cancelPinReception() {
    if (state_ != CaptureState::Second || reporting_ != Reporting::Pins) return false;
    state_ = CaptureState::Idle;
    flush();
    send(kPinReportStop);
    reporting_ = Reporting::None;
    polling_ = false;
    return true;
}

bool KeyCodeCapture::resume() {
    // Only after a delivered code (Second with nothing reporting), never while a pin reception
    // runs.
    if (state_ != CaptureState::Second || reporting_ != Reporting::None) return false;
    // Idle first, because start() refuses any other state.
    state_ = CaptureState::Idle;
    return start();  // discards pending input first
}

void KeyCodeCapture::close() {
    polling_ = false;
    pendingCount_ = 0;
    // "LQJV" alone leaves a device that is reporting pins doing so.
    if (reporting_ == Reporting::Pins) {
        flush();
        send(kPinReportStop);
    }
    send(stopCommand());
    reporting_ = Reporting::None;
    // With resetOnClose false, a Capturing state survives close, while Second always returns to
    // Idle.
    if (config_.resetOnClose || state_ == CaptureState::Second) state_ = CaptureState::Idle;
}

KeyCodeCapture::TickResult KeyCodeCapture::tick() {
    return tick(std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch()));
}

KeyCodeCapture::TickResult KeyCodeCapture::tick(Millis now) {
    TickResult result;
    if (!polling_) return result;

    if (reporting_ == Reporting::Pins) {
        // Only the first byte counts, and the lowest set bit wins: 0x0C gives pin 2, and 0 gives
        // -1.
        std::string got = link_->port.ReadComBlock(link_->handle, 6);
        if (got.empty()) {
            result.next = kPollInterval;
            return result;
        }
        auto bits = static_cast<std::uint8_t>(got[0]);
        result.event = Event::Pin;
        result.pin = -1;
        for (int pin = 0; pin < 8; ++pin)
            if (bits & (1u << pin)) {
                result.pin = pin;
                break;
            }
        flush();
        send(kPinReportStop);
        reporting_ = Reporting::None;
        state_ = CaptureState::Idle;
        polling_ = false;
        return result;
    }

    // Asks only for the missing bytes, so a read never takes the start of the next report. With 4
    // pending, it asks for 2.
    std::string got = link_->port.ReadComBlock(link_->handle, 6 - pendingCount_);
    if (!got.empty()) {
        // The report window is timed from its first fragment.
        if (pendingCount_ == 0) pendingSince_ = now;
        std::memcpy(pending_ + pendingCount_, got.data(), got.size());
        pendingCount_ += static_cast<int>(got.size());
    }
    if (pendingCount_ == 6) {
        std::memcpy(result.code.data(), pending_, 6);
        pendingCount_ = 0;
        result.event = Event::Code;
        flush();
        send(stopCommand());
        reporting_ = Reporting::None;
        state_ = config_.afterCode;
        polling_ = false;
        return result;
    }
    // With polls every 200 ms, 3 bytes pending since 1000 ms are kept at 1400 ms and dropped at
    // 1600 ms.
    if (pendingCount_ > 0 && now - pendingSince_ >= kReportWindow) {
        // The rest of this report is not coming; whatever trails it would
        // only shift the next report.
        pendingCount_ = 0;
        flush();
        result.event = Event::Dropped;
    }
    result.next = kPollInterval;
    return result;
}

// Checks for an interrupt and a closed port before every tick. A zero timeout waits without limit.
// The Code path returns without close(), because tick has already sent the stop command.
CaptureOutcome captureOneCode(DeviceLink link, Millis timeout, const std::atomic<bool>* interrupted,
                              util::Waiter& waiter) {
    CaptureOutcome outcome;
    KeyCodeCapture capture(link, CaptureConfig::terminal());
    auto steadyNow = [] {
        return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
    };
    const Millis begin = steadyNow();
    capture.start();
    for (;;) {
        if (interrupted && interrupted->load()) {
            outcome.end = CaptureEnd::Interrupted;
            break;
        }
        if (!link.port.isOpen(link.handle)) {
            outcome.end = CaptureEnd::Disconnected;
            break;
        }
        Millis now = steadyNow();
        auto r = capture.tick(now);
        if (r.event == KeyCodeCapture::Event::Code) {
            outcome.end = CaptureEnd::Code;
            outcome.code = r.code;
            return outcome;
        }
        if (r.event == KeyCodeCapture::Event::Dropped) ++outcome.dropped;
        if (timeout.count() > 0 && now - begin >= timeout) {
            outcome.end = CaptureEnd::Timeout;
            break;
        }
        waiter.waitMs(static_cast<unsigned>(KeyCodeCapture::kPollInterval.count()));
    }
    capture.close();
    return outcome;
}

}  // namespace rivo::actions
