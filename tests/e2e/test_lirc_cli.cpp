// rivomatic-cli lirc new|show|keys|write as a user on a headless machine
// runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "SimDevice.h"
#include "lirc/LircFile.h"
#include "util/AtomicFile.h"

using namespace rivo;
using rivo::test::runCli;
using rivo::test::TempDir;

// Runs new, show and keys without --port; a file made from the "Fernseher" template reads back
// with Linux line ends, the irman driver and more than 20 keys, the first being KEY_POWER with its
// remark but no codes yet.
TEST(LircCli, NewShowAndKeys) {
    TempDir dir;
    std::string file = dir.file("tv.conf");
    auto r = runCli({"lirc", "new", file, "--template", "Fernseher"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runCli({"--json", "lirc", "show", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["line_ends"], "linux");
    EXPECT_EQ(j["driver"], "irman");
    ASSERT_GT(j["keys"].size(), 20u);
    EXPECT_EQ(j["keys"][0]["name"], "KEY_POWER");
    EXPECT_EQ(j["keys"][0]["remark"], "Ein/Aus");
    EXPECT_TRUE(j["keys"][0]["codes"].empty());

    // An existing file is not replaced without --force; bad names and
    // unknown templates are refused.
    r = runCli({"lirc", "new", file, "--keys", "KEY_OK"});
    // Refusing to replace an existing file gives exit code 12, the same code the show of a missing
    // file gets below, while invalid arguments give 2.
    EXPECT_EQ(r.exitCode, 12);
    // Each case holds the expected exit code and a piece of text that must appear somewhere in
    // stderr; the German texts are matched as substrings, not whole lines.
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string err;
    } cases[] = {
        {{"lirc", "new", dir.file("b.conf"), "--keys", "KEY_OK,MY KEY"}, 2, "Der Tastenname ist ungültig!"},
        {{"lirc", "new", dir.file("b.conf"), "--keys", "KEY_OK,KEY_OK"}, 2, "bereits vorhanden"},
        {{"lirc", "new", dir.file("b.conf"), "--template", "Toaster"}, 2, "Unbekannte Vorlage"},
        {{"lirc", "new", dir.file("b.conf")}, 2, "--keys oder --template"},
        {{"lirc", "show", dir.file("missing.conf")}, 12, "missing.conf"},
    };
    for (const auto& c : cases) {
        auto rc = runCli(c.args);
        EXPECT_EQ(rc.exitCode, c.exit) << rc.err;
        EXPECT_NE(rc.err.find(c.err), std::string::npos) << rc.err;
    }
    // None of the refused calls may leave b.conf behind, so every check on names and templates
    // comes before the file is written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.conf")));

    // --force replaces the file made above; the plain show must then list MY_KEY and hold a "# Ton
    // aus" comment line although no remark was given on the command line.
    r = runCli({"lirc", "new", file, "--keys", "KEY_OK, MY_KEY ,KEY_MUTE", "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runCli({"lirc", "show", file});
    EXPECT_NE(r.out.find("MY_KEY"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("# Ton aus"), std::string::npos) << r.out;

    // With --template, keys prints that template's keys as a JSON array; without it, the plain
    // list holds KEY_VOLUMEUP and the "DVD- / Blu-ray-Spieler" text as well.
    r = runCli({"--json", "lirc", "keys", "--template", "Media-Center"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out)[0]["name"], "KEY_POWER");
    r = runCli({"lirc", "keys"});
    EXPECT_NE(r.out.find("KEY_VOLUMEUP"), std::string::npos);
    EXPECT_NE(r.out.find("DVD- / Blu-ray-Spieler"), std::string::npos);
}

TEST(LircCli, WriteKeepsTheFileVariantUnlessAnOptionSaysOtherwise) {
    test::SimDevice d;
    ASSERT_TRUE(d.ready());
    // The simulated device gives up its link so the terminal program can open the same port.
    d.device.closeByWindow();
    TempDir dir;
    std::string file = dir.file("x.conf");
    lirc::LircDocument doc;
    doc.LircEntries = {{"KEY_OK", "", {lirc::StringToT6ByteArray("000000000001")}, {}}};
    doc.LircDriver = lirc::LircDriverVariant::UIRT2;
    ASSERT_FALSE(lirc::saveFileTo(doc, file, {}).has_value());  // Windows line ends

    // A write with no variant option must keep what the file already has: CRLF line ends and the
    // uirt2 driver line.
    auto r = runCli({"--port", d.sim.link(), "lirc", "write", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto text = *util::readWholeFile(file);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_NE(text.find("driver          uirt2"), std::string::npos);

    // --linux and --irman switch both at once: every CRLF is gone and the irman form writes a
    // "pre_data 0xFFFF" line.
    r = runCli({"--port", d.sim.link(), "lirc", "write", file, "--linux", "--irman"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    text = *util::readWholeFile(file);
    EXPECT_EQ(text.find("\r\n"), std::string::npos);
    EXPECT_NE(text.find("pre_data        0xFFFF"), std::string::npos);

    // A new file gets Linux line ends; the conflicting options are refused.
    std::string fresh = dir.file("fresh.conf");
    r = runCli({"--port", d.sim.link(), "lirc", "write", fresh});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(util::readWholeFile(fresh)->find("\r\n"), std::string::npos);
    // Only a non-zero exit is required for the clashing pair, not a particular code.
    r = runCli({"--port", d.sim.link(), "lirc", "write", fresh, "--linux", "--windows"});
    EXPECT_NE(r.exitCode, 0);

    // LIRC's folder holds a link to the edited file: the link stays a link
    // and the file it names gets the new text, which lircd reads through it.
    std::filesystem::create_directory(dir.file("lirc"));
    std::string link = dir.file("lirc/lircd.conf");
    std::filesystem::create_symlink(file, link);
    // Written through the link with --windows, so the CRLF found in the target file proves the
    // text went to the file the link names.
    r = runCli({"--port", d.sim.link(), "lirc", "write", link, "--windows"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(util::readWholeFile(file)->find("\r\n"), std::string::npos);
}

TEST(LircCli, SeveralRemotesAreListedChosenByNameAndKeptOnWriting) {
    test::SimDevice d;
    ASSERT_TRUE(d.ready());
    d.device.closeByWindow();
    TempDir dir;
    std::string file = dir.file("two.conf");
    const std::string other =
        "begin remote\n  name  Flur\n  bits  16\n  pre_data_bits 16\n  pre_data 0x20DF\n"
        "  begin codes\n    KEY_UP 0x0001\n  end codes\nend remote";
    // writeFileAtomically returns an error only on failure, so an empty result means the
    // two-remote file is on disk; comments sit before, between and after the remotes.
    ASSERT_FALSE(util::writeFileAtomically(file, "# Flur und Kino\n" + other +
                                                     "\n\n# Kino im Keller\nbegin remote\n  name  Kino\n  bits 48\n"
                                                     "  pre_data_bits 16\n  pre_data 0xFFFF\n  begin codes\n"
                                                     "    KEY_OK 0x3B800000000\n  end codes\nend remote\n# Ende\n")
                     .has_value());

    // Without a choice, show lists the remotes; the others ask for one.
    auto r = runCli({"lirc", "show", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("  Flur\n  Kino\n"), std::string::npos) << r.out;
    r = runCli({"--json", "lirc", "show", file});
    EXPECT_EQ(nlohmann::json::parse(r.out)["remotes"], (std::vector<std::string>{"Flur", "Kino"}));
    // With two remotes, write needs a choice and exits with 2, naming the --remote option; an
    // unknown name also exits with 2 and lists the remotes that exist.
    r = runCli({"--port", d.sim.link(), "lirc", "write", file});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--remote NAME"), std::string::npos) << r.err;
    r = runCli({"lirc", "show", file, "--remote", "Keller"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Flur"), std::string::npos) << r.err;

    r = runCli({"--json", "lirc", "show", file, "--remote", "Kino"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["remote"], "Kino");
    ASSERT_EQ(j["keys"].size(), 1u);
    // The file's 0x3B800000000 has eleven hex digits; it is shown as the twelve-digit code
    // 03B800000000, padded with a leading zero.
    EXPECT_EQ(j["keys"][0]["codes"][0], "03B800000000");

    // Writing one keeps its name (not the device's) and the other remote as it was.
    r = runCli({"--port", d.sim.link(), "lirc", "write", file, "--remote", "Kino"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto text = *util::readWholeFile(file);
    // Everything outside the Kino block must stay byte for byte, including the Flur remote and its
    // comments, while the rewritten block keeps its own name in the program's aligned layout and
    // the trailing "# Ende" follows after a blank line.
    EXPECT_NE(text.find("# Flur und Kino\n" + other + "\n\n# Kino im Keller\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  name            Kino\n"), std::string::npos) << text;
    EXPECT_NE(text.find("end remote\n\n# Ende\n"), std::string::npos) << text;
    EXPECT_NE(r.out.find("Kino"), std::string::npos) << r.out;

    // --name renames it.
    r = runCli({"--port", d.sim.link(), "lirc", "write", file, "--remote", "Kino", "--name", "Heimkino oben"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The new name "Heimkino oben" is stored with its space turned into an underscore, and the
    // Flur remote is still listed first.
    EXPECT_EQ(lirc::listLircRemotes(*util::readWholeFile(file)), (std::vector<std::string>{"Flur", "Heimkino_oben"}));
}
