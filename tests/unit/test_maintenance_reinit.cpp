// What the firmware update changes in the configuration memory once the
// device is back: the repeat intervals between 2.0 and 2.1, only from a
// block that arrived whole and twice alike, and what the user is told when
// they could not be set.
#include <gtest/gtest.h>

#include "FakeReceiver.h"
#include "ScriptedPrompter.h"
#include "maintenance/FirmwareInstall.h"
#include "maintenance/FirmwareTexts.h"
#include "util/Text.h"

using namespace rivo::maintenance;
using rivo::test::CountingWaiter;
using rivo::test::FakeReceiver;
using rivo::test::ScriptedPrompter;

namespace {

struct Reinit : ::testing::Test {
    FakeReceiver fake;
    CountingWaiter waiter;
    rivo::device::Device device{rivo::util::systemTimeOfDay(), waiter};
    ScriptedPrompter prompter;
    FirmwareTransfer transfer{device, prompter};
    std::vector<std::string> log;

    void SetUp() override {
        for (int i = 0; i < 256; ++i) fake.eeprom[i] = static_cast<std::uint8_t>(i ^ 0xA5);
        fake.start();
        device.Bt_ConnectClick(fake.path(), prompter);
        ASSERT_TRUE(device.DeviceFound);
        transfer.setLog([this](const std::string& l) { log.push_back(l); });
    }
    std::array<std::uint8_t, 256> memory() {
        auto g = fake.lock();
        return fake.eeprom;
    }
};

TEST_F(Reinit, IntervalBytesFollowTheVersionChange) {
    struct Case {
        int oldVersion, newVersion;
        bool written;
        std::uint8_t b34, b35;
    };
    const Case cases[] = {
        {32, 33, true, 48, 24}, {18, 33, true, 48, 24}, {33, 32, true, 36, 0}, {18, 32, false, 0, 0},
        {33, 33, false, 0, 0},  {32, 18, false, 0, 0},  {32, 32, false, 0, 0},
    };
    for (const Case& c : cases) {
        {
            auto g = fake.lock();
            fake.eeprom[34] = 0x11;
            fake.eeprom[35] = 0x22;
        }
        auto before = memory();
        std::size_t mark = fake.received().size();
        EXPECT_EQ(reinitialiseAfterUpdate(transfer, false, c.oldVersion, c.newVersion), "");
        auto after = memory();
        for (int i = 0; i < 256; ++i) {
            if (c.written && i == 34) {
                EXPECT_EQ(after[i], c.b34) << c.oldVersion << "->" << c.newVersion;
            }
            else if (c.written && i == 35) EXPECT_EQ(after[i], c.b35) << c.oldVersion << "->" << c.newVersion;
            else EXPECT_EQ(after[i], before[i]) << c.oldVersion << "->" << c.newVersion << " at " << i;
        }
        std::string sent = fake.received().substr(mark);
        // The block goes back always with the guard token.
        EXPECT_EQ(sent.find(std::string("EC\x01QJV", 6)) != std::string::npos, c.written) << rivo::util::hexBytes(sent);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(prompter.texts().empty());
}

// Nothing is written from a block that did not come whole or twice alike,
// and the update does not end as a success: the firmware runs, the
// intervals are the old ones, and the message says so and what to do. One
// garbled reply gets a second round; a line that stays bad does not.
TEST_F(Reinit, IntervalsAreWrittenOnlyFromGoodReadsAndAFailureIsSaid) {
    struct Case {
        const char* name;
        std::size_t blockBytes;
        int garbledRead;       // one "EB" reply from now garbled
        int garbledEveryNth;   // every n-th "EB" reply from now garbled
        bool written;
        IntervalOutcome outcome;
    } cases[] = {
        {"block cut short", 20, 0, 0, false, IntervalOutcome::NoAnswer},
        {"first read garbled", 32, 1, 0, true, IntervalOutcome::Set},
        {"second read garbled", 32, 2, 0, true, IntervalOutcome::Set},
        {"read-back garbled", 32, 3, 0, true, IntervalOutcome::Set},
        {"every second read garbled", 32, 0, 2, false, IntervalOutcome::ReadsDiffer},
        {"every read-back garbled", 32, 0, 3, true, IntervalOutcome::NotConfirmed},
    };
    const auto before = memory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        {
            auto g = fake.lock();
            fake.eeprom = before;
            fake.blockBytes = c.blockBytes;
            fake.garbleBlockRead = c.garbledRead;
            fake.garbleEveryNthBlockRead = c.garbledEveryNth;
        }
        std::size_t mark = fake.received().size();
        const std::string undone = reinitialiseAfterUpdate(transfer, false, 32, 33);
        auto expected = before;
        if (c.written) {
            expected[34] = 48;
            expected[35] = 24;
        }
        EXPECT_EQ(memory(), expected);
        EXPECT_EQ(fake.received().substr(mark).find("EC") != std::string::npos, c.written);
        if (c.outcome == IntervalOutcome::Set) {
            EXPECT_EQ(undone, "");
        } else {
            EXPECT_EQ(undone, intervalFailure(c.outcome));
            EXPECT_EQ(undone.rfind(texts::kNotAdapted, 0), 0u) << undone;
        }
        EXPECT_TRUE(log.empty());
        // The transfer shows the message; nothing is asked here.
        EXPECT_TRUE(prompter.texts().empty());
    }
}

}  // namespace
