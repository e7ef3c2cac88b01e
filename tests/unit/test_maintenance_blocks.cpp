// Reading and writing single configuration blocks over a real pty, against
// the in-process receiver that keeps a 256-byte memory.
#include <gtest/gtest.h>

#include "FakeReceiver.h"
#include "ScriptedPrompter.h"
#include "maintenance/ConfigBlocks.h"

using namespace rivo::maintenance;
using rivo::test::CountingWaiter;
using rivo::test::FakeReceiver;
using rivo::test::ScriptedPrompter;

namespace {

struct Blocks : ::testing::Test {
    FakeReceiver fake;
    CountingWaiter waiter;
    rivo::device::Device device{rivo::util::systemTimeOfDay(), waiter};
    ScriptedPrompter prompter;

    void SetUp() override {
        // Filling with i ^ 0x5A gives every one of the 256 addresses a different value, so a block
        // read from a wrong offset cannot pass by chance.
        for (int i = 0; i < 256; ++i) fake.eeprom[i] = static_cast<std::uint8_t>(i ^ 0x5A);
        fake.start();
        device.Bt_ConnectClick(fake.path(), prompter);
        ASSERT_TRUE(device.DeviceFound);
    }
    // What the receiver got after the connection's own commands.
    std::string sentSince(std::size_t mark) { return fake.received().substr(mark); }
    // Builds block contents from a seed with a step of 7 per byte, so each write case in the table
    // below sends different data.
    static ConfigBlock pattern(std::uint8_t seed) {
        ConfigBlock b{};
        for (int i = 0; i < kConfigBlockSize; ++i) b[i] = static_cast<std::uint8_t>(seed + 7 * i);
        return b;
    }
};

}  // namespace

// Block 5 is compared with addresses 160..191, so block n starts at n*32. The command is "EB"
// followed by the block number as one byte, and the default pause goes through the waiter exactly
// once.
TEST_F(Blocks, ReadGivesTheWholeBlockAfterThePause) {
    std::size_t mark = fake.received().size();
    auto block = readConfigBlock(device, 5);
    ASSERT_TRUE(block);
    for (int i = 0; i < kConfigBlockSize; ++i) EXPECT_EQ((*block)[i], fake.eeprom[5 * 32 + i]) << i;
    EXPECT_EQ(sentSince(mark), std::string("EB\x05", 3));
    EXPECT_EQ(waiter.total, kBlockReadPauseMs);
}

// With a pause of 0 the waiter is not used at all, yet all 32 bytes of block 1 (addresses 32..63)
// must still arrive.
TEST_F(Blocks, ReadWithoutPauseStillWaitsForTheWholeBlock) {
    // No pause: the reply is still on the wire when the read starts.
    auto block = readConfigBlock(device, 1, 0);
    ASSERT_TRUE(block);
    for (int i = 0; i < kConfigBlockSize; ++i) EXPECT_EQ((*block)[i], fake.eeprom[32 + i]) << i;
    EXPECT_EQ(waiter.total, 0u);
}

// A reply of 31 bytes or of none gives no block. Block 8 and block -1 fall outside 0..7, the eight
// 32-byte blocks that fill the 256-byte memory.
TEST_F(Blocks, ShortOrMissingReplyIsNoBlock) {
    for (std::size_t bytes : {std::size_t{31}, std::size_t{0}}) {
        {
            auto g = fake.lock();
            fake.blockBytes = bytes;
        }
        EXPECT_FALSE(readConfigBlock(device, 2)) << bytes;
    }
    EXPECT_FALSE(readConfigBlock(device, 8));
    EXPECT_FALSE(readConfigBlock(device, -1));
}

// The block number goes right after "EC". With ByFirmware, the token follows for firmware 17 and
// 33 but not for 16, while Always adds it even for 16; the 32 data bytes come last. Block 3 lands
// at address 96.
TEST_F(Blocks, WriteSendsOneCommandAndWaitsForOK) {
    struct Case {
        int firmware;
        BlockToken token;
        std::string head;
    };
    const Case cases[] = {
        {33, BlockToken::ByFirmware, std::string("EC\x03QJV", 6)},
        {17, BlockToken::ByFirmware, std::string("EC\x03QJV", 6)},
        {16, BlockToken::ByFirmware, std::string("EC\x03", 3)},
        {16, BlockToken::Always, std::string("EC\x03QJV", 6)},
    };
    for (const Case& c : cases) {
        {
            auto g = fake.lock();
            // The fake is told to expect the token exactly when the case's command head contains
            // it, judged by whether the head is longer than three bytes.
            fake.firmware = static_cast<std::uint8_t>(c.head.size() == 3 ? 16 : 33);
        }
        device.FirmwareVersion = c.firmware;
        ConfigBlock data = pattern(static_cast<std::uint8_t>(c.firmware));
        std::size_t mark = fake.received().size();
        EXPECT_TRUE(writeConfigBlock(device, 3, data, c.token)) << c.firmware;
        std::string expected = c.head + std::string(reinterpret_cast<const char*>(data.data()), data.size());
        EXPECT_EQ(sentSince(mark), expected) << c.firmware;
        for (int i = 0; i < kConfigBlockSize; ++i) EXPECT_EQ(fake.eeprom[96 + i], data[i]) << c.firmware << " " << i;
    }
}

// With acknowledgements turned off, a write to a valid block fails. Block 8 fails as well, because
// it lies outside the memory.
TEST_F(Blocks, WriteWithoutOKFails) {
    {
        auto g = fake.lock();
        fake.ackWrites = false;
    }
    EXPECT_FALSE(writeConfigBlock(device, 0, pattern(1)));
    EXPECT_FALSE(writeConfigBlock(device, 8, pattern(1)));
}

// With image[i] = i, block 7 runs from 224 (7*32) to 255, the end of the image. Putting every
// block back into an empty image rebuilds the original exactly.
TEST(ConfigImageBlocks, BlockOfAndPutBlockAreInverse) {
    ConfigImage image{};
    for (int i = 0; i < kConfigImageSize; ++i) image[i] = static_cast<std::uint8_t>(i);
    ConfigBlock b = blockOf(image, 7);
    EXPECT_EQ(b[0], 224);
    EXPECT_EQ(b[31], 255);
    ConfigImage copy{};
    for (int n = 0; n < kConfigBlocks; ++n) putBlock(copy, n, blockOf(image, n));
    EXPECT_EQ(copy, image);
}
