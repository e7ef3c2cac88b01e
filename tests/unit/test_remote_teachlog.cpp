#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "SimProcess.h"
#include "remote/TeachLog.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(TeachLog, WritesOnlyWhileEnabled) {
    rivo::test::TempDir dir;
    rivo::remote::TeachLog log(rivo::remote::logFilePath(dir.path()));
    int notified = 0;
    log.onWritten = [&] { ++notified; };
    EXPECT_EQ(log.file(), dir.path() + "/LearnRemote_Log.txt");
    EXPECT_FALSE(log.write("aus"));
    EXPECT_FALSE(std::filesystem::exists(log.file()));
    EXPECT_FALSE(log.written());
    log.setEnabled(true);
    EXPECT_TRUE(log.write("Es wurden 68 Bitlängen empfangen:"));
    log.blank();
    EXPECT_TRUE(log.written());
    EXPECT_EQ(notified, 2);
    std::string text = slurp(log.file());
    std::regex line(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d  Es wurden 68 Bitlängen empfangen:\r\n\r\r\n$)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    log.reset();
    EXPECT_FALSE(log.enabled());
    EXPECT_FALSE(log.written());
}

// Without an application data folder the shell has no file to give; the
// switch may be on, yet nothing is written and nothing can be exported.
TEST(TeachLog, NoFileOrUnwritableFileIsNoSuccess) {
    rivo::test::TempDir dir;
    rivo::remote::TeachLog none;
    none.setEnabled(true);
    EXPECT_FALSE(none.write("x"));
    none.begin();
    EXPECT_FALSE(none.written());

    rivo::remote::TeachLog log(dir.path() + "/missing/folder/log.txt");
    log.setEnabled(true);
    EXPECT_FALSE(log.write("x"));
    EXPECT_FALSE(log.written());
}

TEST(TeachLog, ExportNeverOverwrites) {
    rivo::test::TempDir dir;
    std::string from = dir.file("log.txt"), to = dir.file("copy.txt");
    std::ofstream(from) << "erste\r\n";
    ASSERT_TRUE(rivo::remote::exportLog(from, to).copied);
    EXPECT_EQ(slurp(to), "erste\r\n");
    std::ofstream(from) << "zweite\r\n";
    EXPECT_FALSE(rivo::remote::exportLog(from, to).copied);
    EXPECT_EQ(slurp(to), "erste\r\n");
    EXPECT_FALSE(rivo::remote::exportLog(dir.file("none.txt"), dir.file("other.txt")).copied);
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.txt")));
    EXPECT_FALSE(rivo::remote::exportLog(from, dir.path() + "/no/such/dir.txt").copied);
}

// Something that is no log of ours where the log should be: the export
// refuses it with a message before reading it whole, instead of filling
// memory and the copy without end or waiting on a FIFO nobody writes.
TEST(TeachLog, ExportRefusesWhatNoTeachInWrote) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const std::string& log)> make;
        const char* refusal;
    } cases[] = {
        {"far too large", [](const std::string& log) {
             std::ofstream(log) << "x";
             fs::resize_file(log, rivo::remote::kLogExportLimit + 1);  // sparse: costs no disk
         }, "ist zu groß für ein Logfile (mehr als 16 MB)"},
        {"endless device", [](const std::string& log) { fs::create_symlink("/dev/zero", log); },
         "ist keine gewöhnliche Datei, sondern ein Gerät"},
        {"silent FIFO", [](const std::string& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); },
         "ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rivo::test::TempDir dir;
        const std::string log = dir.file("LearnRemote_Log.txt"), to = dir.file("copy.txt");
        c.make(log);
        auto result = rivo::remote::exportLog(log, to);
        EXPECT_FALSE(result.copied);
        EXPECT_NE(result.refusal.find(c.refusal), std::string::npos) << result.refusal;
        EXPECT_FALSE(fs::exists(to));
    }
    // A log at the limit is still copied whole.
    rivo::test::TempDir dir;
    const std::string log = dir.file("LearnRemote_Log.txt"), to = dir.file("copy.txt");
    std::ofstream(log) << "x";
    fs::resize_file(log, rivo::remote::kLogExportLimit);
    auto result = rivo::remote::exportLog(log, to);
    EXPECT_TRUE(result.copied) << result.refusal;
    EXPECT_EQ(fs::file_size(to), rivo::remote::kLogExportLimit);
}

}  // namespace
