#include "analysis/ModulationChecks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>

#include "analysis/Capture.h"

namespace rivo::analysis {
namespace {

LengthSet setOf(std::initializer_list<int> members) {
    LengthSet set;
    for (int m : members) set.set(static_cast<std::size_t>(m));
    return set;
}

int clusterCount(const ADecode& table) { return static_cast<int>(table.size()); }

bool everyClusterIn(const AnalysisState& s, const ADecode& table, const LengthSet& set) {
    for (const auto& entry : table)
        if (!compareBitArray(s, entry.Laenge, set)) return false;
    return true;
}

// Cluster k matches the nominal length shifted by `offset` (a receiver's
// stretch: + for pulses, - for spaces).
bool clusterNear(const AnalysisState& s, const ADecode& table, int k, int nominal, int offset) {
    // One tick more where a stretch was taken off: it is estimated from
    // jittered means and is itself off by up to a tick.
    return compareBitLength(getSortedBitLength(table, k) - offset, nominal, s.Tolerance + (offset != 0 ? 1 : 0));
}

bool twoClusters(const AnalysisState& s, const ADecode& table, int shortLen, int longLen, int offset = 0) {
    return clusterCount(table) == 2 && clusterNear(s, table, 0, shortLen, offset) &&
           clusterNear(s, table, 1, longLen, offset);
}

// RC6 has two or three length classes: one, two and (after the trailer
// bit) three half-bit times.
bool rc6Clusters(const AnalysisState& s, const ADecode& table, int one, int two, int three, int offset) {
    int n = clusterCount(table);
    if (n != 2 && n != 3) return false;
    if (!clusterNear(s, table, 0, one, offset) || !clusterNear(s, table, 1, two, offset)) return false;
    return n == 2 || clusterNear(s, table, 2, three, offset);
}

bool headerNear(const AnalysisState& s, int pulse, int space, int stretch = 0) {
    if (s.HeaderPulseLengths.empty() || s.HeaderSpaceLengths.empty()) return false;
    return compareBitLength(s, s.HeaderPulseLengths[0].Laenge - stretch, pulse) &&
           compareBitLength(s, s.HeaderSpaceLengths[0].Laenge + stretch, space);
}

// A bi-phase frame's short pulse and short space last about the same time
// as sent (`sentDifference` apart); what a receiver adds to the pulses it
// takes from the spaces, so half their difference is its stretch.
int biphaseStretch(const AnalysisState& s, int sentDifference) {
    int diff = getSortedBitLength(s.PulseLengths, 0) - getSortedBitLength(s.SpaceLengths, 0) - sentDifference;
    int pairs = 1;
    // With long halves too, both pairs tell it: their mean is less jittered.
    if (clusterCount(s.PulseLengths) >= 2 && clusterCount(s.SpaceLengths) >= 2) {
        diff += getSortedBitLength(s.PulseLengths, 1) - getSortedBitLength(s.SpaceLengths, 1) - sentDifference;
        pairs = 2;
    }
    return std::clamp((diff + pairs) / (2 * pairs), 0, kMaxStretch);
}

}  // namespace

bool compareBitArray(const AnalysisState& s, int length, const LengthSet& set) {
    for (int m = 0; m < 256; ++m) {
        if (!set.test(static_cast<std::size_t>(m))) continue;
        if (compareBitLength(s, length, m)) return true;
        if (m > 50) return false;
    }
    return false;
}

bool checkITV(const AnalysisState& s) {
    static const LengthSet pulses = setOf({10, 17});
    static const LengthSet spaces = setOf({4, 12, 19, 27, 35, 42});
    if (s.HeaderPulseLengths.size() != 1 || s.HeaderSpaceLengths.size() != 1) return false;
    if (!headerNear(s, 25, 19)) return false;
    return everyClusterIn(s, s.PulseLengths, pulses) && everyClusterIn(s, s.SpaceLengths, spaces);
}

bool checkRC6(const AnalysisState& s) {
    const int stretch = biphaseStretch(s, 1);
    if (!headerNear(s, 63, 20, stretch)) return false;
    return rc6Clusters(s, s.PulseLengths, 10, 21, 31, stretch) &&
           rc6Clusters(s, s.SpaceLengths, 9, 20, 30, -stretch);
}

bool checkRC5(const AnalysisState& s) {
    const int stretch = biphaseStretch(s, 1);
    return twoClusters(s, s.PulseLengths, 21, 41, stretch) && twoClusters(s, s.SpaceLengths, 20, 40, -stretch) &&
           getBiphaseBitcount(s, kBiphaseRC5) == 14;
}

bool checkSonavis(const AnalysisState& s) {
    if (!twoClusters(s, s.PulseLengths, 5, 10) || !twoClusters(s, s.SpaceLengths, 5, 10)) return false;
    int bits = getBiphaseBitcount(s, kBiphaseSonavis);
    return bits == 10 || bits == 19 || bits == 27;
}

bool checkBiPhase(const AnalysisState& s) {
    if (clusterCount(s.PulseLengths) != 2 || clusterCount(s.SpaceLengths) != 2) return false;
    int p0 = getSortedBitLength(s.PulseLengths, 0), p1 = getSortedBitLength(s.PulseLengths, 1);
    int s0 = getSortedBitLength(s.SpaceLengths, 0), s1 = getSortedBitLength(s.SpaceLengths, 1);
    // Pulse and space halves are compared as sent: less and plus the stretch.
    const int twice = 2 * biphaseStretch(s, 0);
    if (std::abs(p0 - s0 - twice) >= 5 || std::abs(p1 - s1 - twice) >= 5) return false;
    // Rounded half sums: (a + b) / 2 + 0.5, truncated.
    int shortHalf = (p0 + s0 + 1) / 2;
    int longHalf = (p1 + s1 + 1) / 2;
    // A tick more where a stretch was taken off: both halves carry jitter.
    if (std::abs(2 * shortHalf - longHalf) >= (twice > 0 ? 4 : 3)) return false;
    return readsAsManchester(s);
}

bool readsAsManchester(const AnalysisState& s) {
    const int p0 = getSortedBitLength(s.PulseLengths, 0), s0 = getSortedBitLength(s.SpaceLengths, 0);
    const int p1 = getSortedBitLength(s.PulseLengths, 1), s1 = getSortedBitLength(s.SpaceLengths, 1);
    // Half-bit levels of the data, one or two per length (the nearer of the
    // short and the long one, so that jitter does not decide): 1 carrier, 0 none.
    std::array<std::uint8_t, 2 * kStoredLengths> halves{};
    int n = 0;
    for (int pos = s.HeaderPulseLengths.empty() ? 0 : 2, end = storedLength(s); pos < end; ++pos) {
        const int len = lengthAt(s, pos);
        const bool pulse = pos % 2 == 0;
        const int shortLen = pulse ? p0 : s0, longLen = pulse ? p1 : s1;
        const int count = std::abs(len - shortLen) <= std::abs(len - longLen) ? 1 : 2;
        for (int k = 0; k < count; ++k) halves[static_cast<std::size_t>(n++)] = pulse ? 1 : 0;
    }
    // Every bit has its level change in the middle: read from one of the two
    // possible starts, no bit may hold the same level twice.
    for (int first = 0; first < 2; ++first) {
        bool changes = true;
        for (int i = first; i + 1 < n && changes; i += 2) changes = halves[static_cast<std::size_t>(i)] != halves[static_cast<std::size_t>(i) + 1];
        if (changes) return true;
    }
    return false;
}

bool checkIMON(const AnalysisState& s) {
    int firstPair = (lengthAt(s, 0) + lengthAt(s, 1)) & 0xFF;
    int frame = countFrameLength(s);
    return compareBitLength(s, firstPair, 57) && frame > 530 && frame < 560;
}

bool checkConstantPeriod(const AnalysisState& s) {
    if (clusterCount(s.PulseLengths) != 2 || clusterCount(s.SpaceLengths) != 2) return false;
    return constantBitPeriod(s, s.HeaderPulseLengths.empty() ? 0 : 2) > 0;
}

bool checkSerial(AnalysisState& s) {
    int frame = countFrameLength(s);
    int shortestSpace = getSortedBitLength(s.SpaceLengths, 0);
    int unit = shortestSpace + getSortedBitLength(s.PulseLengths, 0);
    if (s.SerialFrameLength > 0) {
        // Frames of one bit-serial protocol last the same time: one bit
        // more or less changes that by a bit time. The jitter of every
        // length adds up over a frame of 60 lengths to more than the six
        // ticks a short frame keeps to, so half a bit time is allowed.
        const int allowed = std::max(6, unit / 2);
        if (frame < s.SerialFrameLength - allowed || frame > s.SerialFrameLength + allowed) return false;
        s.SerialFrameLength = (frame + s.SerialFrameLength) / 2;
    } else {
        s.SerialFrameLength = frame;
    }
    // Without a bit time no space can be a whole number of them.
    if (unit <= 0) return false;
    bool result = true;
    for (int k = 1; k < clusterCount(s.SpaceLengths); ++k) {
        int v = getSortedBitLength(s.SpaceLengths, k);
        bool passed = false;
        while (!passed && v > unit) {
            v -= unit;
            passed = compareBitLength(s, v, shortestSpace);
        }
        if (!passed) result = false;
    }
    return result;
}

bool checkRC6_Mode7(const AnalysisState& s, const TProtocol& p) {
    return p.Modulation == BIPHASE && p.Bits == 37 && std::abs(p.Header.Pulse - 66) <= 4 &&
           p.Header.Space == 0 && compareBitLength(s, p.One.Pulse, 15);
}

}  // namespace rivo::analysis
