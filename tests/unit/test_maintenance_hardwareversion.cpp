/*
 * Checks the hardware-version helpers: the choices offered for an edition, the label for a
 * version, the command that sets a version with or without the token, and the update-mode packet
 * that carries it.
 */
#include <gtest/gtest.h>

#include "maintenance/HardwareVersion.h"

using namespace rivo::maintenance;

// Edition 0 gives the supported set in ascending order. Edition 1 and 255 give nothing from {16,
// 18}, while edition 1 picks 33 and 34 out of the other set.
TEST(HardwareVersion, ChoicesFollowTheEdition) {
    std::set<int> supported{16, 18};
    EXPECT_EQ(hardwareVersionChoices(supported, 0), (std::vector<int>{16, 18}));
    EXPECT_TRUE(hardwareVersionChoices(supported, 1).empty());
    EXPECT_TRUE(hardwareVersionChoices(supported, 255).empty());
    EXPECT_EQ(hardwareVersionChoices({16, 33, 34, 300}, 1), (std::vector<int>{33, 34}));
    EXPECT_EQ(hardwareVersionLabel(18), "v1.2");
    EXPECT_EQ(hardwareVersionLabel(16), "v1.0");
}

// The token follows "EH" for firmware 17 and 33 but not for 16. Then come the byte 0x02 and the
// version itself, 0x10 for 16 and 0x12 for 18.
TEST(HardwareVersion, CommandCarriesTheTokenFromFirmware11) {
    EXPECT_EQ(hardwareVersionCommand(17, 16), std::string("EHQJV\x02\x10", 7));
    EXPECT_EQ(hardwareVersionCommand(33, 18), std::string("EHQJV\x02\x12", 7));
    EXPECT_EQ(hardwareVersionCommand(16, 16), std::string("EH\x02\x10", 4));
}

TEST(HardwareVersion, UpdateModePacket) {
    EXPECT_EQ(hardwareVersionPacket(16),
              std::string("\x02\x08\x00\x00\x20\x02\x10\xFF\xFF\xFF\xFF\xFF\xFF", 13));
}
