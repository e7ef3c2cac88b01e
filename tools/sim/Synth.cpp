/*
 * Turns a key press into a microsecond signal and then into what the receiver reports. synthSignal
 * looks up the protocol by name in synthTable and runs that entry's encoder on a fresh
 * SignalBuilder. receiverCapture converts the lengths to ticks and models several receiver
 * effects: skipped packets, demodulator stretch, space trimming, jitter, the 255-tick clamp, the
 * 128-length store and the 254-length announcement cap. FrameSynthesizer keeps one seeded mt19937
 * across calls, so its jitter depends on both the seed and the order of captures. The exact and
 * single-frame helpers feed the same capture path with jitter forced to zero.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "SignalBuilder.h"
#include "SynthTable.h"

namespace rivo::sim {

const std::vector<ProtocolInfo>& synthProtocolTable() {
    // Built once, on the first call, from synthTable; later calls return the same vector, so
    // references into it stay valid.
    static const std::vector<ProtocolInfo> infos = [] {
        std::vector<ProtocolInfo> v;
        for (const auto& e : synthTable()) v.push_back(e.info);
        return v;
    }();
    return infos;
}

std::vector<std::string> synthProtocols() {
    std::vector<std::string> names;
    for (const auto& e : synthTable()) names.emplace_back(e.info.name);
    return names;
}

// Linear search in table order, so the first entry with a duplicate name wins. The pointer refers
// into the static table, not into a copy.
const ProtocolInfo* findSynthProtocol(std::string_view name) {
    for (const auto& e : synthTable())
        if (e.info.name == name) return &e.info;
    return nullptr;
}

// Unknown names fall through the loop to the error, which quotes the name asked for.
Expected<Micros> synthSignal(const KeyPress& press) {
    for (const auto& e : synthTable()) {
        if (e.info.name != press.protocol) continue;
        SignalBuilder b;
        e.encode(press, b);
        return b.finish();
    }
    return Unexpected("unknown protocol: " + press.protocol);
}

// lround rounds halves away from zero. For example, 560 µs / 42.3 = 13.24 gives 13 ticks, and 9000
// µs gives 212.77, which becomes 213.
int microsToTicks(double micros) { return static_cast<int>(std::lround(micros / kTickMicros)); }

namespace {
// Stepped sums `jitter` draws of -1, 0 or +1. With jitter 2 the offsets -2 to +2 come up with odds
// 1, 2, 3, 2 and 1 in 9, so a miss by one tick is likelier than a miss by two.
int jitterOffset(const CaptureOptions& options, std::mt19937& rng) {
    if (options.shape == JitterShape::Uniform)
        return std::uniform_int_distribution<int>(-options.jitter, options.jitter)(rng);
    std::uniform_int_distribution<int> step(-1, 1);
    int offset = 0;
    for (int i = 0; i < options.jitter; ++i) offset += step(rng);
    return offset;
}

}  // namespace

CapturedFrame receiverCapture(const Micros& signal, const CaptureOptions& options, std::mt19937& rng) {
    std::vector<int> ticks;
    ticks.reserve(signal.size());
    // A length under half a tick still counts as one tick and never as zero.
    for (double us : signal) ticks.push_back(std::max(1, microsToTicks(us)));

    // A space too long for a tick byte ends a packet; skipped packets are the
    // ones the receiver was told to ignore.
    std::size_t begin = 0;
    // Even indices are marks and odd ones spaces. Each over-long space counts as one skipped
    // packet, and begin moves past it. With skipPackets 1 and a signal of mark, 331-tick space,
    // mark…, begin ends at 2, the next packet's first mark.
    for (int skipped = 0; skipped < options.skipPackets && begin < ticks.size(); ++begin)
        if (begin % 2 == 1 && ticks[begin] > kTickMax) ++skipped;
    // Keeps begin on a mark so the parity test below classes marks and spaces correctly.
    if (begin % 2 == 1) ++begin;  // a capture starts with a pulse

    CapturedFrame c;
    for (std::size_t i = begin; i < ticks.size(); ++i) {
        bool isSpace = (i - begin) % 2 == 1;
        int t = ticks[i];
        // The ending space itself is not stored.
        if (isSpace && t > kTickMax) break;
        // Only lengths within a byte are shifted; over-long marks are left for the saturation
        // below. For example, a stretch of 2 turns a 13-tick mark into 15 and a 13-tick space into
        // 11, never below 1.
        if (options.markStretch != 0 && t <= kTickMax)
            t = std::clamp(isSpace ? t - options.markStretch : t + options.markStretch, 1, kTickMax);
        if (isSpace && options.spaceTrim != 0 && t <= kTickMax) t = std::clamp(t - options.spaceTrim, 1, kTickMax);
        if (options.jitter > 0 && t <= kTickMax) t = std::clamp(t + jitterOffset(options, rng), 1, kTickMax);
        // Over-long marks saturate at 255 instead of ending the capture.
        t = std::min(t, kTickMax);
        if (c.ticks.size() < kCaptureStored) c.ticks.push_back(static_cast<std::uint8_t>(t));
        // A frame of 300 in-packet lengths stores 128 ticks and announces 254.
        if (++c.announced == kCaptureAnnouncedMax) break;  // the receiver stops counting here
    }
    return c;
}

std::vector<std::uint8_t> exactCapture(const Micros& signal, const CaptureOptions& options) {
    CaptureOptions exact = options;
    exact.jitter = 0;
    // Never drawn from: with jitter 0 the jitter step is skipped.
    std::mt19937 unused;
    return receiverCapture(signal, exact, unused).ticks;
}

std::vector<std::uint8_t> exactFrame(const KeyPress& press, const CaptureOptions& options) {
    KeyPress single = press;
    // Dropping held repeats still leaves a short press's extra frames, which matters for Sony and
    // Pioneer. The capture nonetheless ends at the first space above 255 ticks, about 10.8 ms.
    single.held = 0;
    auto signal = synthSignal(single);
    // Turns the unknown-protocol error into the exception the header promises.
    if (!signal) throw std::invalid_argument(signal.error());
    return exactCapture(*signal, options);
}

namespace {
Micros pulseCodedSignal(const PulseTiming& t, std::uint64_t value, int bits, bool lsbFirst, bool stopMark) {
    SignalBuilder b;
    b.mark(t.headerMark);
    // Without a header the space is 0 too.
    b.space(t.headerMark > 0 ? t.headerSpace : 0);
    const SignalBuilder::Pair zero{t.zeroMark, t.zeroSpace}, one{t.oneMark, t.oneSpace};
    // Splits only when the split point lies strictly inside the frame; otherwise the bits are sent
    // in one run.
    if (t.separatorAfter > 0 && t.separatorAfter < bits) {
        // The bits sent first are the low ones when LSB first, the high ones otherwise.
        const int first = t.separatorAfter, rest = bits - first;
        // Example: 36 bits split after 16 gives rest 20 and mask 0xFFFFF. MSB first sends value >>
        // 20, then the low 20 bits. LSB first sends the low 16, then value >> 16.
        const std::uint64_t restMask = (std::uint64_t{1} << rest) - 1;
        b.pulseCoded(lsbFirst ? value : value >> rest, first, lsbFirst, zero, one);
        b.mark(t.zeroMark);
        b.space(t.separatorSpace);
        b.pulseCoded(lsbFirst ? value >> first : value & restMask, rest, lsbFirst, zero, one);
    } else {
        b.pulseCoded(value, bits, lsbFirst, zero, one);
    }
    // The pulse-width layout ends without it, so its last space acts as the gap.
    if (stopMark) b.mark(t.zeroMark);
    return b.finish();
}
}  // namespace

Micros pulseDistanceSignal(const PulseTiming& timing, std::uint64_t value, int bits, bool lsbFirst) {
    return pulseCodedSignal(timing, value, bits, lsbFirst, true);
}

Micros pulseWidthSignal(const PulseTiming& timing, std::uint64_t value, int bits, bool lsbFirst) {
    return pulseCodedSignal(timing, value, bits, lsbFirst, false);
}

Micros biphaseSignal(std::uint64_t value, int bits, double half, bool oneIsMarkFirst) {
    SignalBuilder b;
    b.biphase(value, bits, half, oneIsMarkFirst);
    return b.finish();
}

Micros rc6Signal(int mode, bool trailer, std::uint64_t payload, int bits) {
    SignalBuilder b;
    rc6Frame(b, mode, trailer, payload, bits);
    return b.finish();
}

// Each jittered length advances rng_, so identical presses can capture differently.
Expected<CapturedFrame> FrameSynthesizer::capture(const KeyPress& press) {
    return capture(press, options_);
}

Expected<CapturedFrame> FrameSynthesizer::capture(const KeyPress& press, const CaptureOptions& options) {
    auto signal = synthSignal(press);
    if (!signal) return Unexpected(signal.error());
    return receiverCapture(*signal, options, rng_);
}

}  // namespace rivo::sim
