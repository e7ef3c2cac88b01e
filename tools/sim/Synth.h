#pragma once
// Infrared frame synthesizer: turns a key press of a known remote-control
// protocol into the lengths the receiver would report, in ticks of 42.3 µs.
#include <cstdint>
#include "Expected.h"
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace rivo::sim {

// Duration of one receiver tick in microseconds.
constexpr double kTickMicros = 42.3;
// The receiver keeps at most this many lengths of one capture.
constexpr std::size_t kCaptureStored = 128;
// The most lengths the receiver announces for one capture.
constexpr int kCaptureAnnouncedMax = 254;
// The longest length one tick byte can hold; a longer space ends the capture.
constexpr int kTickMax = 255;

// One key press as a remote sends it.
struct KeyPress {
    std::string protocol;
    std::uint32_t address = 0;
    std::uint32_t command = 0;
    bool toggle = false;
    // Repeat transmissions sent while the key is held, beyond what a short
    // press sends anyway.
    int held = 0;
};

// Alternating mark/space durations in microseconds, mark first.
using Micros = std::vector<double>;

// What the receiver hands over for one capture.
struct CapturedFrame {
    std::vector<std::uint8_t> ticks;  // the stored lengths, at most kCaptureStored
    int announced = 0;                // lengths measured, at most kCaptureAnnouncedMax
};

// How a length's jitter is drawn. Real receivers mostly miss by a tick and
// rarely by more, which the stepped shape models: the sum of `jitter` steps
// of -1, 0 or +1. The uniform shape puts every offset up to the bound at the
// same odds.
enum class JitterShape { Stepped, Uniform };

struct CaptureOptions {
    int jitter = 0;       // each in-frame length moves by at most ±jitter ticks
    JitterShape shape = JitterShape::Stepped;
    int skipPackets = 0;  // packets (ended by a space > 255 ticks) ignored first
    // A receiver's demodulator switches on late and off late: every mark
    // lasts this many ticks longer and every space as much shorter.
    int markStretch = 0;
};

// One entry of the protocol table: how wide the fields are that a caller
// may set, and whether the remote flips a toggle bit per press.
struct ProtocolInfo {
    std::string_view name;
    int addressBits;
    int commandBits;
    bool toggles;
    std::string_view layout;  // what the address and command fields mean
};

// Every protocol the synthesizer knows, in table order.
const std::vector<ProtocolInfo>& synthProtocolTable();
std::vector<std::string> synthProtocols();
const ProtocolInfo* findSynthProtocol(std::string_view name);

// The whole transmission of a key press in microseconds (frames, gaps and
// the repeats of a short press), ending in silence.
Expected<Micros> synthSignal(const KeyPress& press);

// Microseconds to ticks, rounded to the nearest tick.
int microsToTicks(double micros);

// The receiver's view of a transmission: ticks, optional jitter, the end at
// the first space above 255 ticks, pulses clamped to 255 ticks, the
// 128-length store.
CapturedFrame receiverCapture(const Micros& signal, const CaptureOptions& options, std::mt19937& rng);

// Synthesizes frames with a seeded random source for the jitter.
class FrameSynthesizer {
public:
    explicit FrameSynthesizer(std::uint32_t seed = 1, CaptureOptions options = {})
        : rng_(seed), options_(options) {}

    Expected<CapturedFrame> capture(const KeyPress& press);
    Expected<CapturedFrame> capture(const KeyPress& press, const CaptureOptions& options);

    const CaptureOptions& options() const { return options_; }
    void setOptions(const CaptureOptions& options) { options_ = options; }

private:
    std::mt19937 rng_;
    CaptureOptions options_;
};

}  // namespace rivo::sim
