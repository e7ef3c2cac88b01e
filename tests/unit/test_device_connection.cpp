/*
 * Tests how a Device finds, identifies, sets up and releases a receiver by running it against a
 * FakeReceiver served on a real path. A CountingWaiter adds up the waits the device asks for, and
 * a ScriptedPrompter records every message and answers questions. Each test sets up the fake's
 * replies, then starts the search or a manual connect. It then checks the device's flags and
 * outcome, its PanelState, the prompter's texts and the exact bytes the fake received. The fake
 * must be started before the device looks for it; the fixture's connect() and the manual-port
 * tests both keep that order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FakeReceiver.h"
#include "ScriptedPrompter.h"
#include "device/Device.h"
#include "device/DeviceTexts.h"
#include "device/WriteCheck.h"

using namespace rivo::device;
using rivo::test::CountingWaiter;
using rivo::test::FakeReceiver;
using rivo::test::ScriptedPrompter;
using rivo::util::Button;

namespace {

// Fixture whose SetUp replaces the device's port search and its hardware-version question, so no
// real ports are probed and no dialog opens.
struct Connection : ::testing::Test {
    FakeReceiver fake;
    CountingWaiter waiter;
    // Members are built in declaration order, so waiter already exists when device is given it.
    Device device{rivo::util::systemTimeOfDay(), waiter};
    ScriptedPrompter prompter;
    // Counts the calls to the hardware-version chooser; only the unknown-hardware test expects a
    // non-zero count.
    int hardwareChoices = 0;

    void SetUp() override {
        // The fake's path comes last, so a found device with PortName equal to fake.path() shows
        // the search stepped past a missing path and /dev/null first.
        device.portCandidates = [this] {
            return std::vector<std::string>{"/nonexistent/ttyACM0", "/dev/null", fake.path()};
        };
        device.chooseHardwareVersion = [this] {
            ++hardwareChoices;
            // DeviceVersion reads 255 when the chooser returns this, as
            // UnknownHardwareVersionAsksForItAndCancelMeansUnknown expects.
            return 255;
        };
    }
    void connect() {
        fake.start();
        device.startDevice(prompter);
    }
};

}  // namespace

// With every reply left at the fake's defaults, the normal search ends connected, fills every
// label and asks nothing.
TEST_F(Connection, StartupFindsDeviceAndReadsIdentity) {
    connect();
    EXPECT_TRUE(device.DeviceFound);
    EXPECT_FALSE(device.BootloaderFound);
    EXPECT_TRUE(device.connected());
    EXPECT_EQ(device.PortName, fake.path());
    EXPECT_EQ(device.lastOutcome(), ConnectOutcome::Connected);
    const PanelState& p = device.panel();
    EXPECT_EQ(p.panel, Panel::Connected);
    EXPECT_EQ(p.Lb_Version1, "1.2");
    EXPECT_EQ(p.Lb_Version2, "2.1");
    EXPECT_EQ(p.Lb_Ausfuehrung, "Expert");
    EXPECT_EQ(p.Lb_Devicename, "Wohnzimmer");
    EXPECT_EQ(p.Lb_Wakeup, "01.03.2026 / 07:05:00");
    EXPECT_FALSE(p.Lb_BasicHint);
    EXPECT_TRUE(p.Status_Timer);
    // Every function button is expected to be enabled.
    for (bool on : p.buttons) EXPECT_TRUE(on);
    EXPECT_TRUE(prompter.entries().empty());
    // Set-up, probe, second probe, then the identity reads in order.
    EXPECT_EQ(fake.received(), std::string("LQJV\xFER") + "VVVH" + std::string("EB\0EB\0", 6) + "VNWR");
}

// A probe answer of 1 makes the fake answer in update mode, so the search stops there and takes
// the edition the fake reports.
TEST_F(Connection, UpdateModeStopsTheSearchWithEdition) {
    fake.probeAnswer = 1;
    fake.edition = 2;
    connect();
    EXPECT_TRUE(device.BootloaderFound);
    EXPECT_FALSE(device.DeviceFound);
    EXPECT_TRUE(device.connected());
    EXPECT_EQ(device.Edition, 2);
    EXPECT_EQ(device.panel().panel, Panel::Bootloader);
    // Goes through every button index; only Bt_Firmware may be enabled in update mode.
    for (std::size_t i = 0; i < kFunctionButtons; ++i)
        EXPECT_EQ(device.panel().buttons[i], static_cast<FunctionButton>(i) == FunctionButton::Bt_Firmware);
}

// The first port answers but withholds its OK, so the device must drop it and go on to a second
// fake.
TEST_F(Connection, PortWithoutOkIsClosedAndSearchGoesOn) {
    FakeReceiver second;
    fake.answerOK = false;
    second.start();
    device.portCandidates = [&] { return std::vector<std::string>{fake.path(), second.path()}; };
    connect();
    EXPECT_TRUE(device.DeviceFound);
    EXPECT_EQ(device.PortName, second.path());
    // The first port was let go: it can be opened again.
    COMPort other;
    // A fresh COMPort can open the first path only if the device released its handle.
    EXPECT_NE(other.OpenComPort(fake.path()), kInvalidHandle);
}

// A silent fake leaves every candidate unanswered; no handle may stay open afterwards.
TEST_F(Connection, NothingAnsweringMeansNoDeviceAndNoOpenPort) {
    fake.silent = true;
    connect();
    EXPECT_FALSE(device.DeviceFound);
    EXPECT_FALSE(device.BootloaderFound);
    EXPECT_EQ(device.ComHandle, kInvalidHandle);
    EXPECT_EQ(device.panel().panel, Panel::NoDevice);
    EXPECT_EQ(device.lastOutcome(), ConnectOutcome::NoDevice);
}

TEST_F(Connection, AutoDetectWithoutDeviceSaysSo) {
    fake.silent = true;
    fake.start();
    // Passing no port name asks for the automatic search, which reports failure as exactly one
    // message.
    device.Bt_ConnectClick(std::nullopt, prompter);
    ASSERT_EQ(prompter.texts().size(), 1u);
    EXPECT_EQ(prompter.texts()[0],
              "Es konnte kein Rivomatic Device gefunden werden!\n\rVersuchen Sie eventuell den COM-Port manuell "
              "auszuwählen.");
}

TEST_F(Connection, ChosenPortThatCannotBeOpened) {
    // A chosen path that does not exist fails at opening, before any probe, and gives
    // OpenError::NotFound.
    device.Bt_ConnectClick(std::string("/nonexistent/ttyUSB3"), prompter);
    ASSERT_EQ(prompter.texts().size(), 1u);
    EXPECT_EQ(prompter.texts()[0],
              "Auf /nonexistent/ttyUSB3 kann nicht zugegriffen werden!\n\r\n\rEntweder ist der Port nicht vorhanden "
              "oder\n\rvon einem anderen Programm blockiert!\n\r\n\rHINWEIS:\n\rSie müssen zuerst Ihre "
              "Empfangssoftware\n\r(LIRC, MiriServer, EventGost, etc.) beenden,\n\rdamit der Port freigegeben wird.");
    EXPECT_EQ(device.lastOutcome(), ConnectOutcome::OpenFailed);
    EXPECT_EQ(device.lastOpenError(), OpenError::NotFound);
    EXPECT_EQ(device.panel().panel, Panel::NoDevice);
}

// Runs without the fixture because each case needs its own fake, device and prompter. A probe
// answer of 0, a missing OK or an identify reply of 7 each count as a foreign device.
TEST(ConnectionForeign, ChosenPortWithForeignDeviceIsRefused) {
    struct Case {
        std::uint8_t probe;
        bool ok;
        std::uint8_t identify;
        const char* message;  // before the port name / after it
    } cases[] = {
        {0x00, true, 2, "kein Brovi Rivomatic USB!"},
        {2, false, 2, "kein Rivomatic Gerät!"},
        {2, true, 7, "kein Brovi Rivomatic USB!"},
    };
    for (const auto& c : cases) {
        FakeReceiver fake;
        fake.probeAnswer = c.probe;
        fake.answerOK = c.ok;
        fake.identify = c.identify;
        fake.start();
        CountingWaiter waiter;
        Device device(rivo::util::systemTimeOfDay(), waiter);
        ScriptedPrompter prompter;
        device.Bt_ConnectClick(fake.path(), prompter);
        ASSERT_EQ(prompter.texts().size(), 1u);
        // The expected text is the fixed opening, the port path and the case's ending.
        EXPECT_EQ(prompter.texts()[0], "Das an " + fake.path() + " angeschlossene Gerät ist " + c.message);
        EXPECT_FALSE(device.DeviceFound);
        EXPECT_FALSE(device.connected());
        EXPECT_EQ(device.ComHandle, kInvalidHandle);
        EXPECT_EQ(device.lastOutcome(), ConnectOutcome::Foreign);
        EXPECT_EQ(device.panel().panel, Panel::NoDevice);
    }
}

// Connects by a chosen port, so the sent bytes differ from the search; only the first eight are
// compared.
TEST_F(Connection, ChosenPortIdentifiesWithVC) {
    fake.start();
    device.Bt_ConnectClick(fake.path(), prompter);
    EXPECT_TRUE(device.DeviceFound);
    EXPECT_EQ(device.panel().Lb_Devicename, "Wohnzimmer");
    // No discarded wait in the manual probe; "VC" before the versions.
    EXPECT_EQ(fake.received().substr(0, 8), std::string("LQJV\xFE") + "RVC");
}

// "Connect" shows the panel before it reads the edition. A fresh program
// knows no edition yet, which must not lock an Expert device out of its
// I/O and module buttons; a Basic device after an Expert one keeps them
// (their own checks refuse it).
TEST_F(Connection, ChosenPortUnlocksExpertButtonsAfterReadingTheEdition) {
    struct Case {
        int before, device;
        bool hint, ioEnabled;
    };
    // The cases are: fresh program with an Expert device, giving no hint and buttons on; fresh
    // program with a Basic device, giving the hint and buttons off; and Edition 1 before a Basic
    // device, giving no hint and buttons still on.
    for (Case c : {Case{0, 1, false, true}, Case{0, 0, true, false}, Case{1, 0, false, true}}) {
        SCOPED_TRACE("edition before " + std::to_string(c.before) + ", device " + std::to_string(c.device));
        FakeReceiver receiver;
        receiver.edition = static_cast<std::uint8_t>(c.device);
        receiver.start();
        // Each case gets a new device, while the fixture's waiter and prompter are shared across
        // cases and never checked here.
        Device d(rivo::util::systemTimeOfDay(), waiter);
        d.Edition = c.before;
        d.Bt_ConnectClick(receiver.path(), prompter);
        ASSERT_TRUE(d.DeviceFound);
        EXPECT_EQ(d.Edition, c.device);
        EXPECT_EQ(d.panel().Lb_BasicHint, c.hint);
        EXPECT_EQ(d.panel().enabled(FunctionButton::Bt_IO_Ports), c.ioEnabled);
        EXPECT_EQ(d.panel().enabled(FunctionButton::Bt_Modules), c.ioEnabled);
    }
}

TEST_F(Connection, UnsupportedFirmwareStillShowsTheName) {
    // The expectations show version bytes read as two hex digits: 34 is 0x22 and shows as 2.2,
    // just as 16 shows as 1.0 and 17 as 1.1.
    fake.firmware = 34;
    connect();
    ASSERT_EQ(prompter.texts().size(), 1u);
    EXPECT_EQ(prompter.texts()[0], texts::kFirmwareUnsupported);
    EXPECT_EQ(device.lastVersionCheck(), VersionCheck::UnsupportedFirmware);
    EXPECT_EQ(device.panel().Lb_Devicename, "Wohnzimmer");
    EXPECT_EQ(device.panel().Lb_Version2, "2.2");
    EXPECT_FALSE(device.panel().Status_Timer);
    // An unsupported firmware stops the timer and disables every button, yet the name is still
    // read and shown.
    for (bool on : device.panel().buttons) EXPECT_FALSE(on);
}

TEST_F(Connection, UnsupportedHardware) {
    // Hardware 17, shown as 1.1, gives just the unsupported-hardware message.
    fake.hardware = 17;
    connect();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{texts::kHardwareUnsupported});
    EXPECT_EQ(device.lastVersionCheck(), VersionCheck::UnsupportedHardware);
    EXPECT_EQ(device.panel().Lb_Version1, "1.1");
}

TEST_F(Connection, UnknownHardwareVersionAsksForItAndCancelMeansUnknown) {
    // A hardware byte of 0 counts as unknown, so the chooser is asked exactly once.
    fake.hardware = 0;
    connect();
    EXPECT_EQ(hardwareChoices, 1);
    EXPECT_EQ(device.DeviceVersion, 255);
    EXPECT_EQ(device.panel().Lb_Version1, "unbekannt");
    EXPECT_EQ(device.panel().Lb_Devicename, "unbekannt");
    EXPECT_EQ(device.panel().Lb_Ausfuehrung, "unbekannt");
    EXPECT_EQ(device.lastVersionCheck(), VersionCheck::UnknownHardware);
}

TEST_F(Connection, ChosenHardwareVersionIsTaken) {
    // Hardware 255 also asks; the chooser's answer of 16 is taken and the check ends Ok.
    fake.hardware = 255;
    device.chooseHardwareVersion = [] { return 16; };
    connect();
    EXPECT_EQ(device.DeviceVersion, 16);
    EXPECT_EQ(device.panel().Lb_Version1, "1.0");
    EXPECT_EQ(device.lastVersionCheck(), VersionCheck::Ok);
}

// All-0xFF memory reads as blank. With nothing scripted, the prompter's answer to the single
// question lets the fresh image be written.
TEST_F(Connection, BlankMemoryIsInitialisedAfterAsking) {
    fake.eeprom.fill(0xFF);
    connect();
    ASSERT_EQ(prompter.entries().size(), 1u);
    EXPECT_TRUE(prompter.entries()[0].question);
    EXPECT_EQ(prompter.texts()[0], texts::kNotInitialised);
    EXPECT_EQ(device.lastVersionCheck(), VersionCheck::Ok);
    // The fresh image is 256 bytes, written as eight blocks of 32, and every byte not set below is
    // expected to be zero.
    std::array<std::uint8_t, 256> expected{};
    // Copies the 14 letters of the text without a terminating zero.
    std::memcpy(expected.data() + 42, "not configured", 14);
    expected[243] = 2;
    expected[244] = 1;
    expected[250] = 0x54;
    expected[251] = 0xFA;
    expected[252] = 0xFF;
    expected[253] = 0xFF;
    // The fake's memory is read while holding its lock.
    auto lock = fake.lock();
    EXPECT_EQ(fake.eeprom, expected);
    EXPECT_EQ(waiter.total, 800u);  // 100 ms after each of the eight blocks
}

// The fresh image replaces the whole configuration: only two reads of block
// 0 that both look blank count, so a memory that reads blank once is
// neither asked about nor written.
// Two reads of block 0 that disagree leave it unknown whether the memory is
// blank: neither the fresh image is offered nor the memory taken as
// configured.
TEST_F(Connection, BlankMemoryMustReadBlankTwice) {
    fake.eeprom.fill(0xFF);
    // Garbles the fake's block read so the two reads of block 0 disagree.
    fake.garbleBlockRead = 2;
    connect();
    ASSERT_EQ(prompter.texts().size(), 1u);
    EXPECT_NE(prompter.texts()[0].find("zweimal verschieden"), std::string::npos) << prompter.texts()[0];
    EXPECT_EQ(device.lastVersionCheck(), VersionCheck::MemoryUnclear);
    EXPECT_FALSE(device.panel().Status_Timer);
    // No "EC" in the received bytes means not a single block write was sent.
    EXPECT_EQ(fake.received().find("EC"), std::string::npos);
    auto lock = fake.lock();
    EXPECT_EQ(fake.eeprom[42], 0xFF);
}

TEST_F(Connection, BlankMemoryDeclinedLeavesDeviceUnusable) {
    fake.eeprom.fill(0xFF);
    // Scripts Cancel as the answer to the initialise question, so the memory must stay untouched.
    prompter.script({Button::Cancel});
    connect();
    EXPECT_EQ(device.lastVersionCheck(), VersionCheck::NotInitialised);
    EXPECT_FALSE(device.panel().Status_Timer);
    auto lock = fake.lock();
    EXPECT_EQ(fake.eeprom[0], 0xFF);
}

TEST_F(Connection, UnacknowledgedBlockStopsInitialisation) {
    fake.eeprom.fill(0xFF);
    // The fake leaves writes unacknowledged, so the first unanswered block ends the transfer and a
    // second message follows the question.
    fake.ackWrites = false;
    connect();
    ASSERT_EQ(prompter.texts().size(), 2u);
    EXPECT_EQ(prompter.texts()[1], std::string("Beim Übertragen der Konfiguration ist ein Fehler aufgetreten!\n") +
                                       kPartialWrite);
    // Neither blank nor configured: the connection does not go on.
    EXPECT_EQ(device.lastVersionCheck(), VersionCheck::NotInitialised);
    EXPECT_FALSE(device.panel().Status_Timer);
    // Only the first block went out.
    std::string rx = fake.received();
    // "EC" followed by block index 1 never appears, so writing stopped after block 0.
    EXPECT_EQ(rx.find("EC\x01"), std::string::npos);
}

TEST_F(Connection, FirmwareOneZeroWritesBlocksBare) {
    // Firmware 16 takes the older write path, where block 0 goes out as "EC" and three zero bytes.
    fake.firmware = 16;
    fake.eeprom.fill(0xFF);
    connect();
    std::string rx = fake.received();
    EXPECT_NE(rx.find(std::string("EC\0\0\0", 5)), std::string::npos);
    // The search starts at index 4 to step past the set-up bytes at the start.
    EXPECT_EQ(rx.find("QJV", 4), std::string::npos);  // only the set-up's "LQJV"
    auto lock = fake.lock();
    // Byte 42 holds 'n', the first letter of the written name.
    EXPECT_EQ(fake.eeprom[42], 'n');
}

TEST_F(Connection, EmptyNameDisabledWakeupAndBasicEdition) {
    fake.name = "";
    // Five zero bytes of wake-up time show as "deaktiviert"; edition 0 shows as Basic with the
    // hint.
    fake.wakeup = std::string(5, '\0');
    fake.edition = 0;
    connect();
    const PanelState& p = device.panel();
    EXPECT_EQ(p.Lb_Devicename, "");
    EXPECT_EQ(p.Lb_Wakeup, "deaktiviert");
    EXPECT_EQ(p.Lb_Ausfuehrung, "Basic");
    EXPECT_TRUE(p.Lb_BasicHint);
    EXPECT_FALSE(p.enabled(FunctionButton::Bt_IO_Ports));
    EXPECT_FALSE(p.enabled(FunctionButton::Bt_Modules));
    // Basic disables only the I/O and module buttons; Remote stays enabled.
    EXPECT_TRUE(p.enabled(FunctionButton::Bt_Remote));
}

TEST_F(Connection, NameBytesAreWindows1252) {
    // The name byte 0xFC is Windows-1252 for ü and must arrive as UTF-8.
    fake.name = "K\xFC" "che";
    connect();
    EXPECT_EQ(device.panel().Lb_Devicename, "Küche");
}

TEST_F(Connection, StatusPollShowsClockAndUnplugSwitchesToNoDevice) {
    connect();
    // The first poll only reads the clock; the poll after unplug finds the port gone and drops to
    // the no-device panel.
    device.Status_TimerTimer(prompter);
    EXPECT_EQ(device.panel().Lb_Zeit, "01.03.2026 / 07:05:09");
    fake.unplug();
    device.Status_TimerTimer(prompter);
    EXPECT_EQ(device.panel().panel, Panel::NoDevice);
    EXPECT_EQ(device.ComHandle, kInvalidHandle);
    EXPECT_FALSE(device.DeviceFound);
    // The timer stays on: the next tick searches again.
    EXPECT_TRUE(device.panel().Status_Timer);
}

// Gets to the no-device state first, then swaps the startup sequence for one that re-enters the
// timer and the update-mode check, as a message box's loop could.
TEST_F(Connection, ReDetectionNeverRunsNested) {
    connect();
    fake.unplug();
    device.Status_TimerTimer(prompter);
    ASSERT_EQ(device.ComHandle, kInvalidHandle);
    int runs = 0, nested = 0;
    device.startupSequence = [&](rivo::util::Prompter& p) {
        ++runs;
        // What a message box's event loop would do: the timer fires again.
        device.Status_TimerTimer(p);
        device.CheckBootloaderStatus(p);
        if (runs > 1) ++nested;
    };
    device.Status_TimerTimer(prompter);
    // One run and no nesting show that a re-detection started while another runs is skipped.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(nested, 0);
}

TEST_F(Connection, ResetLeavesUpdateModeAndStartsAgain) {
    fake.probeAnswer = 1;
    // Reset is only meaningful in update mode, so the test first connects that way; the swapped
    // startup sequence just counts restarts.
    connect();
    ASSERT_TRUE(device.BootloaderFound);
    int restarts = 0;
    device.startupSequence = [&](rivo::util::Prompter&) { ++restarts; };
    std::size_t before = fake.received().size();
    device.Bt_ResetClick(prompter);
    // Takes the five bytes sent after the earlier length as the reset sequence, which is followed
    // by a 500 ms wait in total.
    EXPECT_EQ(fake.receivedSince(before, 5), std::string("\x05\x01\xFE\x00\xFF", 5));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(waiter.total, 500u);
    EXPECT_FALSE(device.connected());
}

TEST_F(Connection, ResetWithoutUpdateModeOnlyShowsNoDevice) {
    int restarts = 0;
    device.startupSequence = [&](rivo::util::Prompter&) { ++restarts; };
    // Without a device in update mode, reset neither sends nor restarts; it only shows the
    // no-device panel.
    device.Bt_ResetClick(prompter);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(device.panel().panel, Panel::NoDevice);
}

TEST_F(Connection, ClosingSequences) {
    connect();
    std::size_t before = fake.received().size();
    device.closeByWindow();
    // Closing by the window sends "I" and waits 100 ms, while closing by the menu sends "C".
    EXPECT_EQ(fake.receivedSince(before, 1), "I");
    EXPECT_EQ(waiter.total, 100u);
    EXPECT_FALSE(device.connected());

    // Reconnects to the same running fake so the second closing path can be checked.
    device.startDevice(prompter);
    ASSERT_TRUE(device.connected());
    before = fake.received().size();
    device.closeByMenu();
    EXPECT_EQ(fake.receivedSince(before, 1), "C");
    EXPECT_FALSE(device.connected());
}

TEST_F(Connection, GarbageRepliesNeverCrash) {
    // The count byte is 200 and each 0xFF turns into the two UTF-8 bytes of ÿ, which gives 400
    // bytes in the label.
    fake.name = std::string(200, '\xFF');  // count 200, then 0xFF bytes
    fake.clock = "\x01";                   // short reply
    fake.wakeup = "\xFF\xFF\xFF\xFF\xFF";
    connect();
    EXPECT_EQ(device.panel().Lb_Devicename.size(), 400u);  // 200 x "ÿ"
    // A status check then takes the 0xFF month as invalid and drops to the no-device panel instead
    // of failing.
    device.CheckDeviceStatus();
    EXPECT_EQ(device.panel().panel, Panel::NoDevice);  // month read as 0xFF
}
