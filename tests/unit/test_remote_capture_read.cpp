// Reading a capture's lengths after "AR": every byte that arrives is a
// length, 0xFF (a pulse the receiver clamped to 255 ticks) among them; a
// device that stops sending part-way loses the capture after a few
// time-outs in a row, never hangs the read.
#include <gtest/gtest.h>

#include <deque>

#include "remote/CaptureLink.h"
#include "remote/QueuedCaptureLink.h"

namespace {

using namespace rivo;
using Bytes = std::vector<std::uint8_t>;

// A receiver whose reply comes in pieces: each entry is what one read
// call finds, an empty piece a read that times out.
class PiecewiseLink : public remote::CaptureLink {
public:
    explicit PiecewiseLink(std::deque<Bytes> pieces) : pieces_(std::move(pieces)) {}
    void send(const std::string&) override {}
    std::uint8_t readByte() override { return device::kNoByte; }
    int readBytes(std::uint8_t* out, int n) override {
        ++reads;
        if (pieces_.empty()) return 0;
        Bytes& p = pieces_.front();
        int got = 0;
        while (got < n && !p.empty()) {
            out[got++] = p.front();
            p.erase(p.begin());
        }
        if (p.empty()) pieces_.pop_front();
        return got;
    }
    int reads = 0;

private:
    std::deque<Bytes> pieces_;
};

TEST(CaptureRead, LengthsOf255ArriveAsLengths) {
    // A long header mark clamped to 255, a 255 in the middle, one at the end.
    const Bytes ticks{255, 100, 12, 12, 12, 36, 255, 40, 12, 255};
    remote::QueuedCaptureLink link;
    link.add(Bytes(ticks));
    link.send("AA");
    ASSERT_EQ(remote::requestCapture(link), static_cast<int>(ticks.size()));
    const auto read = remote::readCaptureLengths(link, static_cast<int>(ticks.size()));
    EXPECT_TRUE(read.whole());
    EXPECT_EQ(read.ticks, ticks);
}

struct PieceCase {
    const char* name;
    std::deque<Bytes> pieces;
    int announced;
    Bytes expected;
    bool whole;
};

class CaptureReadPieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(CaptureReadPieces, KeepsWhatArrivedAndGivesUpOnSilence) {
    const auto& c = GetParam();
    PiecewiseLink link(c.pieces);
    const auto read = remote::readCaptureLengths(link, c.announced);
    EXPECT_EQ(read.whole(), c.whole);
    EXPECT_EQ(read.ticks, c.expected);
    EXPECT_EQ(read.announced, c.announced);
    // A silent device costs a bounded number of reads, however many lengths
    // were announced.
    EXPECT_LE(link.reads, static_cast<int>(c.pieces.size()) + remote::kMaxCaptureReadTimeouts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureReadPieces,
    ::testing::Values(
        PieceCase{"GapsThenSilence", {{255, 20}, {}, {255}, {}, {}, {10, 255}}, 6, {255, 20, 255, 10, 255}, false},
        PieceCase{"GapsShorterThanTheLimit", {{255, 20}, {}, {255}, {}, {}, {10, 255, 30}}, 6, {255, 20, 255, 10, 255, 30}, true},
        PieceCase{"BreaksOffAfterAFewLengths", {{100, 50, 255}}, 67, {100, 50, 255}, false},
        PieceCase{"SilentFromTheStart", {}, 40, {}, false},
        PieceCase{"AllOfThemLong", {{255, 255, 255, 255}}, 4, {255, 255, 255, 255}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
