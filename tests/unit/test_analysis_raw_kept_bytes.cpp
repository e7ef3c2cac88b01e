// Which six bytes of a RAW image a profile learned in RAW mode reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisState.h"
#include "analysis/RawKeptBytes.h"

using namespace rivo::analysis;

namespace {

// Five learned images of `bytes` bytes, all 0x41 (a frame's constant
// part); then, per learned frame, the bytes set to a value of their own.
using Changes = std::vector<std::pair<int, std::vector<int>>>;

AnalysisState learned(int bytes, const Changes& changes) {
    AnalysisState s;
    for (std::size_t f = 0; f < 5; ++f)
        for (int b = 0; b < bytes; ++b) s.RawFrames[f][static_cast<std::size_t>(b)] = 0x41;
    for (const auto& [frame, at] : changes)
        for (int b : at)
            s.RawFrames[static_cast<std::size_t>(frame)][static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(0x10 + frame);
    return s;
}

struct KeptCase {
    std::string name;
    int bytes;
    Changes changes;
    int lowest;   // the ignored bytes chosen lie within lowest..highest
    int highest;
};

}  // namespace

TEST(RawKeptBytes, TheSixBytesKeptHoldWhereTheLearnedKeysDiffer) {
    const KeptCase cases[] = {
        // Keys that differ only in the image's last bytes (a long frame's
        // first bits): the last six bytes are kept, not the shared first ones.
        {"differences among the last bytes", 24, {{1, {20}}, {2, {21}}, {3, {20, 21}}, {4, {21}}}, 18, 18},
        // One press read with other length groups differs everywhere; the
        // other four differ in a field in the middle, which is kept (the
        // first differing byte, 0, holds nothing that tells the keys apart).
        {"one press differing everywhere",
         32,
         {{1, {10}}, {2, {11}}, {3, {10, 11}}, {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}}},
         6, 10},
        // A field of two bytes keeps a margin of two on both sides, where
        // the field's other bits and its neighbour fields lie.
        {"margin around a field", 32, {{1, {22}}, {2, {23}}, {3, {22, 23}}, {4, {22}}}, 20, 20},
        // The window that tells most keys apart wins over one where two
        // keys differ in many bytes.
        {"most keys apart first", 32, {{1, {3}}, {2, {3}}, {3, {3}}, {4, {20, 21, 22, 23, 24, 25}}}, 0, 3},
        // An image of six bytes or fewer is reported whole.
        {"short image", 6, {{1, {5}}}, 0, 0},
    };
    for (const auto& c : cases) {
        const AnalysisState s = learned(c.bytes, c.changes);
        const int ignored = rawIgnoredBytes(s, c.bytes);
        EXPECT_GE(ignored, c.lowest) << c.name;
        EXPECT_LE(ignored, c.highest) << c.name;
        EXPECT_LE(ignored + kRawKeptBytes, std::max(c.bytes, kRawKeptBytes)) << c.name;
    }
}
