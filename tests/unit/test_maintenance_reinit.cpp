// What the firmware update changes in the configuration memory once the
// device is back: the repeat intervals between 2.0 and 2.1, only from a
// block that arrived whole.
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
        reinitialiseAfterUpdate(transfer, false, c.oldVersion, c.newVersion);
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

TEST_F(Reinit, IncompleteBlockLeavesTheIntervalBytesAndSaysSo) {
    {
        auto g = fake.lock();
        fake.blockBytes = 20;
    }
    auto before = memory();
    std::size_t mark = fake.received().size();
    reinitialiseAfterUpdate(transfer, false, 32, 33);
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(fake.received().substr(mark).find("EC"), std::string::npos);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], texts::kIntervalNotAdjusted);
    // No question or message box: the update itself has succeeded.
    EXPECT_TRUE(prompter.texts().empty());
}

// The block goes back whole with two bytes changed: a garbled byte in one
// of its two reads writes nothing; a garbled read-back after the write is
// said. Either way the update itself stands (no message box).
TEST_F(Reinit, BlockReadsThatDifferAreNotWrittenBackAndTheWriteIsReadBack) {
    struct Case {
        int garbledRead;  // which "EB" reply from now
        bool written;
        const char* logged;
    } cases[] = {
        {1, false, texts::kIntervalNotAdjusted},
        {2, false, texts::kIntervalNotAdjusted},
        {3, true, texts::kIntervalNotConfirmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.garbledRead);
        log.clear();
        auto before = memory();
        {
            auto g = fake.lock();
            fake.garbleBlockRead = c.garbledRead;
        }
        std::size_t mark = fake.received().size();
        reinitialiseAfterUpdate(transfer, false, 32, 33);
        auto after = memory();
        auto expected = before;
        if (c.written) {
            expected[34] = 48;
            expected[35] = 24;
        }
        EXPECT_EQ(after, expected);
        EXPECT_EQ(fake.received().substr(mark).find("EC") != std::string::npos, c.written);
        EXPECT_EQ(log, std::vector<std::string>{c.logged});
        EXPECT_TRUE(prompter.texts().empty());
        auto g = fake.lock();
        fake.eeprom = before;
    }
}

}  // namespace
