#include <gtest/gtest.h>

#include "remote/ProfileName.h"
#include "remote/SaveSequence.h"

using namespace rivo::remote;
using rivo::analysis::TProtocol;
using namespace std::chrono_literals;

namespace {
class RecordingWaiter : public rivo::util::Waiter {
public:
    void waitMs(unsigned ms) override { waits.push_back(ms); }
    std::vector<unsigned> waits;
};
}  // namespace

// Without a port every write is dropped and every read yields the no-byte
// value, so the steps and their timing can be followed on their own.
TEST(SaveSequence, FullSequenceStepsAndProgress) {
    rivo::device::COMPort port;
    TProtocol p;
    SaveSequence seq({port, rivo::device::kInvalidHandle, 33}, p);
    EXPECT_FALSE(seq.running());
    ASSERT_EQ(seq.start("Küche"), std::nullopt);
    EXPECT_EQ(seq.step(), SaveSequence::Step::StoreProtocol);
    EXPECT_EQ(seq.progress(), 0);

    auto t1 = seq.tick();
    EXPECT_EQ(t1.progress, 33);
    EXPECT_EQ(t1.next, 500ms);
    EXPECT_EQ(seq.step(), SaveSequence::Step::StoreName);
    auto t2 = seq.tick();
    EXPECT_EQ(t2.progress, 66);
    EXPECT_EQ(t2.next, 500ms);
    auto t3 = seq.tick();
    EXPECT_EQ(t3.progress, 100);
    EXPECT_EQ(t3.next, std::nullopt);
    EXPECT_FALSE(seq.running());
    // The read-back of a silent device: sixteen "ÿ" and a block of 0xFF.
    EXPECT_EQ(characterCount(seq.readBackName()), 16u);
    EXPECT_EQ(seq.readBackProtocol().Coding, 0xFF);
    EXPECT_EQ(p.Coding, 0);
    // Said as a device that does not answer, not as one that refused.
    EXPECT_EQ(seq.check(true), rivo::device::WriteCheck::NoAnswer);
    EXPECT_EQ(seq.tick().next, std::nullopt);
}

TEST(SaveSequence, ProtocolOnlyStopsAfterTheProtocol) {
    rivo::device::COMPort port;
    TProtocol p;
    p.Coding = 5;
    SaveSequence seq({port, rivo::device::kInvalidHandle, 32}, p, SaveSequence::Kind::ProtocolOnly);
    ASSERT_EQ(seq.start(), std::nullopt);
    EXPECT_EQ(seq.tick().progress, 50);
    auto last = seq.tick();
    EXPECT_EQ(last.progress, 100);
    EXPECT_EQ(last.next, std::nullopt);
    // The block is read back too: a silent device is no success.
    EXPECT_EQ(seq.check(true), rivo::device::WriteCheck::NoAnswer);
    EXPECT_EQ(p.Coding, 5);
}

TEST(SaveSequence, RefusedNameStartsNothing) {
    rivo::device::COMPort port;
    TProtocol p;
    SaveSequence seq({port, rivo::device::kInvalidHandle, 33}, p);
    auto error = seq.start("TV → Bad");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("→"), std::string::npos);
    EXPECT_FALSE(seq.running());
}

TEST(SaveSequence, RunnerWaitsBeforeEveryStep) {
    rivo::device::COMPort port;
    TProtocol p;
    SaveSequence seq({port, rivo::device::kInvalidHandle, 33}, p);
    ASSERT_EQ(seq.start("TV"), std::nullopt);
    RecordingWaiter waiter;
    runSaveSequence(seq, waiter);
    EXPECT_EQ(waiter.waits, (std::vector<unsigned>{500, 500, 500}));
    EXPECT_FALSE(seq.running());
}
