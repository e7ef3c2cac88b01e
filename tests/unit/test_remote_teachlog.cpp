#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "SimProcess.h"
#include "app/TeachLog.h"
#include "remote/TeachLog.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(TeachLog, WritesOnlyWhileEnabled) {
    rivo::test::TempDir dir;
    rivo::app::TeachLog log;
    int notified = 0;
    log.onWritten = [&] { ++notified; };
    log.LogFileName = rivo::app::logFilePath(dir.path());
    EXPECT_EQ(log.LogFileName, dir.path() + "/LearnRemote_Log.txt");
    EXPECT_FALSE(log.WriteToLogFile("aus"));
    EXPECT_FALSE(std::filesystem::exists(log.LogFileName));
    EXPECT_FALSE(log.exportAvailable());
    log.LogEnabled = true;
    EXPECT_TRUE(log.WriteToLogFile("Es wurden 68 Bitlängen empfangen:"));
    EXPECT_TRUE(log.WriteToLogFile("\r"));
    EXPECT_TRUE(log.exportAvailable());
    EXPECT_EQ(notified, 2);
    std::string text = slurp(log.LogFileName);
    std::regex line(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d  Es wurden 68 Bitlängen empfangen:\r\n\r\r\n$)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    log.reset();
    EXPECT_FALSE(log.LogEnabled);
    EXPECT_FALSE(log.exportAvailable());
}

// The teach-in engine writes the file through its own log object; a line it
// wrote must make the main window's export possible too.
TEST(TeachLog, EngineLinesEnableTheExport) {
    rivo::test::TempDir dir;
    rivo::app::TeachLog mainLog;
    int notified = 0;
    mainLog.onWritten = [&] { ++notified; };
    rivo::remote::TeachLog engineLog(rivo::app::logFilePath(dir.path()));
    engineLog.onWritten = [&] { mainLog.markWritten(); };
    engineLog.line("nicht eingeschaltet");
    EXPECT_FALSE(mainLog.exportAvailable());
    engineLog.setEnabled(true);
    engineLog.line("erster Code, warte auf weitere...");
    EXPECT_TRUE(mainLog.exportAvailable());
    EXPECT_EQ(notified, 1);
    std::regex line(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d  erster Code, warte auf weitere\.\.\.\r\n$)");
    std::string text = slurp(rivo::app::logFilePath(dir.path()));
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST(TeachLog, UnwritableFileIsNoSuccess) {
    rivo::test::TempDir dir;
    rivo::app::TeachLog log;
    log.LogEnabled = true;
    log.LogFileName = dir.path() + "/missing/folder/log.txt";
    EXPECT_FALSE(log.WriteToLogFile("x"));
    EXPECT_FALSE(log.exportAvailable());
}

TEST(TeachLog, ExportNeverOverwrites) {
    rivo::test::TempDir dir;
    std::string from = dir.file("log.txt"), to = dir.file("copy.txt");
    std::ofstream(from) << "erste\r\n";
    ASSERT_TRUE(rivo::app::exportLog(from, to));
    EXPECT_EQ(slurp(to), "erste\r\n");
    std::ofstream(from) << "zweite\r\n";
    EXPECT_FALSE(rivo::app::exportLog(from, to));
    EXPECT_EQ(slurp(to), "erste\r\n");
    EXPECT_FALSE(rivo::app::exportLog(dir.file("none.txt"), dir.file("other.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.txt")));
    EXPECT_FALSE(rivo::app::exportLog(from, dir.path() + "/no/such/dir.txt"));
}
