#pragma once
// Key-code capture: the receiver, once told to, reports the code of every
// key it recognises as six raw bytes. A dialog (or the terminal) starts it,
// polls every 200 ms and stops it again on every way out, so the device is
// never left reporting codes. One machine serves all its users; what differs
// between them is configuration.
//
// A report may arrive split across two polls; the bytes are collected until
// all six are there. A report that stays incomplete for kReportWindow is
// dropped with whatever is pending, and capture goes on.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "actions/DeviceLink.h"
#include "actions/KeyCode.h"
#include "util/Clock.h"

namespace rivo::actions {

using Millis = std::chrono::milliseconds;

// Values as the dialogs keep them: 0 idle, 1 capturing, 2 the second use
// (input-pin reception in the output editor, evaluating in LIRC learning).
enum class CaptureState : std::uint8_t { Idle = 0, Capturing = 1, Second = 2 };

struct CaptureConfig {
    // After a code has arrived: Idle (the editors) or Second, holding until
    // resume() after the caller has evaluated it (LIRC learning).
    CaptureState afterCode = CaptureState::Idle;
    // Whether closing returns the state to Idle. The power editor keeps the
    // state (it opens again still capturing, and its first click ends that).
    bool resetOnClose = true;
    // Whether input-pin reception ("SPA"/"SPD") may be started.
    bool pinReception = false;
    // Discard pending input before "LQJV" when capture is cancelled (LIRC
    // learning's deactivateReceiving does, the editors' cancel does not).
    bool flushOnCancel = false;

    static CaptureConfig outputEditor();  // afterCode Idle, pin reception
    static CaptureConfig onOffEditor();   // afterCode Idle, state kept on close
    static CaptureConfig lircLearning();  // afterCode Second, flush on cancel
    static CaptureConfig terminal();      // afterCode Idle, flush on cancel
};

class KeyCodeCapture {
public:
    static constexpr Millis kPollInterval{200};
    static constexpr Millis kReportWindow{500};

    enum class Event {
        None,     // nothing complete arrived
        Code,     // `code` holds a complete six-byte report
        Pin,      // `pin` holds the input pin (0..7) or -1 for a zero byte
        Dropped,  // an incomplete report timed out and was discarded
    };
    struct TickResult {
        Event event = Event::None;
        T6ByteArray code{};
        int pin = -1;
        // When the next tick is wanted; empty when polling has ended.
        std::optional<Millis> next;
    };

    KeyCodeCapture(DeviceLink link, CaptureConfig config);
    // Any way out stops the device reporting.
    ~KeyCodeCapture();
    KeyCodeCapture(const KeyCodeCapture&) = delete;
    KeyCodeCapture& operator=(const KeyCodeCapture&) = delete;

    // The link may change between openings (reconnect).
    void setLink(DeviceLink link);

    // Idle -> Capturing: discards pending input, sends the start command of
    // the firmware ("C", "G", "GQJV"). False (nothing sent) in any other state.
    bool start();
    // Capturing -> Idle: "LQJV". False in any other state.
    bool cancel();
    // Idle -> Second with pin reception: discards input, sends "SPA".
    bool startPinReception();
    // Second (pin reception) -> Idle: discards input, sends "SPD".
    bool cancelPinReception();
    // LIRC learning after evaluating a code: discards input, Idle, start().
    bool resume();
    // Closing the dialog or ending the command: "LQJV", and "SPD" as well
    // while a pin reception runs. The state goes to Idle unless the
    // configuration keeps it.
    void close();

    // One poll: reads what has arrived. `now` is any monotonic time.
    TickResult tick(Millis now);
    TickResult tick();  // with the steady clock

    CaptureState state() const { return state_; }
    // True while the machine wants ticks.
    bool polling() const { return polling_; }
    // True while the device may be sending codes or pin bytes on our behalf.
    bool deviceReporting() const { return reporting_ != Reporting::None; }

    // The start command for a firmware version.
    static std::string startCommand(int firmwareVersion);
    static std::string stopCommand();

private:
    enum class Reporting { None, Codes, Pins };
    void send(const std::string& command);
    void flush();

    std::optional<DeviceLink> link_;
    CaptureConfig config_;
    CaptureState state_ = CaptureState::Idle;
    Reporting reporting_ = Reporting::None;
    bool polling_ = false;
    std::uint8_t pending_[6]{};
    int pendingCount_ = 0;
    Millis pendingSince_{0};
};

// The terminal's capture: starts, polls until a complete code, the timeout
// (zero: none) or `interrupted` turning true, and stops capture on every way
// out. Returns the code or std::nullopt.
enum class CaptureEnd { Code, Timeout, Interrupted, Disconnected };
struct CaptureOutcome {
    CaptureEnd end = CaptureEnd::Timeout;
    T6ByteArray code{};
    int dropped = 0;  // incomplete reports discarded on the way
};
CaptureOutcome captureOneCode(DeviceLink link, Millis timeout, const std::atomic<bool>* interrupted,
                              util::Waiter& waiter = util::sleepWaiter());

}  // namespace rivo::actions
