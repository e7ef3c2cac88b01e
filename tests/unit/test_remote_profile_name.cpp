#include <gtest/gtest.h>

#include "remote/ProfileFile.h"
#include "remote/ProfileName.h"
#include "remote/ProfileStorage.h"

using namespace rivo::remote;

TEST(ProfileName, UmlautsBecomeSingleBytes) {
    auto e = encodeProfileName("Wohnzimmer ä€ß");
    ASSERT_TRUE(e) << e.error;
    EXPECT_EQ(*e.bytes, "Wohnzimmer \xE4\x80\xDF");
}

TEST(ProfileName, SixteenCharactersCountAsSixteenEvenInUtf8) {
    std::string name = "ÄÖÜäöüßÄÖÜäöüßÄÖ";  // 16 characters, 32 UTF-8 bytes
    ASSERT_EQ(characterCount(name), 16u);
    auto e = encodeProfileName(name);
    ASSERT_TRUE(e) << e.error;
    EXPECT_EQ(e.bytes->size(), 16u);
    EXPECT_FALSE(encodeProfileName(name + "x"));
    EXPECT_EQ(encodeProfileName(name + "x").error, "Der Profilname darf max. 16 Zeichen lang sein!");
}

TEST(ProfileName, CharactersWithoutAByteAreRefusedByName) {
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {"TV \xE2\x86\x92 Bad", "→"},  // arrow
        {"Ω-Box", "Ω"},
        {"Fernbedienung 😀", "😀"},
        {"abc\xFF", "?"},  // not UTF-8 at all
    };
    for (const auto& c : cases) {
        auto e = encodeProfileName(c.name);
        EXPECT_FALSE(e) << c.name;
        EXPECT_NE(e.error.find("\"" + c.shown + "\""), std::string::npos) << e.error;
        EXPECT_NE(e.error.find("nicht speichern"), std::string::npos) << e.error;
    }
}

// A profile file's name field ends at the first byte below 31; byte 31
// itself is text there. The device takes exactly what a file can carry, so
// a name loaded from a file is never refused for a byte the file kept.
TEST(ProfileName, BytesBelow31AreRefusedAnd31IsText) {
    const struct {
        std::string name;
        bool stored;
    } cases[] = {
        {"TV\tBad", false}, {std::string("A\x01"), false}, {"A\x1E" "B", false},
        {"A\x1F" "B", true}, {"A B", true},
    };
    for (const auto& c : cases) {
        auto e = encodeProfileName(c.name);
        EXPECT_EQ(bool(e), c.stored) << testing::PrintToString(c.name);
        if (c.stored) {
            EXPECT_EQ(*e.bytes, c.name);
        }
        else EXPECT_EQ(e.error, "Der Profilname darf keine Steuerzeichen enthalten!");
    }
    // Saved, loaded back and stored: the byte survives every step.
    const std::string name = "Flur\x1F" "Diele";
    auto loaded = parseProfile(profileFileBytes(name, rivo::analysis::TProtocol{}, 33), rivo::analysis::TProtocol{}, 33);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.name, name);
    EXPECT_TRUE(encodeProfileName(loaded.name));
}

TEST(ProfileName, FileBytesReplaceAndCut) {
    EXPECT_EQ(profileNameFileBytes("Küche→TV"), "K\xFC"
                                                "che?TV");
    EXPECT_EQ(profileNameFileBytes("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(profileNameFileBytes("ääääääääääääääääää"), std::string(16, '\xE4'));
}

TEST(ProfileName, DeviceNameSkipsZeroBytesAnywhere) {
    EXPECT_EQ(decodeDeviceName(std::string("A\0B", 3) + std::string(13, '\0')), "AB");
    EXPECT_EQ(decodeDeviceName(std::string("K\xE4se&Co") + std::string(9, '\0')), "Käse&Co");
    // A silent device: sixteen no-byte values.
    std::string silent;
    for (int i = 0; i < 16; ++i) silent += "ÿ";
    EXPECT_EQ(decodeDeviceName(std::string(16, '\xFF')), silent);
}

TEST(ProfileName, RenameChecks) {
    EXPECT_EQ(checkRenameText("   "), "Geben Sie einen Namen für das Profil ein!");
    EXPECT_EQ(checkRenameText(""), "Geben Sie einen Namen für das Profil ein!");
    EXPECT_EQ(checkRenameText("ABCDEFGHIJKLMNOPQRST"), "Der Profilname darf max. 16 Zeichen lang sein!");
    EXPECT_EQ(checkRenameText("  Wohnzimmer"), std::nullopt);
    EXPECT_EQ(checkRenameText("ABCDEFGHIJKLMNOP"), std::nullopt);
    // Stored untrimmed, so blanks around a 16-character name make it too long.
    EXPECT_EQ(checkRenameText(" ABCDEFGHIJKLMNOP"), "Der Profilname darf max. 16 Zeichen lang sein!");
    EXPECT_TRUE(checkRenameText("Wohn→zimmer").has_value());
}

TEST(ProfileName, WizardNameChecks) {
    EXPECT_EQ(checkWizardName(""), "Sie müssen einen Namen für das Profile angeben!");
    EXPECT_EQ(checkWizardName("   "), std::nullopt);  // blanks are a name here
    EXPECT_EQ(checkWizardName("Küche"), std::nullopt);
}
