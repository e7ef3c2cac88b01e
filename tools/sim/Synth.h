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
    // Some receivers round spaces down where marks round to the nearest
    // tick: every space this many ticks shorter still.
    int spaceTrim = 0;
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

// --- Exact frames, for tests and scripted captures --------------------------

// n ticks in microseconds; a length given so is captured as exactly n ticks.
constexpr double ticksToMicros(int n) { return n * kTickMicros; }

// The first frame of a key press as the receiver stores it: no jitter, and
// none of the repeats behind it. Throws std::invalid_argument for a protocol
// the synthesizer does not know.
std::vector<std::uint8_t> exactFrame(const KeyPress& press, const CaptureOptions& options = {});

// The receiver's view of a signal without jitter.
std::vector<std::uint8_t> exactCapture(const Micros& signal, const CaptureOptions& options = {});

// Frames of a given bit pattern, each a single frame followed by silence.
// A header mark of 0 leaves the header out.
struct PulseTiming {
    double headerMark = 0, headerSpace = 0;
    double zeroMark = 0, zeroSpace = 0;
    double oneMark = 0, oneSpace = 0;
    // After this many bits (0: none) a stop mark and a separator space
    // split the frame, as in Samsung's 36-bit layout.
    int separatorAfter = 0;
    double separatorSpace = 0;
};
// Each bit a mark/space pair, then a stop mark of the zero's mark.
Micros pulseDistanceSignal(const PulseTiming& timing, std::uint64_t value, int bits, bool lsbFirst = true);
// Each bit a mark/space pair and no stop mark: the last space is the gap
// (the pulse-width layout).
Micros pulseWidthSignal(const PulseTiming& timing, std::uint64_t value, int bits, bool lsbFirst = true);
// Bi-phase bits of `half` µs halves, MSB first; silence before the first
// mark is invisible, so a leading bit that starts with a space loses it.
Micros biphaseSignal(std::uint64_t value, int bits, double half, bool oneIsMarkFirst);
// An RC6 frame of any mode: leader, start bit, mode, double-width trailer,
// `bits` payload bits MSB first.
Micros rc6Signal(int mode, bool trailer, std::uint64_t payload, int bits);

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
