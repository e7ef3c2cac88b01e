// Firmware installs against the stand-in receiver: the core's transfer and
// the terminal command, with the acknowledgement faults of a flaky line.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "HangGuard.h"
#include "HexImages.h"
#include "SimDevice.h"
#include "maintenance/FirmwareInstall.h"
#include "maintenance/FirmwareTexts.h"
#include "maintenance/FirmwareTransfer.h"
#include "maintenance/IntelHex.h"

using namespace rivo;
using namespace rivo::test;
using maintenance::FirmwareTransfer;

namespace {

nlohmann::json simState(const SimProcess& sim) { return nlohmann::json::parse(sim.control("state")); }

maintenance::HexImage parsed(const Memory& m) {
    auto r = maintenance::parseHexImage(hexImage(m));
    EXPECT_TRUE(r.ok()) << r.error;
    return r.image;
}

struct Install {
    explicit Install(SimDevice& d) : Install(d.device, d.prompter) {}
    Install(device::Device& device, util::Prompter& prompter) : transfer(device, prompter) {
        transfer.setLog([this](const std::string& l) { log.push_back(l); });
    }
    bool run(const Memory& m, int version) {
        transfer.start(parsed(m), version);
        maintenance::runFirmwareTransfer(transfer, util::sleepWaiter());
        return transfer.succeeded();
    }
    FirmwareTransfer transfer;
    std::vector<std::string> log;
};

TEST(FirmwareUpdate, From20To21AndBackWritesImageVersionAndIntervals) {
    SimDevice d({"--firmware", "32", "--hardware", "18"});
    ASSERT_TRUE(d.ready());
    auto before = simEeprom(d.sim);
    Install install(d);

    Memory v21 = imageFor(33, 1);
    ASSERT_TRUE(install.run(v21, 33)) << install.transfer.failure();
    EXPECT_TRUE(d.prompter.texts().empty());
    EXPECT_EQ(simFlash(d.sim), expectedFlash(v21));
    EXPECT_EQ(simState(d.sim)["firmware"], 33);
    EXPECT_EQ(d.device.FirmwareVersion, 33);
    EXPECT_TRUE(d.device.DeviceFound);
    EXPECT_FALSE(install.transfer.UpdateRunning());
    auto after21 = simEeprom(d.sim);
    ASSERT_EQ(after21.size(), 256u);
    EXPECT_EQ(after21[34], 48);
    EXPECT_EQ(after21[35], 24);
    for (int i = 0; i < 256; ++i)
        if (i != 34 && i != 35 && i != 254) {
            EXPECT_EQ(after21[i], before[i]) << i;
        }

    // Back to 2.0: the erase must clear what 2.1 wrote, the intervals follow.
    Memory v20 = imageFor(32, 7);
    ASSERT_TRUE(install.run(v20, 32)) << install.transfer.failure();
    EXPECT_EQ(simFlash(d.sim), expectedFlash(v20));
    EXPECT_EQ(simState(d.sim)["firmware"], 32);
    auto after20 = simEeprom(d.sim);
    EXPECT_EQ(after20[34], 36);
    EXPECT_EQ(after20[35], 0);
    EXPECT_TRUE(install.log.empty());
}

TEST(FirmwareUpdate, MissingAcknowledgementIsRecoveredAfterOneReopen) {
    SimDevice d({"--firmware", "33"});
    ASSERT_TRUE(d.ready());
    ASSERT_EQ(d.sim.control("drop-ack once"), "ok");
    Install install(d);
    Memory m = imageFor(33, 3);
    ASSERT_TRUE(install.run(m, 33)) << install.transfer.failure();
    EXPECT_TRUE(d.prompter.texts().empty());
    EXPECT_EQ(install.log.size(), 1u);  // one reopening
    EXPECT_EQ(simFlash(d.sim), expectedFlash(m));
}

TEST(FirmwareUpdate, ElevenFailuresEndTheTransferAndAnInstallFromUpdateModeSucceeds) {
    SimDevice d({"--firmware", "33"});
    ASSERT_TRUE(d.ready());
    ASSERT_EQ(d.sim.control("drop-ack always"), "ok");
    Install install(d);
    Memory m = imageFor(33, 5);
    EXPECT_FALSE(install.run(m, 33));
    EXPECT_EQ(install.transfer.phase(), FirmwareTransfer::Phase::Failed);
    EXPECT_EQ(d.prompter.texts(), std::vector<std::string>{maintenance::texts::kTransferError});
    EXPECT_EQ(install.log.size(), 10u);  // ten reopenings, eleven sends
    EXPECT_FALSE(install.transfer.UpdateRunning());
    // The device waits in update mode; the main window shows its panel.
    EXPECT_TRUE(d.device.BootloaderFound);
    EXPECT_EQ(d.device.panel().panel, device::Panel::Bootloader);
    EXPECT_EQ(simState(d.sim)["update_mode"], true);

    // The line is fine again: the next install starts right at the erase.
    ASSERT_EQ(d.sim.control("drop-ack off"), "ok");
    d.prompter.clear();
    install.log.clear();
    install.transfer.start(parsed(m), 33);
    EXPECT_EQ(install.transfer.phase(), FirmwareTransfer::Phase::FindUpdateMode);
    maintenance::runFirmwareTransfer(install.transfer, util::sleepWaiter());
    ASSERT_TRUE(install.transfer.succeeded()) << install.transfer.failure();
    EXPECT_TRUE(d.prompter.texts().empty());
    EXPECT_EQ(simFlash(d.sim), expectedFlash(m));
    EXPECT_EQ(simState(d.sim)["update_mode"], false);
    EXPECT_TRUE(d.device.DeviceFound);
}

TEST(FirmwareUpdate, BlankMemoryIsInitialisedWithTheDevicesClockCorrection) {
    // The initialisation question at connect is declined, so the memory is
    // still blank when the update checks it; and again after the restart.
    SimProcess sim({"--firmware", "32", "--hardware", "18", "--blank"});
    NoWaitWaiter waiter;
    device::Device dev(util::systemTimeOfDay(), waiter);
    dev.portCandidates = [&sim] { return std::vector<std::string>{sim.link()}; };
    ScriptedPrompter prompter;
    prompter.script({util::Button::Cancel, util::Button::Cancel});
    dev.Bt_ConnectClick(sim.link(), prompter);
    ASSERT_EQ(dev.lastVersionCheck(), device::VersionCheck::NotInitialised);
    ASSERT_EQ(sim.control("state").find("\"update_mode\":true"), std::string::npos);
    // A clock correction of its own, which the fresh configuration keeps.
    dev.request("TCSQJV-1234");
    ASSERT_TRUE(waitFor([&] { return timesCarriedOut(sim, "TCS") == 1; }));
    ASSERT_EQ(sim.control("eeprom").substr(0, 20), std::string(20, 'F'));
    Install install(dev, prompter);
    ASSERT_TRUE(install.run(imageFor(33, 9), 33)) << install.transfer.failure();
    auto mem = simEeprom(sim);
    ASSERT_EQ(mem.size(), 256u);
    EXPECT_EQ(std::string(mem.begin() + 42, mem.begin() + 56), "not configured");
    EXPECT_EQ(mem[59], 0xFF);
    EXPECT_EQ(mem[243], 2);
    EXPECT_EQ(mem[244], 1);
    EXPECT_EQ(mem[34], 48);  // 2.0 -> 2.1 after the initialisation
    EXPECT_EQ(mem[35], 24);
    EXPECT_EQ(mem[0], 0);
    std::int32_t correction = static_cast<std::int32_t>(mem[250] | mem[251] << 8 | mem[252] << 16 |
                                                        static_cast<std::uint32_t>(mem[253]) << 24);
    EXPECT_EQ(correction, -1234);
}

std::string writeFile(const TempDir& dir, const std::string& name, const std::string& text) {
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// One fault on the way into update mode or after the restart. After the
// restart the device is found again (block 0 read twice), its versions are
// read twice, and block 1 is read twice, written with the new repeat times
// and read back: "EB" 3 is the carry-over's first read. A reply garbled
// while the device answers costs nothing; a device that stops answering
// leaves the old repeat times (nothing is written from a read that did not
// come) and the update ends with a message that says the firmware runs with
// a configuration not adapted to it. A device silent right after the switch
// to update mode is said to be possibly there, old firmware untouched.
TEST(FirmwareUpdate, AFaultAroundTheRestartIsSaidAndNothingIsWrittenFromABadRead) {
    struct Case {
        const char* fault;
        bool succeeds;
        bool updateMode;     // the device waits in update mode afterwards
        bool intervalsSet;   // block 1 holds 2.1's repeat times
        std::string said;    // the message shown (empty: none)
    };
    const Case cases[] = {
        {"fault-at 3 silent EB", false, false, false,
         std::string(maintenance::texts::kNotAdapted) + maintenance::texts::kIntervalNoAnswer +
             maintenance::texts::kIntervalAdvice},
        {"fault-at 3 corrupt EB", true, false, true, ""},
        {"fault-at 5 drop-reply EB", true, false, true, ""},
        {"fault-at 2 corrupt VV", true, false, true, ""},
        {"fault-at 1 silent 0xFE", false, true, false, maintenance::texts::kUpdateModeNoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SimDevice d({"--firmware", "32", "--hardware", "18"});
        ASSERT_TRUE(d.ready());
        const auto before = simEeprom(d.sim);
        const auto flashBefore = simFlash(d.sim);
        ASSERT_EQ(d.sim.control(c.fault), "ok");
        Install install(d);
        Memory v21 = imageFor(33, 2);
        EXPECT_EQ(install.run(v21, 33), c.succeeds) << install.transfer.failure();
        EXPECT_TRUE(simFaultStruck(d.sim)) << "the fault never struck";
        const auto texts = d.prompter.texts();
        EXPECT_EQ(texts.empty() ? std::string() : texts.back(), c.said);
        EXPECT_FALSE(install.transfer.UpdateRunning());
        EXPECT_EQ(simState(d.sim)["update_mode"], c.updateMode);
        EXPECT_EQ(simFlash(d.sim), c.updateMode ? flashBefore : expectedFlash(v21));
        auto after = simEeprom(d.sim);
        ASSERT_EQ(after.size(), 256u);
        auto expected = before;
        if (c.intervalsSet) {
            expected[34] = 48;
            expected[35] = 24;
        }
        // Byte 254 is where the way out of update mode writes its 0.
        if (!c.updateMode) expected[254] = 0;
        EXPECT_EQ(after, expected);
    }
}

TEST(FirmwareCli, RepeatTimesLostAfterTheRestartEndWithExitCode16AndSaySo) {
    SimProcess sim({"--firmware", "32", "--hardware", "18"});
    ScopedSettings settings({sim.link()});
    TempDir dir;
    Memory m = imageFor(33, 13);
    std::string file = writeFile(dir, "fw.hex", hexImage(m));
    const auto before = simEeprom(sim);
    // Two block-0 reads at the start and two after the restart: the fifth
    // "EB" is block 1's first.
    ASSERT_EQ(sim.control("fault-at 5 unplug EB"), "ok");
    auto r = runCli({"--port", sim.link(), "firmware", "install", "--file", file, "--version", "2.1", "--hardware",
                     "1.2", "--yes"});
    EXPECT_EQ(r.exitCode, 16) << r.err;
    EXPECT_NE(r.err.find(maintenance::texts::kNotAdapted), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Tasten-Wiederholung"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ist installiert."), std::string::npos) << r.err;
    EXPECT_TRUE(simFaultStruck(sim));
    EXPECT_EQ(simFlash(sim), expectedFlash(m));
    auto after = simEeprom(sim);
    ASSERT_EQ(after.size(), 256u);
    EXPECT_EQ(after[34], before[34]);
    EXPECT_EQ(after[35], before[35]);
}

TEST(FirmwareCli, InstallFromFileShowsProgressAndTheWarningForOldHardware) {
    SimProcess sim({"--firmware", "32", "--hardware", "16"});
    ScopedSettings settings({sim.link()});
    TempDir dir;
    Memory m = imageFor(33, 11);
    std::string file = writeFile(dir, "fw.hex", hexImage(m));
    auto r = runCli({"--port", sim.link(), "firmware", "install", "--file", file, "--version", "2.1", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Hardware 1.0 answers "VB" below 17: the power-button warning.
    EXPECT_NE(r.err.find("ACHTUNG!"), std::string::npos);
    EXPECT_NE(r.err.find("0 % Die Firmware wird auf das Gerät übertragen"), std::string::npos);
    EXPECT_NE(r.err.find("% Das Gerät wird neu gestartet..."), std::string::npos);
    EXPECT_NE(r.err.find("Firmware 2.1 ist installiert."), std::string::npos);
    EXPECT_EQ(simFlash(sim), expectedFlash(m));
    EXPECT_EQ(simState(sim)["firmware"], 33);
}

TEST(FirmwareCli, DeclinedQuestionsLeaveTheDeviceAlone) {
    SimProcess sim({"--firmware", "33"});
    ScopedSettings settings({sim.link()});
    TempDir dir;
    std::string file = writeFile(dir, "fw.hex", hexImage(imageFor(32, 2)));
    auto flash = simFlash(sim);
    // Installing 2.0 over 2.1: the downgrade question, answered "Nein".
    auto r = runCli({"--port", sim.link(), "firmware", "install", "--file", file, "--version", "2.0", "--hardware", "1.2"},
                    "2\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Downgrade"), std::string::npos);
    EXPECT_EQ(simFlash(sim), flash);
    EXPECT_EQ(simState(sim)["firmware"], 33);
}

// What a refused install must leave as it found it.
struct Untouched {
    explicit Untouched(const SimProcess& s)
        : sim(s), flash(simFlash(s)), eeprom(s.control("eeprom")), firmware(simState(s)["firmware"]) {}
    void check() const {
        EXPECT_EQ(simState(sim)["update_mode"], false);
        EXPECT_EQ(simState(sim)["firmware"], firmware);
        EXPECT_EQ(simFlash(sim), flash);
        EXPECT_EQ(sim.control("eeprom"), eeprom);
    }
    const SimProcess& sim;
    std::vector<unsigned char> flash;
    std::string eeprom;
    int firmware;
};

TEST(FirmwareCli, DamagedImageIsRefusedBeforeTheDeviceIsTouched) {
    SimProcess sim({"--firmware", "32"});
    ScopedSettings settings({sim.link()});
    TempDir dir;
    auto lines = hexLines(imageFor(33, 4));
    lines[5].back() = lines[5].back() == '0' ? '1' : '0';  // checksum
    std::string damaged = writeFile(dir, "bad.hex", joinLines(lines));
    auto truncated = hexLines(imageFor(33, 4));
    truncated.resize(truncated.size() / 2);  // a download cut short
    std::string cut = writeFile(dir, "cut.hex", joinLines(truncated));
    const Untouched before(sim);

    auto r = runCli({"--port", sim.link(), "firmware", "install", "--file", damaged, "--version", "2.1", "--yes"});
    EXPECT_EQ(r.exitCode, 15);
    EXPECT_NE(r.err.find("Zeile 6: Die Prüfsumme stimmt nicht."), std::string::npos) << r.err;
    r = runCli({"--port", sim.link(), "firmware", "install", "--file", cut, "--version", "2.1", "--yes"});
    EXPECT_EQ(r.exitCode, 15);
    EXPECT_NE(r.err.find("Dateiende-Satz fehlt"), std::string::npos) << r.err;
    r = runCli({"--port", sim.link(), "firmware", "install", "--file", dir.file("none.hex"), "--version", "2.1"});
    EXPECT_EQ(r.exitCode, 12);
    before.check();
}

TEST(FirmwareCli, ImageForAnotherHardwareIsRefusedBeforeTheDeviceIsTouched) {
    SimProcess sim({"--firmware", "32", "--hardware", "18"});
    ScopedSettings settings({sim.link()});
    TempDir dir;
    std::string file = writeFile(dir, "fw.hex", hexImage(imageFor(33, 6)));
    const Untouched before(sim);
    struct Case {
        std::vector<std::string> extra;
        std::string input;
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        {{"--hardware", "1.0", "--yes"}, "", 15, maintenance::texts::kOtherHardware},
        // No hardware version given: the question, answered "Nein".
        {{}, "2\n", 1, "Die Firmware-Datei nennt keine Hardware-Version."},
        {{"--hardware", "1.x"}, "", 2, "--hardware"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--port", sim.link(), "firmware", "install", "--file", file, "--version", "2.1"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = runCli(args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    before.check();
}

TEST(FirmwareCli, ReinitialisationFollowsTheVersionTheDeviceReports) {
    // The file is 2.1, typed as 2.0 over a 2.0: the device reports 2.1 after
    // the restart, so the repeat intervals of 2.1 are set.
    SimProcess sim({"--firmware", "32", "--hardware", "18"});
    ScopedSettings settings({sim.link()});
    TempDir dir;
    std::string file = writeFile(dir, "fw.hex", hexImage(imageFor(33, 8)));
    auto r = runCli({"--port", sim.link(), "firmware", "install", "--file", file, "--version", "2.0", "--hardware",
                     "1.2", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Firmware-Version 2.1 statt 2.0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Firmware 2.1 ist installiert."), std::string::npos) << r.err;
    auto mem = simEeprom(sim);
    ASSERT_EQ(mem.size(), 256u);
    EXPECT_EQ(mem[34], 48);
    EXPECT_EQ(mem[35], 24);
}

TEST(FirmwareCli, FailedInitialisationOfABlankMemoryEndsWithExitCode16) {
    // A blank device waiting in update mode whose configuration memory
    // takes blocks but never acknowledges one.
    SimProcess sim({"--firmware", "32", "--hardware", "18", "--blank"});
    ASSERT_EQ(sim.control("bootloader"), "ok");
    ASSERT_EQ(sim.control("drop-block-ok on"), "ok");
    ScopedSettings settings({sim.link()});
    TempDir dir;
    Memory m = imageFor(33, 12);
    std::string file = writeFile(dir, "fw.hex", hexImage(m));
    auto r = runCli({"--port", sim.link(), "firmware", "install", "--file", file, "--version", "2.1", "--hardware",
                     "1.2", "--yes"});
    EXPECT_EQ(r.exitCode, 16) << r.err;
    EXPECT_NE(r.err.find(maintenance::texts::kConfigWriteFailed), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"Zurücksetzen\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nur zum Teil geschrieben"), std::string::npos) << r.err;  // the log line
    EXPECT_EQ(r.err.find("ist installiert."), std::string::npos) << r.err;
    // The firmware itself is in and running.
    EXPECT_EQ(simFlash(sim), expectedFlash(m));
    EXPECT_EQ(simState(sim)["update_mode"], false);
    EXPECT_EQ(simState(sim)["firmware"], 33);
}

}  // namespace
