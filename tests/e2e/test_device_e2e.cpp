/*
 * End-to-end tests for a Device talking to a SimProcess whose link path is put into the settings
 * through ScopedSettings. Each test starts its own SimProcess and changes its behaviour through
 * control() strings such as "bootloader", "unplug" or "silent on". It then drives the Device as
 * the desktop program would, through startDevice, Bt_ConnectClick and Status_TimerTimer, and
 * checks the panel state, the prompter's messages and the simulator's memory. The CLI tests run
 * the terminal program through runCli instead, and check its JSON output and its exit codes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>

#include "CliRunner.h"
#include "HangGuard.h"
#include "ScriptedPrompter.h"
#include "SimDevice.h"
#include "SimProcess.h"
#include "app/Settings.h"
#include "device/Device.h"
#include "device/DeviceTexts.h"

using namespace rivo::device;
using namespace rivo::test;
using rivo::util::Button;

namespace {

// A Waiter whose waitMs returns at once, so no wait the Device asks of it adds time to the timings
// measured below.
class NoWait : public rivo::util::Waiter {
public:
    void waitMs(unsigned) override {}
};

// The device as the desktop program sets it up: ports from the settings file.
// Its time of day is the system's until a test stops it.
struct Session {
    NoWait waiter;
    StoppableClock clock;
    // The Device is constructed from clock and waiter, so both are declared above it: members are
    // built in declaration order.
    Device device{clock, waiter};
    ScriptedPrompter prompter;
    Session() {
        // The lambda reads the settings each time it is called, so a ScopedSettings made before
        // the Session, or changed later, is what a search sees.
        device.portCandidates = [] {
            std::vector<std::string> paths;
            for (const auto& c : rivo::app::currentPortCandidates()) paths.push_back(c.path);
            return paths;
        };
        // Answers 255 to any hardware-version question, without asking through the prompter.
        device.chooseHardwareVersion = [] { return 255; };
    }
};

// The clock label's shape, e.g. "24.12.2030 / 18:30:00".
const std::regex kClockFormat(R"(\d\d\.\d\d\.\d{4} / \d\d:\d\d:\d\d)");

}  // namespace

// A search over a single settings port connects and fills every identity label. Hardware 18 shows
// as "1.2", firmware 33 as "2.1" and edition 1 as "Expert". No prompter entry means the start-up
// raised no message.
TEST(DeviceE2E, SearchFindsStandInThroughSettingsAndReadsIdentity) {
    SimProcess sim({"--hardware", "18", "--firmware", "33", "--edition", "1", "--name", "Wohnzimmer"});
    ScopedSettings settings({sim.link()});
    Session s;
    s.device.startDevice(s.prompter);
    ASSERT_TRUE(s.device.DeviceFound);
    EXPECT_EQ(s.device.PortName, sim.link());
    const PanelState& p = s.device.panel();
    EXPECT_EQ(p.panel, Panel::Connected);
    EXPECT_EQ(p.Lb_Version1, "1.2");
    EXPECT_EQ(p.Lb_Version2, "2.1");
    EXPECT_EQ(p.Lb_Ausfuehrung, "Expert");
    EXPECT_EQ(p.Lb_Devicename, "Wohnzimmer");
    EXPECT_FALSE(p.Lb_Wakeup.empty());
    EXPECT_TRUE(p.Status_Timer);
    EXPECT_TRUE(s.prompter.entries().empty());
    // One timer tick fills Lb_Zeit from the device's clock and leaves the panel connected.
    s.device.Status_TimerTimer(s.prompter);
    EXPECT_TRUE(std::regex_match(p.Lb_Zeit, kClockFormat)) << p.Lb_Zeit;
    EXPECT_EQ(p.panel, Panel::Connected);
}

TEST(DeviceE2E, UpdateModeWithEditionAndResetBackToNormal) {
    SimProcess sim({"--edition", "2"});
    ScopedSettings settings({sim.link()});
    // The switch to the boot loader happens before the Session exists, so the very first search
    // meets the update mode.
    ASSERT_EQ(sim.control("bootloader"), "ok");
    Session s;
    s.device.startDevice(s.prompter);
    ASSERT_TRUE(s.device.BootloaderFound);
    EXPECT_FALSE(s.device.DeviceFound);
    EXPECT_EQ(s.device.Edition, 2);
    EXPECT_EQ(s.device.panel().panel, Panel::Bootloader);
    EXPECT_TRUE(s.device.panel().enabled(FunctionButton::Bt_Firmware));
    EXPECT_FALSE(s.device.panel().enabled(FunctionButton::Bt_Remote));
    // The reset brings back the normal firmware. Edition 2 then shows as "Expert (PCI)", while the
    // update mode showed only the number.
    s.device.Bt_ResetClick(s.prompter);
    EXPECT_TRUE(s.device.DeviceFound);
    EXPECT_EQ(s.device.panel().panel, Panel::Connected);
    EXPECT_EQ(s.device.panel().Lb_Ausfuehrung, "Expert (PCI)");
}

TEST(DeviceE2E, ForeignDeviceOnChosenPortIsRefused) {
    struct Case {
        const char* mode;
        const char* ending;
    } cases[] = {{"on", "kein Brovi Rivomatic USB!"}, {"ok", "kein Rivomatic Gerät!"}, {"vc", "kein Brovi Rivomatic USB!"}};
    SimProcess sim;
    for (const auto& c : cases) {
        ASSERT_EQ(sim.control(std::string("foreign ") + c.mode), "ok");
        // A new Session for each case, so no connection state from an earlier case is carried
        // over. Only the SimProcess is shared.
        Session s;
        s.device.Bt_ConnectClick(sim.link(), s.prompter);
        EXPECT_EQ(s.prompter.texts(),
                  std::vector<std::string>{"Das an " + sim.link() + " angeschlossene Gerät ist " + c.ending})
            << c.mode;
        EXPECT_FALSE(s.device.DeviceFound);
        EXPECT_FALSE(s.device.connected());
        EXPECT_EQ(s.device.panel().panel, Panel::NoDevice);
    }
    // The refused port was let go: the real device connects afterwards.
    ASSERT_EQ(sim.control("foreign off"), "ok");
    Session s;
    s.device.Bt_ConnectClick(sim.link(), s.prompter);
    EXPECT_TRUE(s.device.DeviceFound);
}

// Firmware 34 gives exactly one message. The name and the version are still read, but the status
// timer stays off and every function button is disabled.
TEST(DeviceE2E, UnsupportedFirmwareGivesMessageAndStillReadsName) {
    SimProcess sim({"--firmware", "34", "--name", "Küche"});
    ScopedSettings settings({sim.link()});
    Session s;
    s.device.startDevice(s.prompter);
    EXPECT_EQ(s.prompter.texts(), std::vector<std::string>{texts::kFirmwareUnsupported});
    EXPECT_EQ(s.device.panel().Lb_Devicename, "Küche");
    EXPECT_EQ(s.device.panel().Lb_Version2, "2.2");
    EXPECT_FALSE(s.device.panel().Status_Timer);
    for (bool on : s.device.panel().buttons) EXPECT_FALSE(on);
}

// The --blank memory starts with 0xFF. The one prompt at start-up is the not-initialised question,
// and the version check after it is Ok.
TEST(DeviceE2E, BlankMemoryIsInitialisedByteForByte) {
    SimProcess sim({"--blank", "--hardware", "18", "--firmware", "33"});
    ScopedSettings settings({sim.link()});
    auto before = simEeprom(sim);
    ASSERT_EQ(before.size(), 256u);
    EXPECT_EQ(before[0], 0xFF);
    Session s;
    s.device.startDevice(s.prompter);
    ASSERT_EQ(s.prompter.entries().size(), 1u);
    EXPECT_EQ(s.prompter.texts()[0], texts::kNotInitialised);
    EXPECT_EQ(s.device.lastVersionCheck(), VersionCheck::Ok);
    // The whole 256-byte image is compared, so any write beyond the initialisation fails the test:
    // zeros, "not configured" from offset 42, and the fixed bytes set below.
    std::vector<unsigned char> expected(256, 0);
    const std::string name = "not configured";
    std::copy(name.begin(), name.end(), expected.begin() + 42);
    expected[243] = 2;
    expected[244] = 1;
    expected[250] = 0x54;
    expected[251] = 0xFA;
    expected[252] = 0xFF;
    expected[253] = 0xFF;
    EXPECT_EQ(simEeprom(sim), expected);
}

TEST(DeviceE2E, BlankMemoryDeclinedStaysBlank) {
    SimProcess sim({"--blank"});
    ScopedSettings settings({sim.link()});
    Session s;
    // Cancel answers the initialisation question, so nothing is written and byte 42, where the
    // name would start, keeps its 0xFF.
    s.prompter.script({Button::Cancel});
    s.device.startDevice(s.prompter);
    EXPECT_EQ(s.device.lastVersionCheck(), VersionCheck::NotInitialised);
    auto mem = simEeprom(sim);
    ASSERT_EQ(mem.size(), 256u);
    EXPECT_EQ(mem[42], 0xFF);
}

TEST(DeviceE2E, UnplugIsNoticedWithinOnePollAndReplugReconnects) {
    SimProcess sim({"--name", "Flur"});
    ScopedSettings settings({sim.link()});
    Session s;
    s.device.startDevice(s.prompter);
    ASSERT_TRUE(s.device.DeviceFound);
    ASSERT_EQ(sim.control("unplug"), "ok");
    // With the time of day stopped no byte time-out ends the poll: it is
    // over because the hang-up was seen.
    s.clock.stopAt(StoppableClock::kNoon);
    EXPECT_TRUE(endsBeforeTheGuard(s.clock, [&] { s.device.Status_TimerTimer(s.prompter); }));
    // The clock runs again before the next ticks, so their searches and time-outs behave normally.
    s.clock.run();
    EXPECT_EQ(s.device.panel().panel, Panel::NoDevice);
    EXPECT_FALSE(s.device.DeviceFound);
    // Still unplugged: the next tick searches and finds nothing.
    s.device.Status_TimerTimer(s.prompter);
    EXPECT_EQ(s.device.panel().panel, Panel::NoDevice);
    ASSERT_EQ(sim.control("replug"), "ok");
    // After the replug a single tick searches, reconnects and reads the name again, without any
    // message.
    s.device.Status_TimerTimer(s.prompter);
    EXPECT_TRUE(s.device.DeviceFound);
    EXPECT_EQ(s.device.panel().panel, Panel::Connected);
    EXPECT_EQ(s.device.panel().Lb_Devicename, "Flur");
    EXPECT_TRUE(s.prompter.entries().empty());
}

TEST(DeviceE2E, SilentDeviceEndsEveryReadAfterItsTimeout) {
    SimProcess sim;
    ScopedSettings settings({sim.link()});
    Session s;
    s.device.startDevice(s.prompter);
    ASSERT_TRUE(s.device.DeviceFound);
    ASSERT_EQ(sim.control("silent on"), "ok");
    // The reply's byte time-out, and the flushes before and after it.
    double poll = timedMs([&] { s.device.CheckDeviceStatus(); });
    EXPECT_EQ(s.device.panel().panel, Panel::NoDevice);
    // The lower bound shows the byte time-out was waited for. The upper bound shows it was waited
    // for once, not once per retry.
    EXPECT_GE(poll, kByteTimeoutMs);
    EXPECT_NO_HANG(poll, kByteTimeoutMs + 20);
    // The probe's byte time-out and the wait for a late byte.
    double search = timedMs([&] { s.device.startDevice(s.prompter); });
    EXPECT_FALSE(s.device.DeviceFound);
    EXPECT_FALSE(s.device.connected());
    EXPECT_GE(search, kByteTimeoutMs);
    EXPECT_NO_HANG(search, 2 * kByteTimeoutMs);
}

// The first search fails on the garbled probe answer. The second one connects, which it could not
// do if the first had kept the port open.
TEST(DeviceE2E, CorruptProbeAnswerLeavesNoPortOpen) {
    SimProcess sim;
    ScopedSettings settings({sim.link()});
    Session s;
    ASSERT_EQ(sim.control("corrupt"), "ok");
    s.device.startDevice(s.prompter);
    EXPECT_FALSE(s.device.connected());
    s.device.startDevice(s.prompter);
    EXPECT_TRUE(s.device.DeviceFound);
}

// Hardware 16 shows as "1.0", firmware 17 as "1.1" and edition 0 as "Basic". The wake-up is either
// "deaktiviert" or a time with its seconds at 00.
TEST(DeviceE2E, CliInfoJson) {
    SimProcess sim({"--hardware", "16", "--firmware", "17", "--edition", "0", "--name", "Büro"});
    ScopedSettings settings({sim.link()});
    CliResult r = runCli({"--json", "info"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["port"], sim.link());
    EXPECT_EQ(j["hardware_version"], "1.0");
    EXPECT_EQ(j["firmware_version"], "1.1");
    EXPECT_EQ(j["edition"], "Basic");
    EXPECT_EQ(j["name"], "Büro");
    EXPECT_TRUE(std::regex_match(j["clock"].get<std::string>(), kClockFormat)) << j["clock"];
    EXPECT_TRUE(j["wakeup"] == "deaktiviert" ||
                std::regex_match(j["wakeup"].get<std::string>(), std::regex(R"(\d\d\.\d\d\.\d{4} / \d\d:\d\d:00)")));
    // The terminal let go of the device with "I": it can be opened again.
    COMPort port;
    // The open succeeds only if the CLI has let the port go.
    EXPECT_NE(port.OpenComPort(sim.link()), kInvalidHandle);
}

TEST(DeviceE2E, CliExitCodesTellFailuresApart) {
    SimProcess sim({"--firmware", "34"});
    ScopedSettings settings({sim.link()});
    // Exit codes seen here: 7 for unsupported firmware, 6 for a foreign device on an explicit
    // port, 3 when the search finds nothing, and 4 when the port is busy.
    EXPECT_EQ(runCli({"info"}).exitCode, 7);  // unsupported firmware
    ASSERT_EQ(sim.control("foreign on"), "ok");
    CliResult foreign = runCli({"--port", sim.link(), "status"});
    EXPECT_EQ(foreign.exitCode, 6);
    EXPECT_NE(foreign.err.find("kein Brovi Rivomatic USB!"), std::string::npos);
    // The foreign mode is still on, so the search over the settings port refuses the only
    // candidate.
    EXPECT_EQ(runCli({"status"}).exitCode, 3);  // the search finds nothing
    COMPort holder;
    ASSERT_EQ(sim.control("foreign off"), "ok");
    // The port is held only after the foreign mode is off, so the busy port is the one reason left
    // for the CLI to fail.
    ASSERT_NE(holder.OpenComPort(sim.link()), kInvalidHandle);
    CliResult busy = runCli({"--port", sim.link(), "info"});
    EXPECT_EQ(busy.exitCode, 4);
}

TEST(DeviceE2E, CliPortsListsTheSettingsPort) {
    SimProcess sim;
    // The settings list two ports. /dev/null can be opened, yet it is not reported as usable.
    ScopedSettings settings({sim.link(), "/dev/null"});
    CliResult r = runCli({"--json", "ports"});
    ASSERT_EQ(r.exitCode, 0);
    auto j = nlohmann::json::parse(r.out);
    // The list may hold more than the settings' two entries. It is only checked that those two
    // come first, in settings order.
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[0]["path"], sim.link());
    EXPECT_EQ(j[0]["usable"], true);
    EXPECT_EQ(j[1]["path"], "/dev/null");
    EXPECT_EQ(j[1]["usable"], false);
}

// Hardware 0 is not a known version, so start-up asks which one to write. Here --init answers that
// question.
TEST(DeviceE2E, CliWritesAnUnknownHardwareVersionWithInit) {
    SimProcess sim({"--hardware", "0", "--edition", "0"});
    ScopedSettings settings({sim.link()});
    // --init takes the suggested (last) version for a Basic device: v1.2.
    CliResult r = runCli({"--init", "--json", "info"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["hardware_version"], "1.2");
    EXPECT_NE(r.err.find("Führen Sie diesen Vorgang nur mit einem Rivomatic USB aus!"), std::string::npos);
    // The device keeps it: the next start-up does not ask again.
    CliResult again = runCli({"--json", "info"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out)["hardware_version"], "1.2");
    // The second run's stderr does not mention the hardware version, so nothing was asked.
    EXPECT_EQ(again.err.find("Hardware-Version"), std::string::npos);
}

// In update mode the CLI exits with 8 but still prints JSON. It reports the mode and the edition
// name, with 3 showing as "Basic extern".
TEST(DeviceE2E, CliUpdateModeIsReportedWithItsOwnCode) {
    SimProcess sim({"--edition", "3"});
    ScopedSettings settings({sim.link()});
    ASSERT_EQ(sim.control("bootloader"), "ok");
    CliResult r = runCli({"--json", "info"});
    EXPECT_EQ(r.exitCode, 8);
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["mode"], "update");
    EXPECT_EQ(j["edition"], "Basic extern");
}

// SimDevice gives a Device already connected to the normal firmware. After a raw request, readByte
// returns the reply byte.
TEST(DeviceE2E, SimDeviceHelperConnectsToTheNormalFirmware) {
    SimDevice d({"--firmware", "17", "--name", "Helfer"});
    ASSERT_TRUE(d.ready());
    EXPECT_EQ(d.device.FirmwareVersion, 17);
    EXPECT_EQ(d.device.panel().Lb_Devicename, "Helfer");
    d.device.request("VH");
    EXPECT_EQ(d.device.readByte(), 1);
}
