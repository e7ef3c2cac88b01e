// The other-settings byte as the window shows it and the command that
// stores it.
#include <gtest/gtest.h>

#include "maintenance/OtherSettings.h"

using namespace rivo::maintenance;

// Cases cover no bits, single bits, both flash bits together and an all-ones byte.
TEST(OtherSettingsByte, DecodeAsTheWindowShowsIt) {
    struct Case {
        std::uint8_t byte;
        bool power;
        LedFlash flash;
    };
    const Case cases[] = {
        {0x00, false, LedFlash::None}, {0x05, true, LedFlash::Red},   {0x02, false, LedFlash::Green},
        {0x06, false, LedFlash::Green},  // both flash bits: green wins
        {0xFF, true, LedFlash::Green},   // a silent device
        {0x01, true, LedFlash::None},
    };
    for (const Case& c : cases) {
        auto s = decodeOtherSettings(c.byte);
        EXPECT_EQ(s.powerRestore, c.power) << int(c.byte);
        EXPECT_EQ(s.flash, c.flash) << int(c.byte);
    }
    // Only 0x00 to 0x05 must encode back to themselves; 0x06 and 0xFF are decoded above but are
    // left out of this round trip.
    for (std::uint8_t b : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05})
        EXPECT_EQ(encodeOtherSettings(decodeOtherSettings(b)), b) << int(b);
}

// Versions 17 and 33 get the seven-byte form and 16 the four-byte one, with the value byte last in
// each; the explicit lengths keep a zero value byte inside the expected string.
TEST(OtherSettingsByte, StoreCommandPerFirmware) {
    EXPECT_EQ(writeOtherSettingsCommand(17, 0x05), std::string("ES1QJV\x05", 7));
    EXPECT_EQ(writeOtherSettingsCommand(33, 0x00), std::string("ES1QJV\0", 7));
    EXPECT_EQ(writeOtherSettingsCommand(16, 0x05), std::string("ES1\x05", 4));
}
