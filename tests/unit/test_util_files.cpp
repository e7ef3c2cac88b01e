// Reading files the user names, and replacing files atomically: a file too
// large for its format, an endless or silent source, a symlinked target.
#include <fcntl.h>
#include <csignal>
#include <pthread.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "SimProcess.h"
#include "util/AtomicFile.h"
#include "util/FileRead.h"

using namespace rivo::util;
using rivo::test::TempDir;
using Failure = FileRead::Failure;
namespace fs = std::filesystem;

namespace {

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr FileLimit kTen{10, "eine Testdatei"};

// Opens the FIFO for writing (which waits for the reader), writes, closes.
// A write after the reader has gone fails instead of raising SIGPIPE.
std::thread fifoWriter(const std::string& fifo, std::string bytes, bool endless = false) {
    return std::thread([fifo, bytes = std::move(bytes), endless] {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        do {
            if (::write(fd, bytes.data(), bytes.size()) < 0) break;  // the reader has gone
        } while (endless);
        ::close(fd);
    });
}

}  // namespace

TEST(FileRead, RegularFilesUpToTheLimit) {
    TempDir dir;
    struct Case {
        std::string content;
        Failure failure;
    } cases[] = {{"", Failure::None}, {"0123456789", Failure::None}, {"0123456789x", Failure::TooLarge}};
    for (const auto& c : cases) {
        put(dir.file("f"), c.content);
        auto r = readFileBounded(dir.file("f"), kTen);
        EXPECT_EQ(r.failure, c.failure) << c.content;
        if (r.ok()) EXPECT_EQ(r.bytes, c.content);
    }
    auto r = readFileBounded(dir.file("f"), kTen);
    EXPECT_EQ(r.message, "Die Datei \"" + dir.file("f") +
                             "\" ist zu groß für eine Testdatei (mehr als 10 Bytes); sie wird nicht gelesen.");
}

// A regular file says its size: one far beyond the limit is refused without
// reading a byte of it (sparse, so it costs no disk).
TEST(FileRead, AHugeFileIsRefusedUnread) {
    TempDir dir;
    put(dir.file("huge"), "x");
    fs::resize_file(dir.file("huge"), std::uintmax_t{64} << 30);
    auto r = readFileBounded(dir.file("huge"), {4u << 20, "eine lircd.conf"});
    EXPECT_EQ(r.failure, Failure::TooLarge);
    EXPECT_NE(r.message.find("zu groß für eine lircd.conf (mehr als 4 MB)"), std::string::npos) << r.message;
    EXPECT_TRUE(r.bytes.empty());
}

TEST(FileRead, EndlessSourcesStopAtTheLimit) {
    auto zero = readFileBounded("/dev/zero", {1u << 20, "eine Profildatei"});
    EXPECT_EQ(zero.failure, Failure::TooLarge);
    EXPECT_NE(zero.message.find("\"/dev/zero\" ist zu groß für eine Profildatei (mehr als 1 MB)"), std::string::npos);

    TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto writer = fifoWriter(fifo, std::string(4096, 'a'), true);
    auto endless = readFileBounded(fifo, {64u << 10, "eine Aufzeichnungsdatei"});
    writer.join();  // its next write fails once the reader has closed
    EXPECT_EQ(endless.failure, Failure::TooLarge);
}

TEST(FileRead, AFifoIsReadToItsEndAndASilentOneGivenUp) {
    TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto writer = fifoWriter(fifo, "12 34 56\n");
    auto r = readFileBounded(fifo, kTen);
    writer.join();
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.bytes, "12 34 56\n");

    // Nobody ever writes: opening does not hang, and the wait has an end.
    auto silent = readFileBounded(fifo, kTen, std::chrono::milliseconds(50));
    EXPECT_EQ(silent.failure, Failure::Silent);
    EXPECT_EQ(silent.message,
              "Aus \"" + fifo + "\" sind 50 ms lang keine Daten gekommen; die Datei wird nicht gelesen.");
}

TEST(FileRead, WhatCannotBeReadSaysWhy) {
    TempDir dir;
    for (const std::string& path : {dir.path(), dir.file("missing")}) {
        auto r = readFileBounded(path, kTen);
        EXPECT_EQ(r.failure, Failure::Unreadable) << path;
        EXPECT_NE(r.message.find("kann nicht gelesen werden"), std::string::npos) << r.message;
        EXPECT_EQ(r.messageOr("eigener Text"), "eigener Text");
    }
    EXPECT_EQ(sizeText(298), "298 Bytes");
    EXPECT_EQ(sizeText(4096), "4 KB");
    EXPECT_EQ(sizeText(4u << 20), "4 MB");
}

// What a window takes from its open dialog: regular files (also through a
// link); a FIFO or device is named for what it is. A missing file or a
// folder is left to the reader, which says why in its own words.
TEST(FileRead, WindowsTakeOnlyRegularFiles) {
    TempDir dir;
    put(dir.file("plain"), "x");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    fs::create_symlink(dir.file("plain"), dir.file("to-plain"));
    fs::create_symlink(dir.file("pipe"), dir.file("to-pipe"));
    struct Case {
        std::string path;
        const char* kind;  // nullptr: taken (or left to the reader)
    } cases[] = {{dir.file("plain"), nullptr},        {dir.file("to-plain"), nullptr},
                 {dir.file("missing"), nullptr},      {dir.path(), nullptr},
                 {dir.file("pipe"), "eine Pipe (FIFO)"}, {dir.file("to-pipe"), "eine Pipe (FIFO)"},
                 {"/dev/null", "ein Gerät"}};
    for (const auto& c : cases) {
        auto refusal = notARegularFile(c.path);
        ASSERT_EQ(refusal.has_value(), c.kind != nullptr) << c.path;
        if (c.kind)
            EXPECT_EQ(*refusal, "Die Datei \"" + c.path + "\" ist keine gewöhnliche Datei, sondern " + c.kind +
                                    "; sie wird nicht gelesen.");
    }
}

// An editor's file linked into another folder (lircd.conf into LIRC's):
// the link stays a link and the file it names gets the new content, with
// its permissions.
TEST(AtomicWrite, ASymlinkedTargetIsReplacedThroughTheLink) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    fs::create_directory(dir.file("links"));
    std::string real = dir.file("real/lircd.conf");
    put(real, "alt\n");
    ::chmod(real.c_str(), 0640);
    struct Case {
        const char* name;
        std::string link, linkTo;
    } cases[] = {
        {"relative link", dir.file("real/relative.conf"), "lircd.conf"},
        {"absolute link from another folder", dir.file("links/abs.conf"), real},
        {"chain of two links", dir.file("links/chain.conf"), "abs.conf"},
    };
    for (const auto& c : cases) fs::create_symlink(c.linkTo, c.link);
    int n = 0;
    for (const auto& c : cases) {
        std::string content = "neu " + std::to_string(++n) + "\n";
        ASSERT_FALSE(writeFileAtomically(c.link, content).has_value()) << c.name;
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.name;
        EXPECT_EQ(fs::read_symlink(c.link), c.linkTo) << c.name;
        EXPECT_EQ(slurp(real), content) << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
    }
    // A link to a file not yet there: the file is made where the link points.
    fs::create_symlink("new.conf", dir.file("real/dangling.conf"));
    ASSERT_FALSE(writeFileAtomically(dir.file("real/dangling.conf"), "x").has_value());
    EXPECT_TRUE(fs::is_symlink(dir.file("real/dangling.conf")));
    EXPECT_EQ(slurp(dir.file("real/new.conf")), "x");
    // No temporary file is left in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("real")), fs::directory_iterator{}), 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("links")), fs::directory_iterator{}), 2);
}

TEST(AtomicWrite, AFailedWriteThroughALinkChangesNothing) {
    TempDir dir;
    // The link names a folder: the rename fails; the folder and the link stay.
    fs::create_directory(dir.file("folder"));
    fs::create_symlink("folder", dir.file("to-folder"));
    // A loop of links has no file at its end.
    fs::create_symlink("b", dir.file("a"));
    fs::create_symlink("a", dir.file("b"));
    for (const char* name : {"to-folder", "a"}) {
        auto error = writeFileAtomically(dir.file(name), "x");
        ASSERT_TRUE(error.has_value()) << name;
        EXPECT_NE(error->find("konnte nicht gespeichert werden"), std::string::npos) << *error;
        EXPECT_TRUE(fs::is_symlink(dir.file(name))) << name;
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_EQ(fs::read_symlink(dir.file("a")), "b");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 4);
}
