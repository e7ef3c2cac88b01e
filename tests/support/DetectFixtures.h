#pragma once
// Synthetic infrared captures and a session state for the analysis tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"
#include "analysis/Capture.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"

namespace rivo::test {

using Ticks = std::vector<std::uint8_t>;

// Sony-style pulse-width frame: header 57/14, 12 bits LSB first (7 command,
// 5 device), pulse 28 for a 1 and 14 for a 0, spaces 14, no trailing space.
inline Ticks sirc12(int command, int device, std::uint8_t header = 57) {
    Ticks t{header, 14};
    for (int i = 0; i < 12; ++i) {
        int bit = i < 7 ? (command >> i) & 1 : (device >> (i - 7)) & 1;
        t.push_back(bit ? 28 : 14);
        t.push_back(14);
    }
    t.pop_back();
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
