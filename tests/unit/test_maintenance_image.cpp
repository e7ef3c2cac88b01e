// The configuration image: layout conversion, repeat bytes, the reset image
// and the backup file.
#include <gtest/gtest.h>

#include <cstring>
#include <variant>

#include "maintenance/ConfigImage.h"

using namespace rivo::maintenance;

namespace {

// Every byte different from its neighbours, none 0 or 0xFF.
ConfigImage distinctImage() {
    // 1 + i % 250 keeps every byte between 1 and 250, so a byte shifted, cleared to 0 or set to
    // 0xFF is always visible.
    ConfigImage img{};
    for (int i = 0; i < kConfigImageSize; ++i) img[i] = static_cast<std::uint8_t>(1 + i % 250);
    return img;
}

ConfigFile fileOf(int version, const ConfigImage& img) { return {version, img}; }

}  // namespace

// Going from 16 to 32 inserts 0xFF at 59 and moves old bytes 59..241 up by one to 60..242. Old
// byte 242 drops out, and 243..255 stay in place.
TEST(ConfigImage, ConvertUpMovesBytesAndMarks59) {
    ConfigImage before = distinctImage(), img = before;
    ConvertConfig(img, 16, 32);
    for (int i = 0; i < 59; ++i) EXPECT_EQ(img[i], before[i]) << i;
    EXPECT_EQ(img[59], 0xFF);
    for (int i = 60; i <= 242; ++i) EXPECT_EQ(img[i], before[i - 1]) << i;
    for (int i = 243; i < 256; ++i) EXPECT_EQ(img[i], before[i]) << i;
}

// Going from 32 to 16 removes byte 59, moves 60..242 down by one and zeroes 242; 243..255 are
// untouched.
TEST(ConfigImage, ConvertDownDropsByte59AndClears242) {
    ConfigImage before = distinctImage(), img = before;
    ConvertConfig(img, 32, 16);
    for (int i = 0; i < 59; ++i) EXPECT_EQ(img[i], before[i]) << i;
    for (int i = 59; i <= 241; ++i) EXPECT_EQ(img[i], before[i + 1]) << i;
    EXPECT_EQ(img[242], 0);
    for (int i = 243; i < 256; ++i) EXPECT_EQ(img[i], before[i]) << i;
    // Up then down gives back the 1.x image except the byte lost at 242.
    ConfigImage round = before;
    ConvertConfig(round, 16, 32);
    ConvertConfig(round, 32, 16);
    for (int i = 0; i < 242; ++i) EXPECT_EQ(round[i], before[i]) << i;
    // Only the exact pairs 16->32 and 32->16 move bytes. 16->16, 32->33, 33->16 and 17->32 leave
    // the image unchanged.
    for (auto [from, to] : {std::pair{16, 16}, std::pair{32, 33}, std::pair{33, 16}, std::pair{17, 32}}) {
        ConfigImage same = before;
        ConvertConfig(same, from, to);
        EXPECT_EQ(same, before) << from << "->" << to;
    }
}

// The shift follows the major version of the file and of the firmware: 16 to 32 and 16 to 33 shift
// up, 33 to 18 shifts down, and the other cases do not shift. Bytes 34 and 35 take the values in
// the table.
TEST(ConfigImage, RestoreToAnotherFirmware) {
    const ConfigImage src = distinctImage();
    struct Case {
        int file, firmware;
        int shift;  // +1 up, -1 down, 0 none
        int b34, b35;
    };
    const Case cases[] = {
        {16, 32, +1, src[34], src[35]},  // 1.1 file to 2.0: 34/35 unchanged
        {33, 18, -1, 36, 0},             // 2.1 file to 1.2
        {32, 33, 0, 48, 0},              // 2.0 file to 2.1
        {16, 33, +1, 48, 0},
        {33, 32, 0, 36, 0},
        {33, 33, 0, src[34], src[35]},
        {16, 17, 0, src[34], src[35]},
    };
    for (const Case& c : cases) {
        ConfigImage img = imageForDevice(fileOf(c.file, src), c.firmware);
        EXPECT_EQ(img[34], c.b34) << c.file << "->" << c.firmware;
        EXPECT_EQ(img[35], c.b35) << c.file << "->" << c.firmware;
        // The expected image applies the same plain conversion to the source and then only
        // overwrites 34 and 35, so every other byte must match that conversion.
        ConfigImage expected = src;
        if (c.shift > 0) ConvertConfig(expected, 16, 32);
        if (c.shift < 0) ConvertConfig(expected, 32, 16);
        expected[34] = static_cast<std::uint8_t>(c.b34);
        expected[35] = static_cast<std::uint8_t>(c.b35);
        EXPECT_EQ(img, expected) << c.file << "->" << c.firmware;
    }
}

// A filled reset image is zero except for "not configured" at 42, bytes 34, 35 and 59 per case,
// 243=2, 244=1 and the four correction bytes at 250..253 in reverse order. Device 32 and firmware
// 34 give an all-zero image.
TEST(ConfigImage, ResetImagePerFirmwareAndDevice) {
    const std::array<std::uint8_t, 4> tcr{0xFF, 0xFF, 0xFA, 0x54};  // -1452, most significant first
    struct Case {
        int device, firmware;
        int b34, b35, b59;
        bool filled;
    };
    const Case cases[] = {
        {18, 33, 48, 24, 0xFF, true}, {16, 32, 36, 0, 0xFF, true}, {16, 16, 36, 0, 0, true},
        {18, 17, 36, 0, 0, true},     {32, 33, 0, 0, 0, false},   {18, 34, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        ConfigImage img = resetImage(c.device, c.firmware, tcr);
        if (!c.filled) {
            EXPECT_EQ(img, ConfigImage{}) << c.device << "/" << c.firmware;
            continue;
        }
        ConfigImage expected{};
        std::memcpy(expected.data() + 42, "not configured", 14);
        expected[34] = static_cast<std::uint8_t>(c.b34);
        expected[35] = static_cast<std::uint8_t>(c.b35);
        expected[59] = static_cast<std::uint8_t>(c.b59);
        expected[243] = 2;
        expected[244] = 1;
        expected[250] = 0x54;
        expected[251] = 0xFA;
        expected[252] = 0xFF;
        expected[253] = 0xFF;
        EXPECT_EQ(img, expected) << c.device << "/" << c.firmware;
    }
    // The device's own correction value goes in, reversed.
    ConfigImage own = resetImage(18, 33, {0x01, 0x02, 0x03, 0x04});
    // Traced: {1,2,3,4} is stored as 4, 3, 2, 1 at 250..253.
    EXPECT_EQ((std::vector<int>{own[250], own[251], own[252], own[253]}), (std::vector<int>{4, 3, 2, 1}));
}

// 16 and 31 both give the v1.0 title. A file is 298 bytes: a 40-byte title, CRLF at 40..41 and the
// 256-byte image. Firmware 17 is read back as file version 16.
TEST(ConfigFileFormat, TitlesAndRoundTrip) {
    EXPECT_EQ(configFileTitle(16), "[BROVI Rivomatic USB Config-File | v1.0]");
    EXPECT_EQ(configFileTitle(31), "[BROVI Rivomatic USB Config-File | v1.0]");
    EXPECT_EQ(configFileTitle(32), "[BROVI Rivomatic USB Config-File | v2.0]");
    EXPECT_EQ(configFileTitle(33), "[BROVI Rivomatic USB Config-File | v2.1]");
    for (auto [fw, version] : {std::pair{17, 16}, std::pair{32, 32}, std::pair{33, 33}}) {
        std::string bytes = configFileBytes(fw, distinctImage());
        ASSERT_EQ(bytes.size(), 298u);
        EXPECT_EQ(bytes.substr(40, 2), "\r\n");
        auto parsed = parseConfigFile(bytes);
        ASSERT_TRUE(std::holds_alternative<ConfigFile>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<ConfigFile>(parsed).fileVersion, version);
        EXPECT_EQ(std::get<ConfigFile>(parsed).image, distinctImage());
    }
}

// Only an exact length of 298, the exact upper-case title and a known version are accepted. Every
// refusal returns the same message.
TEST(ConfigFileFormat, Rejections) {
    const std::string good = configFileBytes(33, distinctImage());
    std::string lower = good;
    lower.replace(1, 5, "brovi");
    std::string otherVersion = good;
    otherVersion[37] = '2';  // "v2.2"
    std::string otherBreak = good;
    otherBreak[40] = 'x';
    // This case is expected to be accepted despite the altered bytes.
    otherBreak[41] = 'y';  // the two bytes after the title are not checked
    std::string shortTitle = good;
    shortTitle[39] = '\n';  // a control character ends the title early
    struct Case {
        std::string bytes;
        bool accepted;
        const char* what;
    };
    const Case cases[] = {
        {good, true, "good"},
        {good.substr(0, 297), false, "297 bytes"},
        {good + "x", false, "299 bytes"},
        {lower, false, "lower-case title"},
        {otherVersion, false, "unknown version"},
        {otherBreak, true, "any two bytes after the title"},
        {shortTitle, false, "control character in the title"},
        {"", false, "empty"},
        {good.substr(0, 40), false, "title only"},
    };
    for (const Case& c : cases) {
        auto parsed = parseConfigFile(c.bytes);
        EXPECT_EQ(std::holds_alternative<ConfigFile>(parsed), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(std::get<std::string>(parsed), kRejectedFileMessage) << c.what;
        }
    }
}
