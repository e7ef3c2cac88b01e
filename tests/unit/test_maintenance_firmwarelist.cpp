// The server's firmware list, the image reply words, and the questions
// before an install.
#include <gtest/gtest.h>

#include "ScriptedPrompter.h"
#include "maintenance/FirmwareInstall.h"
#include "maintenance/FirmwareList.h"
#include "maintenance/FirmwareTexts.h"

using namespace rivo::maintenance;
using rivo::test::ScriptedPrompter;
using rivo::util::Button;

namespace {

// Each line holds & separated key=value pairs in any order. Unknown pairs and a bare word are
// ignored, empty lines add no entry, CRLF and a lone LF both end a line, and a key that is absent
// stays 0.
TEST(FirmwareList, ReadsEntriesLineByLine) {
    auto r = parseFirmwareList(
        "ID=7&FVersion=32&HVersion=18&SVersion=20\r\n"
        "FVersion=33&ID=9&HVersion=18&SVersion=21&Note=x&junk\r\n"  // any order, extra pairs ignored
        "\r\n"
        "ID=12&FVersion=34\n");  // a lone LF, missing keys stay 0
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.FirmwareList.size(), 3u);
    EXPECT_EQ(r.FirmwareList[0].id, 7);
    EXPECT_EQ(r.FirmwareList[0].FVersion, 32);
    EXPECT_EQ(r.FirmwareList[0].SVersion, 20);
    EXPECT_EQ(r.FirmwareList[1].id, 9);
    EXPECT_EQ(r.FirmwareList[1].HVersion, 18);
    EXPECT_EQ(r.FirmwareList[2].FVersion, 34);
    EXPECT_EQ(r.FirmwareList[2].HVersion, 0);
    EXPECT_EQ(firmwareListLine(r.FirmwareList[1]), "Version 2.1");
}

// Empty text or only line ends counts as success with no entries, not as an error.
TEST(FirmwareList, EmptyReplyIsAnEmptyList) {
    for (const char* reply : {"", "\r\n", "\r\n\r\n"}) {
        auto r = parseFirmwareList(reply);
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(r.FirmwareList.empty()) << reply;
    }
}

// A value above 255, a negative value, letters, an empty value, an inner space or an overflowing
// number all fail the whole reply. In the last case an earlier good line is dropped too, so the
// list is left empty.
TEST(FirmwareList, BadNumbersMakeTheWholeReplyUnusable) {
    for (const char* reply : {"ID=1&FVersion=256", "ID=1&FVersion=-1", "ID=x&FVersion=33", "ID=1&HVersion=",
                              "ID=1&SVersion=2 1", "ID=1&FVersion=33\r\nID=99999999999&FVersion=33"}) {
        auto r = parseFirmwareList(reply);
        EXPECT_FALSE(r.ok()) << reply;
        EXPECT_TRUE(r.FirmwareList.empty()) << reply;
        EXPECT_NE(r.error.find("fehlerhaft"), std::string::npos);
    }
}

// The search is by FVersion and returns the last match: 32 appears at 1 and 3, so the result is 3.
// Below 16 the text is "unbekannt"; 32 reads "v2.0".
TEST(FirmwareList, InstalledVersionIsSelectedLastMatchWins) {
    std::vector<TFirmware> list{{1, 18, 18, 0}, {2, 32, 18, 0}, {3, 33, 18, 0}, {4, 32, 18, 0}};
    EXPECT_EQ(installedEntry(list, 32), std::optional<std::size_t>(3));
    EXPECT_EQ(installedEntry(list, 33), std::optional<std::size_t>(2));
    EXPECT_EQ(installedEntry(list, 17), std::nullopt);
    EXPECT_EQ(installedVersionText(32), "v2.0");
    EXPECT_EQ(installedVersionText(15), "unbekannt");
    EXPECT_EQ(installedVersionText(0), "unbekannt");
}

TEST(FirmwareList, RequestPathsAndReplyWords) {
    EXPECT_EQ(firmwareListPath(18), "/Rivomatic-USB/download_firmware.php?Action=list&HVersion=18");
    EXPECT_EQ(firmwareImagePath(7), "/Rivomatic-USB/download_firmware.php?Action=getFirmware&ID=7");
    EXPECT_EQ(changeLogPath(7), "/Rivomatic-USB/download_changelog.php?Action=getChangeLog&ID=7");
    EXPECT_EQ(imageReplyError("DB ERROR"), std::string(texts::kDbError));
    EXPECT_EQ(imageReplyError("NOT FOUND"), std::string(texts::kNotFound));
    EXPECT_EQ(imageReplyError("OPEN ERROR"), std::string(texts::kOpenError));
    EXPECT_EQ(imageReplyError(":00000001FF\r\n"), std::nullopt);
}

// The text is major.minor, each from 0 to 15, packed as major*16+minor. So "2.1" gives 33, "1.0"
// gives 16 and "15.15" gives 255, while "2.16" is refused because its minor part is above 15.
TEST(FirmwareList, VersionTextFromTheCommandLine) {
    EXPECT_EQ(parseVersionText("2.1"), std::optional<std::uint8_t>(33));
    EXPECT_EQ(parseVersionText("1.0"), std::optional<std::uint8_t>(16));
    EXPECT_EQ(parseVersionText("15.15"), std::optional<std::uint8_t>(255));
    for (const char* bad : {"21", "2.", ".1", "2.16", "a.b", "2.1.0", "-1.2", ""})
        EXPECT_EQ(parseVersionText(bad), std::nullopt) << bad;
}

// The answers are scripted one per question. asked holds the expected opening of each question
// text, in order.
struct QuestionCase {
    const char* name;
    int installed;
    InstallChoice choice;
    std::vector<Button> answers;
    bool goOn;
    std::vector<const char*> asked;  // texts in order
};

// The choice is the image's firmware version, then the lowest program version it needs, compared
// with the 21 passed in. A newer image asks nothing. The same version asks Yes or Cancel, and an
// older one asks Yes or No. An image that needs a program above 21 only shows a message and stops.
TEST(FirmwareInstall, QuestionsBeforeAnInstall) {
    std::vector<QuestionCase> cases{
        {"newer asks nothing", 32, {33, 21}, {}, true, {}},
        {"same version, yes", 32, {32, 0}, {Button::Yes}, true, {texts::kSameVersion}},
        {"same version, cancel", 32, {32, 0}, {Button::Cancel}, false, {texts::kSameVersion}},
        {"downgrade, yes", 32, {18, 0}, {Button::Yes}, true, {texts::kDowngrade}},
        {"downgrade, no", 32, {18, 0}, {Button::No}, false, {texts::kDowngrade}},
        {"needs a newer program", 32, {33, 22}, {}, false, {texts::kNeedsNewerProgram}},
        {"program exactly new enough", 32, {33, 21}, {}, true, {}},
    };
    for (const auto& c : cases) {
        rivo::device::Device device;
        device.FirmwareVersion = c.installed;
        ScriptedPrompter prompter;
        for (Button b : c.answers) prompter.script({b});
        EXPECT_EQ(confirmInstall(c.choice, device, prompter, 21, "http://maker.example"), c.goOn) << c.name;
        auto texts = prompter.texts();
        ASSERT_EQ(texts.size(), c.asked.size()) << c.name;
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].rfind(c.asked[i], 0), 0u) << c.name << ": " << texts[i];
    }
}

// The message is the fixed text followed by the address argument and a closing parenthesis.
TEST(FirmwareInstall, NewerProgramMessageNamesTheMakerAddress) {
    rivo::device::Device device;
    device.FirmwareVersion = 32;
    ScriptedPrompter prompter;
    EXPECT_FALSE(confirmInstall({33, 30}, device, prompter, 21, "http://maker.example"));
    ASSERT_EQ(prompter.texts().size(), 1u);
    EXPECT_EQ(prompter.texts()[0], std::string(texts::kNeedsNewerProgram) + "http://maker.example)");
}

}  // namespace
