#pragma once
// Loading captures, logs and coding templates for the analysis tests; the
// frames themselves come from the synthesizer (Synth.h).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"
#include "analysis/Capture.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "Synth.h"

namespace rivo::test {

using Ticks = std::vector<std::uint8_t>;

// A synthesized Sony 12-bit frame (57/14 header, pulses 14 and 28, spaces
// 14). `header` edits the header pulse afterwards: the stream tests need
// remotes whose header is off the standard.
inline Ticks sirc12(int command, int device, std::uint8_t header = 57) {
    Ticks t = sim::exactFrame({"SIRC", static_cast<std::uint32_t>(device), static_cast<std::uint32_t>(command)});
    t[0] = header;
    return t;
}

// Records the log lines of the analysis.
class RecordingLog : public analysis::AnalysisLog {
public:
    void line(const std::string& text) override { lines.push_back(text); }
    bool has(const std::string& text) const {
        for (const auto& l : lines)
            if (l == text) return true;
        return false;
    }
    bool hasPrefix(const std::string& prefix) const {
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::vector<std::string> lines;
};

// The capture as the device delivered it, with its length tables built.
inline void loadCapture(analysis::AnalysisState& s, const Ticks& ticks) {
    analysis::storeCapture(s, ticks);
    analysis::decodeIR_Buffer(s);
}

// Lengths as the device would deliver them (the first 128 stored, the count
// as announced), with the length tables built. Takes ints so that a test can
// hand over lengths a tick byte cannot hold or a count beyond the store.
inline void loadLengths(analysis::AnalysisState& s, const std::vector<int>& ticks, int announced = -1) {
    s.IR_Buffer = {};
    for (std::size_t i = 0; i < ticks.size() && i < s.IR_Buffer.size(); ++i)
        s.IR_Buffer[i] = static_cast<std::uint8_t>(ticks[i]);
    s.IR_BufferLength = announced >= 0 ? announced : static_cast<int>(ticks.size());
    analysis::decodeIR_Buffer(s);
}

// A synthesized frame as ints, for a test that edits its lengths.
inline std::vector<int> lengths(const std::vector<std::uint8_t>& ticks) { return {ticks.begin(), ticks.end()}; }

inline Ticks bytes(const std::vector<int>& lengths) { return {lengths.begin(), lengths.end()}; }

// A synthesized pulse-distance frame whose lengths are given in ticks: header
// (none when 0), `bits` bits LSB first with a separator after `separatorAfter`
// of them (none when 0), stop pulse.
inline std::vector<int> pulseDistanceTicks(int headerPulse, int headerSpace, int pulse, int space0, int space1,
                                           std::uint64_t value, int bits, int separatorAfter = 0,
                                           int separatorSpace = 0) {
    using sim::ticksToMicros;
    const sim::PulseTiming t{ticksToMicros(headerPulse), ticksToMicros(headerSpace), ticksToMicros(pulse),
                             ticksToMicros(space0),      ticksToMicros(pulse),       ticksToMicros(space1),
                             separatorAfter,             ticksToMicros(separatorSpace)};
    return lengths(sim::exactCapture(sim::pulseDistanceSignal(t, value, bits)));
}

// A synthesized bi-phase frame without header, `bits` bits MSB first in
// halves of `half` ticks, every space `spaceTrim` ticks shorter. A first bit
// that starts with a space loses that half: the receiver never sees it.
inline Ticks biphaseTicks(std::uint64_t value, int bits, int half, bool oneIsMarkFirst, int spaceTrim = 0) {
    sim::CaptureOptions receiver;
    receiver.spaceTrim = spaceTrim;
    return sim::exactCapture(sim::biphaseSignal(value, bits, sim::ticksToMicros(half), oneIsMarkFirst), receiver);
}

// A synthesized RC6 frame of any mode as a receiver reports it that rounds
// spaces a tick short: leader 63/20, pulses of 10/21/31 ticks, spaces 9/20/30.
inline std::vector<int> rc6Ticks(int mode, bool trailer, std::uint64_t data, int dataBits) {
    sim::CaptureOptions receiver;
    receiver.spaceTrim = 1;
    return lengths(sim::exactCapture(sim::rc6Signal(mode, trailer, data, dataBits), receiver));
}

// A template that checks only what is given; Mode 255 like a definition
// without a "Mode" line.
inline analysis::TCoding coding(std::uint8_t nummer, std::string name, analysis::TProtocol p) {
    return analysis::TCoding{nummer, std::move(name), p};
}

inline analysis::TProtocol tmpl(std::uint8_t modulation) {
    analysis::TProtocol p;
    p.Modulation = modulation;
    p.Mode = 255;
    return p;
}

// Codings numbered by position: 0 .. count-1 unnamed and empty (never match).
inline std::vector<analysis::TCoding> emptyCodings(int count) {
    std::vector<analysis::TCoding> c;
    for (int i = 0; i < count; ++i) {
        analysis::TProtocol p;
        p.Mode = 255;
        c.push_back({static_cast<std::uint8_t>(i), "Reserviert " + std::to_string(i), p});
    }
    return c;
}

}  // namespace rivo::test
