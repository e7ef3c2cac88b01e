#pragma once
// Hand-built captures of known infrared protocols (ticks of 42.3 µs) for the
// analysis tests, and a helper that loads a capture into a session.
#include <cstdint>
#include <vector>

#include "analysis/AnalysisState.h"
#include "analysis/Capture.h"

namespace rivo::testing {

using Ticks = std::vector<int>;

// Loads ticks as the device would deliver them (first 128 stored, the count
// as announced) and builds the length tables.
inline void loadCapture(analysis::AnalysisState& s, const Ticks& ticks, int announced = -1) {
    s.IR_Buffer = {};
    for (std::size_t i = 0; i < ticks.size() && i < s.IR_Buffer.size(); ++i)
        s.IR_Buffer[i] = static_cast<std::uint8_t>(ticks[i]);
    s.IR_BufferLength = announced >= 0 ? announced : static_cast<int>(ticks.size());
    analysis::decodeIR_Buffer(s);
}

// Value bits, least significant first (as NEC, Sony and most PDM remotes send).
inline std::vector<int> lsbFirst(std::uint64_t value, int count) {
    std::vector<int> bits;
    for (int i = 0; i < count; ++i) bits.push_back(static_cast<int>((value >> i) & 1));
    return bits;
}

inline std::vector<int> msbFirst(std::uint64_t value, int count) {
    std::vector<int> bits;
    for (int i = count - 1; i >= 0; --i) bits.push_back(static_cast<int>((value >> i) & 1));
    return bits;
}

// Pulse-distance frame: header, one pulse + space per bit, stop pulse.
inline Ticks pdmFrame(int headerPulse, int headerSpace, int pulse, int space0, int space1,
                      const std::vector<int>& bits) {
    Ticks t;
    if (headerPulse) t = {headerPulse, headerSpace};
    for (int b : bits) {
        t.push_back(pulse);
        t.push_back(b ? space1 : space0);
    }
    t.push_back(pulse);
    return t;
}

// NEC: 9 ms / 4.5 ms header, 560 µs pulse, 560 / 1690 µs spaces, 32 bits LSB first.
inline Ticks necFrame(std::uint8_t address, std::uint8_t command) {
    const std::uint32_t v = address | (address ^ 0xFFu) << 8 | command << 16 | (command ^ 0xFFu) << 24;
    return pdmFrame(213, 106, 13, 13, 40, lsbFirst(v, 32));
}

// Sony SIRC-12: 2.4 ms header, 0 = 600 µs pulse, 1 = 1200 µs pulse, 600 µs
// spaces, 7 command + 5 device bits LSB first; the last space is the gap.
inline Ticks sirc12Frame(std::uint8_t command, std::uint8_t device) {
    Ticks t{57, 14};
    for (int b : lsbFirst(command | device << 7, 12)) {
        t.push_back(b ? 28 : 14);
        t.push_back(14);
    }
    t.pop_back();
    return t;
}

// Turns a sequence of half-bit levels (true = carrier) into lengths; leading
// silence is invisible to the receiver, trailing silence is the gap.
inline Ticks halvesToTicks(const std::vector<bool>& halves, const int pulseLen[4], const int spaceLen[4]) {
    Ticks t;
    std::size_t i = 0;
    while (i < halves.size() && !halves[i]) ++i;
    while (i < halves.size()) {
        const bool level = halves[i];
        int run = 0;
        while (i < halves.size() && halves[i] == level) {
            ++run;
            ++i;
        }
        if (!level && i == halves.size()) break;
        t.push_back(level ? pulseLen[run] : spaceLen[run]);
    }
    return t;
}

// RC5: 14 bits MSB first, 1 = space then pulse; halves of 889 µs (21 t).
inline Ticks rc5Frame(int field, int toggle, int address, int command) {
    std::vector<bool> halves;
    for (int b : msbFirst(1u << 13 | (field & 1) << 12 | (toggle & 1) << 11 | (address & 31) << 6 |
                              (command & 63),
                          14)) {
        halves.push_back(!b);
        halves.push_back(b);
    }
    const int pulse[4] = {0, 21, 41, 62}, space[4] = {0, 20, 40, 60};
    return halvesToTicks(halves, pulse, space);
}

// RC6: leader 6T/2T, start 1, three mode bits, double-width trailer, data
// MSB first; 1 = pulse then space; T = 444 µs, received as pulses 10/21/31
// and spaces 9/20/30 (pulses stretched, spaces shortened).
inline Ticks rc6Frame(int mode, int trailer, std::uint64_t data, int dataBits) {
    std::vector<bool> halves(6, true);
    halves.insert(halves.end(), 2, false);
    auto bit = [&](int b, int width) {
        halves.insert(halves.end(), static_cast<std::size_t>(width), b != 0);
        halves.insert(halves.end(), static_cast<std::size_t>(width), b == 0);
    };
    bit(1, 1);
    for (int b : msbFirst(static_cast<std::uint64_t>(mode), 3)) bit(b, 1);
    bit(trailer, 2);
    for (int b : msbFirst(data, dataBits)) bit(b, 1);
    // Runs: 1..4 halves plus the 6-half leader.
    const int pulse[4] = {0, 10, 21, 31}, space[4] = {0, 9, 20, 30};
    Ticks t;
    std::size_t i = 0;
    while (i < halves.size()) {
        const bool level = halves[i];
        int run = 0;
        while (i < halves.size() && halves[i] == level) {
            ++run;
            ++i;
        }
        if (!level && i == halves.size()) break;
        t.push_back(run >= 6 ? 63 : level ? pulse[std::min(run, 3)] : space[std::min(run, 3)]);
    }
    return t;
}

}  // namespace rivo::testing
