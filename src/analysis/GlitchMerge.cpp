#include "analysis/GlitchMerge.h"

#include <algorithm>
#include <array>

#include "analysis/Capture.h"

namespace rivo::analysis {
namespace {

constexpr int kMaxGlitch = 3;
// A glitch lasts at most a third of the frame's typical length of its kind.
constexpr int kGlitchRatio = 3;

bool isGlitch(int length, int median) { return length > 0 && length <= kMaxGlitch && kGlitchRatio * length <= median; }

// A length at the receiver's ceiling of 255 ticks: the receiver clamped a
// long mark, and the same remote's first mark may have measured one tick
// (the frame's header, not a flash).
bool holdsCeiling(const CaptureTables& cap, int n) {
    return std::find(cap.IR_Buffer.begin(), cap.IR_Buffer.begin() + n, 255) != cap.IR_Buffer.begin() + n;
}

}  // namespace

GlitchMerge mergeGlitches(CaptureTables& cap) {
    GlitchMerge result;
    int n = storedLength(cap);
    if (n < 3 || *std::min_element(cap.IR_Buffer.begin(), cap.IR_Buffer.begin() + n) > kMaxGlitch) return result;
    const std::array<int, 2> median = {medianLength(cap, 0, n), medianLength(cap, 1, n)};
    if (isGlitch(cap.IR_Buffer[0], median[0]) && !holdsCeiling(cap, n)) {
        removeStoredLengths(cap, 0, 2);
        n -= 2;
        result.leading = 2;
    }
    // A glitch needs a length on both sides (the last stored one may be cut),
    // each as long as the glitch is short: a run of equally short lengths is
    // a fast code, not a torn one.
    const auto at = [&](int i) { return static_cast<int>(cap.IR_Buffer[static_cast<std::size_t>(i)]); };
    for (int i = 1; i + 1 < n;) {
        const int glitch = at(i);
        if (!isGlitch(glitch, median[static_cast<std::size_t>(i % 2)]) || at(i - 1) < kGlitchRatio * glitch ||
            at(i + 1) < kGlitchRatio * glitch) {
            ++i;
            continue;
        }
        const int joined = at(i - 1) + glitch + at(i + 1);
        cap.IR_Buffer[static_cast<std::size_t>(i - 1)] = static_cast<std::uint8_t>(std::min(joined, 255));
        removeStoredLengths(cap, i, 2);
        n -= 2;
        result.joined.push_back(i - 1);
    }
    return result;
}

}  // namespace rivo::analysis
