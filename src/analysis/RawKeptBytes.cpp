#include "analysis/RawKeptBytes.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace rivo::analysis {

namespace {

constexpr std::size_t kLearnedFrames = 5;

// Pairs of learned frames that differ in the byte.
int pairsDifferingAt(const AnalysisState& s, std::size_t byte) {
    int pairs = 0;
    for (std::size_t i = 0; i < kLearnedFrames; ++i)
        for (std::size_t j = i + 1; j < kLearnedFrames; ++j) pairs += s.RawFrames[i][byte] != s.RawFrames[j][byte];
    return pairs;
}

// Learned frames the six bytes from `first` tell apart.
int codesIn(const AnalysisState& s, int first) {
    std::set<std::array<std::uint8_t, kRawKeptBytes>> codes;
    for (std::size_t f = 0; f < kLearnedFrames; ++f) {
        std::array<std::uint8_t, kRawKeptBytes> code{};
        for (std::size_t b = 0; b < code.size(); ++b) code[b] = s.RawFrames[f][static_cast<std::size_t>(first) + b];
        codes.insert(code);
    }
    return static_cast<int>(codes.size());
}

}  // namespace

// The keys of a long frame (an air conditioner's state, a frame cut off by
// the capture) differ in a few fields anywhere in it, while most of the
// image is the same in every key; the first byte in which the learned frames
// differ says little about where the rest of the keys differ, and one press
// read with other length groups differs everywhere. Counting, for each
// window, the learned keys it tells apart and how often the frames differ
// inside it finds the field the keys change.
int rawIgnoredBytes(const AnalysisState& s, int byteCount) {
    const int last = std::min(byteCount, static_cast<int>(s.RawFrames[0].size())) - kRawKeptBytes;
    if (last <= 0) return 0;
    std::tuple<int, int, int> best{0, 0, 0};
    int chosen = 0;
    for (int first = 0; first <= last; ++first) {
        int spread = 0, lowest = -1, highest = -1;
        for (int b = first; b < first + kRawKeptBytes; ++b) {
            const int pairs = pairsDifferingAt(s, static_cast<std::size_t>(b));
            spread += pairs;
            if (pairs == 0) continue;
            if (lowest < 0) lowest = b;
            highest = b;
        }
        // The other keys change the same fields, in bits beside those the
        // learned keys changed: a margin on both sides keeps them.
        const int margin = lowest < 0 ? 0 : std::min(lowest - first, first + kRawKeptBytes - 1 - highest);
        const std::tuple<int, int, int> score{codesIn(s, first), spread, margin};
        if (score > best) {
            best = score;
            chosen = first;
        }
    }
    return chosen;
}

}  // namespace rivo::analysis
