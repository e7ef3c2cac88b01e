#include "analysis/CaptureRepair.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/Capture.h"

namespace rivo::analysis {
namespace {

// The lengths at positions first, first + 2, ... below `end` lie within a
// receiver's jitter of one another.
bool oneLength(const CaptureTables& cap, int first, int end) {
    constexpr int kJitter = 4;
    int lo = 255, hi = 0;
    for (int i = first; i < end; i += 2) {
        lo = std::min<int>(lo, lengthAt(cap, i));
        hi = std::max<int>(hi, lengthAt(cap, i));
    }
    return hi - lo <= kJitter;
}

// A space of the frame, other than the two around the spike at `spike`,
// within a receiver's error of `length` (2 ticks, or a tenth of a long one).
bool frameHasSpace(const CaptureTables& cap, int spike, int length) {
    for (int i = 1; i < storedLength(cap); i += 2) {
        if (i == spike - 1 || i == spike + 1) continue;
        if (std::abs(lengthAt(cap, i) - length) <= std::max(2, length / 10)) return true;
    }
    return false;
}

// No mark is a third as long as the longest: most frames, told in one pass.
bool noSpikeCandidate(const CaptureTables& cap) {
    int shortest = 255, longest = 0;
    for (int i = 2; i < storedLength(cap); i += 2) {
        shortest = std::min<int>(shortest, lengthAt(cap, i));
        longest = std::max<int>(longest, lengthAt(cap, i));
    }
    return 3 * shortest > longest;
}

}  // namespace

int mergeNoiseSpikes(CaptureTables& cap) {
    // A frame has a header and at least a few symbols around a spike.
    constexpr int kMinLengths = 8;
    // Spikes inside the pause between two frames are left alone: the
    // frames' boundary is found from what follows the pause (a glitch
    // before each repetition is one sign of it).
    constexpr int kPause = 150;
    if (cap.IR_BufferLength > kStoredLengths || noSpikeCandidate(cap)) return 0;
    // The median mark after the first pair: what most marks of the frame
    // last, however many spikes it caught (spikes are few).
    const int typical = medianLength(cap, 2, storedLength(cap));
    int merged = 0;
    for (int i = 2; i + 1 < storedLength(cap) && storedLength(cap) >= kMinLengths; i += 2) {
        const int spike = lengthAt(cap, i);
        if (spike == 0 || 3 * spike > typical) continue;
        const int space = lengthAt(cap, i - 1) + spike + lengthAt(cap, i + 1);
        if (space >= kPause || !frameHasSpace(cap, i, space)) continue;
        cap.IR_Buffer[static_cast<std::size_t>(i - 1)] = static_cast<std::uint8_t>(space);
        removeStoredLengths(cap, i, 2);
        ++merged;
        i -= 2;
    }
    return merged;
}

int skipDatalessLeadIn(CaptureTables& cap, int tolerance) {
    // A train of fewer marks is no train; a frame after it has a header and
    // two symbols at least.
    constexpr int kMinMarks = 4;
    constexpr int kMinFrame = 6;
    const int n = storedLength(cap);
    const int train = firstFrameLength(cap, tolerance);
    if (train >= n || train < 2 * kMinMarks - 1 || n - train - 1 < kMinFrame) return 0;
    if (!oneLength(cap, 0, train) || !oneLength(cap, 1, train - 1)) return 0;
    // A capture that did not hold all its lengths still says so after the
    // train is gone.
    const int announced = cap.IR_BufferLength;
    removeStoredLengths(cap, 0, train + 1);
    cap.IR_BufferLength = announced - (train + 1);
    return train + 1;
}

bool dropClosingMark(CaptureTables& cap) {
    // Marks of the frame besides the closing one.
    constexpr int kMinMarks = 8;
    const int n = storedLength(cap);
    if (n % 2 == 0 || n < 2 * kMinMarks + 1 || cap.HeaderPulseLengths.empty()) return false;
    const auto withMembers = [](const ADecode& t) {
        return std::count_if(t.begin(), t.end(), [](const TDecode& e) { return !e.Buffer.empty(); });
    };
    if (withMembers(cap.PulseLengths) != 2 || withMembers(cap.SpaceLengths) < 2) return false;
    // Bi-phase frames have spaces of one and two half bits; pulse-distance
    // codes keep their spaces further apart.
    const int shortSpace = getSortedBitLength(cap.SpaceLengths, 0);
    const int longSpace = getSortedBitLength(cap.SpaceLengths, static_cast<int>(cap.SpaceLengths.size()) - 1);
    if (2 * longSpace < 5 * shortSpace) return false;
    const std::uint8_t closing = lengthAt(cap, n - 1);
    for (auto it = cap.PulseLengths.begin(); it != cap.PulseLengths.end(); ++it) {
        if (it->Buffer.size() != 1 || it->Buffer.front() != closing) continue;
        cap.PulseLengths.erase(it);
        return true;
    }
    return false;
}

bool closeBiphaseGap(CaptureTables& cap) {
    // Enough bits around the gap to tell a bi-phase frame; a gap of two bit
    // times at least (shorter long spaces are a damaged frame's).
    constexpr int kMinLengths = 12;
    constexpr int kMinGapHalves = 5;
    const int n = storedLength(cap);
    if (n < kMinLengths || cap.IR_BufferLength > kStoredLengths) return false;
    int half = 255;
    for (int i = 0; i < n; ++i) half = std::min<int>(half, lengthAt(cap, i));
    if (half < 4) return false;
    const int jitter = std::max(2, half / 5);
    const auto halves = [&](int length) {
        const int k = (length + half / 2) / half;
        return std::abs(length - k * half) <= jitter * std::max(1, k / 2) ? k : 0;
    };
    int gap = -1;
    // Several lengths of both kinds: a bi-phase frame.
    constexpr int kSeveral = 3;
    int ones = 0, twos = 0;
    for (int i = 0; i < n; ++i) {
        ones += halves(lengthAt(cap, i)) == 1;
        twos += halves(lengthAt(cap, i)) == 2;
    }
    if (ones < kSeveral || twos < kSeveral) return false;
    for (int i = 0; i < n; ++i) {
        const int k = halves(lengthAt(cap, i));
        if (k == 1 || k == 2) continue;
        if (i % 2 == 0 || gap >= 0 || k < kMinGapHalves) return false;
        gap = i;
    }
    // Inside the frame, with bits on both sides: a long space after the
    // first mark is a header's.
    constexpr int kBitsAround = 5;
    if (gap < kBitsAround || gap >= n - kBitsAround) return false;
    int k = halves(lengthAt(cap, gap));
    while (k > 2) k -= 2;
    cap.IR_Buffer[static_cast<std::size_t>(gap)] = static_cast<std::uint8_t>(k * half);
    return true;
}

}  // namespace rivo::analysis
