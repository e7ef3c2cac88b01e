/*
 * Tests readSettings and writeSettings over an IniFile, the atomic file writer, the settings
 * folder path and the list of port candidates. A read falls back to defaults when the file is
 * missing, the section is wrong or the file is too large. A write must keep everything except the
 * changed value byte for byte, must leave no temporary file, and must leave the old file untouched
 * when it fails.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PtyPair.h"
#include "SimProcess.h"
#include "app/AppPaths.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "util/AtomicFile.h"

using namespace rivo::app;
using rivo::test::TempDir;

namespace {
// The whole file is read so that comparisons are byte for byte.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
}  // namespace

TEST(Settings, CheckUpdatesIsSetOnlyByExactTrue) {
    TempDir dir;
    std::string path = dir.file("Rivomatic_USB.ini");
    struct Case {
        const char* stored;
        bool expected;
    } cases[] = {{"True", true}, {"true", false}, {"TRUE", false}, {"False", false}, {"1", false}, {"", false}};
    for (const auto& c : cases) {
        put(path, std::string("[Allgemein]\ncheckUpdates=") + c.stored + "\n");
        EXPECT_EQ(readSettings(path).checkUpdates, c.expected) << c.stored;
    }
    // A missing file or a missing section gives the default of true.
    EXPECT_TRUE(readSettings(dir.file("missing.ini")).checkUpdates);
    put(path, "[Anderes]\ncheckUpdates=False\n");  // wrong section: default
    EXPECT_TRUE(readSettings(path).checkUpdates);
}

TEST(Settings, PortsAreSplitAtSemicolons) {
    TempDir dir;
    std::string path = dir.file("s.ini");
    // Ports are split at semicolons, blanks are trimmed, empty parts are dropped and the CR LF
    // ending is ignored.
    put(path, "[Allgemein]\r\nPorts= /dev/ttyACM0 ;;/tmp/rivo/ttyRIVO0;\r\n");
    EXPECT_EQ(readSettings(path).ports, (std::vector<std::string>{"/dev/ttyACM0", "/tmp/rivo/ttyRIVO0"}));
}

TEST(Settings, WritingKeepsOtherEntriesAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.file("Rivomatic_USB.ini");
    put(path, "[Allgemein]\ncheckUpdates=True\nPorts=/dev/ttyUSB0\n[Fenster]\nx=5\n");
    Settings s = readSettings(path);
    s.checkUpdates = false;
    ASSERT_TRUE(writeSettings(path, s));
    EXPECT_EQ(slurp(path), "[Allgemein]\ncheckUpdates=False\nPorts=/dev/ttyUSB0\n[Fenster]\nx=5\n");
    EXPECT_FALSE(readSettings(path).checkUpdates);
    s.checkUpdates = true;
    ASSERT_TRUE(writeSettings(path, s));
    EXPECT_TRUE(readSettings(path).checkUpdates);
    int files = 0;
    // Counting the folder's entries after two writes shows that the temporary file was removed
    // each time.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) ++files, (void)e;
    EXPECT_EQ(files, 1);
}

TEST(Settings, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    std::string path = dir.file("missing-folder/Rivomatic_USB.ini");
    // Writing into a folder that does not exist fails.
    EXPECT_FALSE(writeSettings(path, Settings{}));
    // A folder in place of the target: the rename fails, the folder stays.
    std::filesystem::create_directory(dir.file("blocked"));
    // A returned value here marks the failed write.
    EXPECT_TRUE(rivo::util::writeFileAtomically(dir.file("blocked"), "x").has_value());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("blocked")));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) ++files, (void)e;
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

// Every exit writes the file: what the user put there besides the one
// value must come through unchanged, byte for byte.
TEST(Settings, WritingKeepsCommentsUnknownEntriesAndLayout) {
    struct Case {
        const char* name;
        std::string before;
        bool checkUpdates;
        std::string after;
    } cases[] = {
        {"comments, blanks and other sections stay; only the value changes",
         "; Einstellungen\n# von Hand ergänzt\n\n[Allgemein]\n; Suche beim Start\ncheckUpdates = True\n"
         "Ports=/dev/ttyUSB0 ; Flur\n\n[Fenster]\n# Position\nx=5\nunbekannt\n",
         false,
         "; Einstellungen\n# von Hand ergänzt\n\n[Allgemein]\n; Suche beim Start\ncheckUpdates = False\n"
         "Ports=/dev/ttyUSB0 ; Flur\n\n[Fenster]\n# Position\nx=5\nunbekannt\n"},
        {"the same value leaves the file as it was, CR LF included",
         "[Allgemein]\r\n; c\r\ncheckUpdates=True\r\n", true, "[Allgemein]\r\n; c\r\ncheckUpdates=True\r\n"},
        {"a missing entry goes after the section's last one, not into the next section's comment",
         "[Allgemein]\nPorts=/a\n\n; zum Fenster\n[Fenster]\nx=5\n", false,
         "[Allgemein]\nPorts=/a\ncheckUpdates=False\n\n; zum Fenster\n[Fenster]\nx=5\n"},
        {"a missing section is added at the end", "; nur ein Kommentar\n", true,
         "; nur ein Kommentar\n\n[Allgemein]\ncheckUpdates=True\n"},
    };
    TempDir dir;
    std::string path = dir.file("Rivomatic_USB.ini");
    // Every case overwrites the same file, so each read sees only that case's text.
    for (const auto& c : cases) {
        put(path, c.before);
        Settings s = readSettings(path);
        s.checkUpdates = c.checkUpdates;
        ASSERT_TRUE(writeSettings(path, s)) << c.name;
        EXPECT_EQ(slurp(path), c.after) << c.name;
    }
}

// A file that cannot be read is not replaced by one holding only what this
// program knows; the program goes on with its defaults.
TEST(Settings, AFileTooLargeToReadIsLeftAlone) {
    TempDir dir;
    std::string path = dir.file("Rivomatic_USB.ini");
    put(path, "[Allgemein]\ncheckUpdates=False\n");
    // 2u << 20 is 2,097,152 bytes. Reading gives the default true although False is stored, and
    // writing refuses, leaving the size and the beginning of the file unchanged.
    std::filesystem::resize_file(path, 2u << 20);  // beyond any settings file
    EXPECT_TRUE(readSettings(path).checkUpdates);
    EXPECT_FALSE(writeSettings(path, Settings{}));
    EXPECT_EQ(std::filesystem::file_size(path), 2u << 20);
    EXPECT_EQ(slurp(path).substr(0, 12), "[Allgemein]\n");
}

TEST(Settings, MalformedLinesAreSkipped) {
    // Skipped lines are: one without =, a key before any section, an unclosed bracket, an empty
    // key, a bare key and a comment. Ports splits only at its first =.
    IniFile ini = IniFile::parse("garbage\nx=1\n[Allgemein\n[Allgemein]\n=\nkey\n; c=3\nPorts=/a=b\n");
    EXPECT_EQ(ini.get("Allgemein", "Ports"), "/a=b");
    EXPECT_FALSE(ini.get("Allgemein", "key"));
    EXPECT_FALSE(ini.get("", "x"));
}

TEST(AppPaths, FolderFollowsXdgConfigHome) {
    // Both variables are saved so they can be restored or unset at the end, and later tests see
    // the environment unchanged.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(appDataFolder(), "/tmp/xdg-test/Brovi");
    // A relative XDG_CONFIG_HOME is ignored, so the folder falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // ignored
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(appDataFolder(), "/home/someone/.config/Brovi");
    EXPECT_EQ(settingsFilePath("/x/Brovi"), "/x/Brovi/Rivomatic_USB.ini");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(PortCandidates, SettingsPortsFirstAndEachDeviceOnce) {
    rivo::test::PtyPair a, b;
    TempDir dir;
    std::string link = dir.file("ttyRIVO0");
    ASSERT_EQ(symlink(a.path().c_str(), link.c_str()), 0);
    Settings s;
    // The list holds a link to a, a itself, b, the link again and a missing path. The duplicate
    // link and a, which is the same device as the link, are dropped.
    s.ports = {link, a.path(), b.path(), link, dir.file("gone")};
    auto c = portCandidates(s);
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[0].path, link);
    EXPECT_EQ(c[1].path, b.path());
    // A path that does not exist is still kept as a candidate.
    EXPECT_EQ(c[2].path, dir.file("gone"));
    // Candidates found after the settings' ports must not bring a back.
    for (std::size_t i = 3; i < c.size(); ++i) EXPECT_NE(c[i].path, a.path());
}
