#pragma once
// Where the stand-in's infrared input comes from. The receiver asks for the
// next key press when it is armed for a raw capture, and for the next key code
// while key-code capture is on. Replays from files and the control socket fill
// a queue; a frame synthesizer can plug in as a further source.
#include <array>
#include <cstdint>
#include <deque>
#include "Expected.h"
#include <optional>
#include <string>
#include <vector>

namespace rivo::sim {

// One key press as the receiver measures it: lengths in ticks of 42.3 us,
// pulse first, then alternately space and pulse.
using Capture = std::vector<std::uint8_t>;
// One decoded key code, byte 0 first.
using KeyCode = std::array<std::uint8_t, 6>;

class KeyPressSource {
public:
    virtual ~KeyPressSource() = default;
    virtual std::optional<Capture> nextCapture() = 0;
    virtual std::optional<KeyCode> nextKeyCode() { return std::nullopt; }
    // "AB" arms for an NRC17 remote: the first packet of a press is ignored.
    // Sources that make whole presses deliver the second packet then.
    virtual void setSecondPacket(bool) {}
};

// Key presses queued in order: from --captures/--codes files and the control
// socket's "capture", "keycode" and "press" commands.
class ReplayQueue : public KeyPressSource {
public:
    std::optional<Capture> nextCapture() override;
    std::optional<KeyCode> nextKeyCode() override;

    void pushCapture(Capture c) { captures_.push_back(std::move(c)); }
    // A code `whenListening` is a key pressed once the program listens: it
    // waits for a start of key-code capture that no report has followed yet.
    void pushKeyCode(const KeyCode& k, bool whenListening = false) { codes_.push_back({k, whenListening}); }
    bool nextKeyCodeWaitsForListening() const { return !codes_.empty() && codes_.front().whenListening; }
    std::size_t pendingCaptures() const { return captures_.size(); }
    std::size_t pendingKeyCodes() const { return codes_.size(); }

private:
    struct QueuedCode {
        KeyCode code;
        bool whenListening;
    };
    std::deque<Capture> captures_;
    std::deque<QueuedCode> codes_;
};

// "12,34 56" -> ticks; commas and blanks separate, every value 0..255.
Expected<Capture> parseCapture(const std::string& text);
// 12 hexadecimal digits, byte 0 first.
Expected<KeyCode> parseKeyCode(const std::string& text);

// One capture per line ('#' starts a comment; blank lines are skipped). A line
// that is a JSON object takes its "ticks" array, so recorded key presses can
// be replayed as they are.
Expected<std::vector<Capture>> loadCaptureFile(const std::string& path);
// One code per line, 12 hexadecimal digits; '#' comments.
Expected<std::vector<KeyCode>> loadKeyCodeFile(const std::string& path);

}  // namespace rivo::sim
