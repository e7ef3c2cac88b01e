// Backup, restore, reset and the other settings against the stand-in
// receiver: across firmware layouts, with a lost "OK", with the cable pulled
// during a backup, and through the terminal commands.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "SimDevice.h"
#include "maintenance/ConfigTransfer.h"
#include "maintenance/OtherSettings.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::test;
using maintenance::ConfigImage;
using maintenance::ConfigTransfer;

namespace {

// Puts --port and the simulator's link first, so every terminal command here talks to the given
// simulator.
CliResult cli(const SimProcess& sim, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", sim.link()});
    return runCli(args);
}

// Every byte different from its neighbours, none 0 or 0xFF.
ConfigImage distinctImage() {
    ConfigImage img{};
    // Takes values from 1 to 250, and neighbours differ (img[0]=1, img[1]=8, img[36]=1+252%250=3),
    // so a shift by one byte always changes the compared bytes.
    for (int i = 0; i < 256; ++i) img[i] = static_cast<std::uint8_t>(1 + (i * 7) % 250);
    return img;
}

ConfigImage eepromOf(const SimProcess& sim) {
    auto bytes = simEeprom(sim);
    ConfigImage img{};
    // On a dump of the wrong size the result stays all zero, so the comparisons fail instead of
    // reading out of range.
    if (bytes.size() == img.size()) std::copy(bytes.begin(), bytes.end(), img.begin());
    return img;
}

// Puts an image into the stand-in through the program's own block writes.
void load(SimDevice& d, const ConfigImage& img) {
    // Writes the image block by block as a restore does, driving the transfer to its end with the
    // device's waiter and prompter.
    auto t = ConfigTransfer::restore(d.device, img);
    ASSERT_TRUE(maintenance::runToEnd(t, d.waiter, d.prompter));
}

}  // namespace

TEST(MaintenanceE2E, BackupFrom11RestoredTo20) {
    TempDir dir;
    const ConfigImage src = distinctImage();
    {
        SimDevice d({"--hardware", "18", "--firmware", "17"});
        ASSERT_TRUE(d.ready());
        load(d, src);
        d.device.closeByWindow();  // the terminal program takes the port
        auto r = cli(d.sim, {"backup", dir.file("a.cfg")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("Konfiguration erfolgreich gespeichert"), std::string::npos);
        auto bytes = util::readWholeFile(dir.file("a.cfg"));
        ASSERT_TRUE(bytes);
        // The 42-byte header line with its CRLF plus the 256 image bytes gives 298.
        ASSERT_EQ(bytes->size(), 298u);
        EXPECT_EQ(bytes->substr(0, 42), "[BROVI Rivomatic USB Config-File | v1.0]\r\n");
        EXPECT_EQ(bytes->substr(42), std::string(reinterpret_cast<const char*>(src.data()), 256));
    }
    SimProcess to({"--hardware", "18", "--firmware", "32"});
    auto r = cli(to, {"--yes", "restore", dir.file("a.cfg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Konfiguration erfolgreich geladen"), std::string::npos);
    ConfigImage expected = src;
    // Restoring a firmware-17 backup onto firmware 32 moves bytes 59 to 241 up by one, to 60 to
    // 242, and puts 0xFF at 59. Source byte 242 is dropped, and bytes 243 to 255 stay where they
    // were.
    expected[59] = 0xFF;
    for (int i = 60; i <= 242; ++i) expected[i] = src[i - 1];
    EXPECT_EQ(eepromOf(to), expected);
}

TEST(MaintenanceE2E, BackupFrom21RestoredTo12) {
    TempDir dir;
    const ConfigImage src = distinctImage();
    {
        SimDevice d({"--hardware", "18", "--firmware", "33"});
        ASSERT_TRUE(d.ready());
        load(d, src);
        // The waiter adds up the pauses it was asked for. The difference counts only this backup:
        // 8 blocks of 32 bytes, each read twice, at 250 per reply, give 4000.
        auto waitedBefore = d.waiter.total;
        auto t = ConfigTransfer::backup(d.device, dir.file("b.cfg"));
        ASSERT_TRUE(maintenance::runToEnd(t, d.waiter, d.prompter));
        // The device's pause before each reply, kept by the driver of the
        // ticks: each block is read twice.
        EXPECT_EQ(d.waiter.total - waitedBefore, 16u * 250u);
    }
    auto bytes = util::readWholeFile(dir.file("b.cfg"));
    ASSERT_TRUE(bytes);
    // Only the 40 characters of the header are compared, leaving out its line end.
    EXPECT_EQ(bytes->substr(0, 40), "[BROVI Rivomatic USB Config-File | v2.1]");
    SimProcess to({"--hardware", "18", "--firmware", "18"});
    auto r = cli(to, {"--yes", "restore", dir.file("b.cfg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ConfigImage expected = src;
    // The reverse move, onto firmware 18: bytes 60 to 242 shift down to 59 to 241, byte 242
    // becomes zero, and bytes 34 and 35 take the fixed values below.
    for (int i = 59; i <= 241; ++i) expected[i] = src[i + 1];
    expected[242] = 0;
    expected[34] = 36;
    expected[35] = 0;
    EXPECT_EQ(eepromOf(to), expected);
}

TEST(MaintenanceE2E, ResetWritesTheDefaultImageWithTheDevicesCorrection) {
    SimDevice d({"--hardware", "18", "--firmware", "33"});
    ASSERT_TRUE(d.ready());
    ConfigImage mine = distinctImage();
    load(d, mine);
    d.device.closeByWindow();
    auto r = cli(d.sim, {"--yes", "reset"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Konfiguration wurde zurückgesetzt"), std::string::npos);
    // After a reset, every byte is expected to be zero except the text at 42, the fixed bytes 34,
    // 35, 59, 243 and 244, and bytes 250 to 253.
    ConfigImage expected{};
    std::memcpy(expected.data() + 42, "not configured", 14);
    expected[34] = 48;
    expected[35] = 24;
    expected[59] = 0xFF;
    expected[243] = 2;
    expected[244] = 1;
    for (int i = 250; i <= 253; ++i) expected[i] = mine[i];  // the correction the device reported
    EXPECT_EQ(eepromOf(d.sim), expected);
}

TEST(MaintenanceE2E, ResetAndRestoreNeedAConsent) {
    TempDir dir;
    SimProcess sim({"--hardware", "18", "--firmware", "33"});
    ASSERT_EQ(cli(sim, {"backup", dir.file("c.cfg")}).exitCode, 0);
    ConfigImage before = eepromOf(sim);
    // No --yes and nothing typed: nothing is written.
    auto reset = cli(sim, {"reset"});
    // Without --yes and with nothing on standard input, the command ends with exit code 1.
    EXPECT_EQ(reset.exitCode, 1);
    EXPECT_NE(reset.err.find("Abgebrochen."), std::string::npos);
    // The answer "n" refuses and "j" agrees; the image read before shows that only the agreed
    // reset wrote anything.
    auto restore = runCli({"--port", sim.link(), "restore", dir.file("c.cfg")}, "n\n");
    EXPECT_EQ(restore.exitCode, 1);
    EXPECT_EQ(eepromOf(sim), before);
    auto typed = runCli({"--port", sim.link(), "reset"}, "j\n");
    EXPECT_EQ(typed.exitCode, 0) << typed.err;
    EXPECT_NE(eepromOf(sim), before);
}

TEST(MaintenanceE2E, DroppedOKStopsTheRestoreWithItsMessage) {
    TempDir dir;
    SimDevice d({"--hardware", "18", "--firmware", "33"});
    ASSERT_TRUE(d.ready());
    const ConfigImage old = eepromOf(d.sim);
    const ConfigImage img = distinctImage();
    auto t = ConfigTransfer::restore(d.device, img);
    // Three ticks pass before the simulator is told to lose a confirmation.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.tick().next);
    ASSERT_EQ(d.sim.control("drop-ok"), "ok");
    while (t.tick().next) {
    }
    EXPECT_EQ(t.state(), ConfigTransfer::State::Failed);
    EXPECT_EQ(t.errors(), std::vector<std::string>{maintenance::kWriteFailedMessage});
    // Only blocks whose "OK" arrived are counted, so the fourth block, which was written, is
    // missing from the count.
    EXPECT_EQ(t.blocksDone(), 3);
    EXPECT_EQ(t.progress(), 38);
    // Blocks 0 to 3 arrived (the fourth lost only its "OK"), the rest is old.
    ConfigImage now = eepromOf(d.sim);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(now[i], img[i]) << i;
    for (int i = 128; i < 256; ++i) EXPECT_EQ(now[i], old[i]) << i;

    // The terminal reports it with the message and its own exit code.
    ASSERT_TRUE(util::writeFileAtomically(dir.file("d.cfg"), maintenance::configFileBytes(33, img)) == std::nullopt);
    d.device.closeByWindow();
    // The connection's own "OK" and those of blocks 0 and 1 go out.
    ASSERT_EQ(d.sim.control("drop-ok 4"), "ok");
    auto r = cli(d.sim, {"--yes", "restore", dir.file("d.cfg")});
    // A failed transfer exits with 13, unlike the 12 of a refused file, and no success message may
    // appear.
    EXPECT_EQ(r.exitCode, 13);
    EXPECT_NE(r.err.find("Beim Übertragen der Konfiguration ist ein Fehler aufgetreten!"), std::string::npos);
    EXPECT_EQ(r.err.find("erfolgreich"), std::string::npos);
}

TEST(MaintenanceE2E, UnplugDuringBackupKeepsThePreviousFile) {
    TempDir dir;
    SimDevice d({"--hardware", "18", "--firmware", "33"});
    ASSERT_TRUE(d.ready());
    const std::string previous = maintenance::configFileBytes(33, distinctImage());
    // The file exists before the backup, so the test can check that a failed backup leaves its
    // bytes unchanged.
    ASSERT_EQ(util::writeFileAtomically(dir.file("e.cfg"), previous), std::nullopt);
    auto t = ConfigTransfer::backup(d.device, dir.file("e.cfg"));
    // Two reads a block: six blocks read twice, the seventh's first read requested.
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(t.tick().next);
    ASSERT_EQ(d.sim.control("unplug"), "ok");
    while (t.tick().next) {
    }
    EXPECT_EQ(t.state(), ConfigTransfer::State::Failed);
    // Six blocks were finished when the cable went, and the reading error is followed by the
    // message that the backup was not written.
    EXPECT_EQ(t.blocksDone(), 6);
    EXPECT_EQ(t.errors(), (std::vector<std::string>{maintenance::kReadFailedMessage, maintenance::kBackupNotWritten}));
    EXPECT_EQ(util::readWholeFile(dir.file("e.cfg")), previous);
    // No temporary file is left beside it.
    int files = 0;
    // Counts regular files in the directory: only e.cfg may remain.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(MaintenanceE2E, RejectedFilesTouchNothing) {
    TempDir dir;
    SimProcess sim({"--hardware", "18", "--firmware", "33"});
    const ConfigImage before = eepromOf(sim);
    std::string good = maintenance::configFileBytes(33, distinctImage());
    std::string lower = good;
    // Index 1 is the B of "[BROVI", so the header check must tell upper from lower case.
    lower[1] = 'b';
    const std::pair<const char*, std::string> files[] = {
        {"short.cfg", good.substr(0, 297)}, {"long.cfg", good + "\n"}, {"lower.cfg", lower}};
    for (const auto& [name, bytes] : files) {
        ASSERT_EQ(util::writeFileAtomically(dir.file(name), bytes), std::nullopt);
        auto r = cli(sim, {"--yes", "restore", dir.file(name)});
        EXPECT_EQ(r.exitCode, 12) << name;
        EXPECT_NE(r.err.find("Die angegebene Datei ist keine BROVI-Konfigurationsdatei"), std::string::npos) << name;
    }
    auto missing = cli(sim, {"--yes", "restore", dir.file("none.cfg")});
    // A missing file is refused with the same exit code, and the EEPROM stays untouched by every
    // case.
    EXPECT_EQ(missing.exitCode, 12);
    EXPECT_EQ(eepromOf(sim), before);
}

TEST(MaintenanceE2E, OtherSettingsPerFirmware) {
    for (const char* fw : {"16", "17", "33"}) {
        SimProcess sim({"--hardware", "18", "--firmware", fw});
        auto set = cli(sim, {"settings", "set", "--power-restore", "on", "--flash", "red", "--json"});
        ASSERT_EQ(set.exitCode, 0) << fw << set.err;
        EXPECT_EQ(nlohmann::json::parse(set.out), nlohmann::json::parse(R"({"power_restore":true,"flash":"red"})"))
            << fw;
        // Setting both options gives the state value 5 on each firmware.
        EXPECT_EQ(nlohmann::json::parse(sim.control("state"))["other_settings"], 5) << fw;
        // Only --flash is given, so power restore must stay on; the state then reads 3, and "show"
        // prints "ja" for it.
        auto green = cli(sim, {"settings", "set", "--flash", "green"});
        ASSERT_EQ(green.exitCode, 0) << fw;
        EXPECT_EQ(nlohmann::json::parse(sim.control("state"))["other_settings"], 3) << fw;
        auto show = cli(sim, {"settings", "show"});
        EXPECT_NE(show.out.find("Grün"), std::string::npos) << show.out;
        EXPECT_NE(show.out.find("ja\n"), std::string::npos) << show.out;
    }
}
