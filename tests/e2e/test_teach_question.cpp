// `rivomatic-cli teach` asks the remote window's question before a new
// profile replaces one the device holds, and saves it first when told.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRunner.h"
#include "SimProcess.h"
#include "remote/ConfirmDialogs.h"
#include "remote/ProfileFile.h"
#include "util/AtomicFile.h"

using namespace rivo;
using rivo::test::SimProcess;
using rivo::test::TempDir;

namespace {

// The question's first line, as the terminal prints it.
const std::string kQuestion = "Das aktuelle Profil wird durch das Erstellen";

struct Case {
    const char* what;
    bool configured;  // the device holds a profile ("Flur"); a fresh one says "not configured"
    std::vector<std::string> extra;
    std::string input;         // answers on stdin
    bool asked;
    bool backupWritten;
    bool taught;  // the teach-in started (and, without key presses, timed out)
};

TEST(TeachQuestion, AskedBeforeReplacingTheDevicesProfile) {
    const Case cases[] = {
        {"fresh device: nothing to lose", false, {}, "", false, false, true},
        {"No: teach-in goes on without saving", true, {}, "2\n", true, false, true},
        {"Yes without a file: stops", true, {}, "1\n", true, false, false},
        {"--yes without a file: stops", true, {"--yes"}, "", true, false, false},
        {"--yes with --backup: saved, then teach-in", true, {"--yes", "--backup", "BACKUP"}, "", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimProcess sim;
        ASSERT_TRUE(sim.running());
        if (c.configured) {
            ASSERT_EQ(test::runCli({"--port", sim.link(), "profile", "rename", "Flur"}).exitCode, 0);
        }
        TempDir dir;
        const std::string backup = dir.file("flur.rcc");
        std::vector<std::string> args{"--port", sim.link()};
        for (const auto& a : c.extra)
            if (a == "--yes") args.insert(args.begin(), a);
        args.insert(args.end(), {"teach", "--name", "Neu", "--timeout", "1"});
        for (const auto& a : c.extra)
            if (a != "--yes") args.push_back(a == "BACKUP" ? backup : a);

        auto r = test::runCli(args, c.input);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_EQ(r.err.find(kQuestion) != std::string::npos, c.asked) << r.err;
        EXPECT_EQ(r.err.find("Es wurde keine Taste empfangen") != std::string::npos, c.taught) << r.err;
        if (!c.taught) {
            EXPECT_NE(r.err.find("--backup DATEI"), std::string::npos) << r.err;
        }
        EXPECT_EQ(std::filesystem::exists(backup), c.backupWritten);
        if (c.backupWritten) {
            auto loaded = remote::parseProfile(util::readWholeFile(backup).value_or(""), {}, 33);
            EXPECT_TRUE(loaded.ok);
            EXPECT_EQ(loaded.name, "Flur");
        }
    }
}

}  // namespace
