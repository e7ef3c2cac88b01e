#pragma once
// The connection to the receiver: finding it, identifying it, deciding
// whether this program supports it, and watching it once connected. Owns the
// serial link and the connection state every other part reads.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/COMPort.h"
#include "device/PanelState.h"
#include "device/WriteCheck.h"
#include "util/Clock.h"
#include "util/Prompter.h"

namespace rivo::device {

// How the last connection attempt ended, for front ends that must tell the
// cases apart (the terminal's exit codes); the window only shows the panel.
enum class ConnectOutcome {
    None,          // nothing tried yet
    Connected,     // normal firmware answered the probe and "OK"
    Bootloader,    // the port leads to the update mode
    NoDevice,      // no port answered
    OpenFailed,    // the chosen port could not be opened (see openError)
    Foreign,       // the chosen port answered, but not as this device
};

// Why checkVersions refused the device.
enum class VersionCheck {
    NotRun,
    Ok,
    UnknownHardware,      // no hardware version, none chosen
    UnsupportedHardware,
    UnsupportedFirmware,
    NotInitialised,       // blank configuration memory, initialisation declined
    MemoryUnclear,        // block 0 read twice unlike, or cut short: blank or not is unknown
    VersionsUnclear,      // versions that would refuse the device, read twice more unlike or not at all
};

class Device {
public:
    Device(util::TimeOfDay& clock = util::systemTimeOfDay(), util::Waiter& waiter = util::sleepWaiter());
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // ---- connection state (read by every part) ----
    PortHandle ComHandle = kInvalidHandle;
    std::string PortName;
    bool DeviceFound = false;
    bool BootloaderFound = false;
    int DeviceVersion = 0;
    int FirmwareVersion = 0;
    int Edition = 0;
    std::set<int> SupportedDeviceVersions{16, 18};
    std::set<int> SupportedFirmwareVersions{16, 17, 18, 32, 33};

    COMPort& port() { return port_; }
    util::Waiter& waiter() { return waiter_; }
    const PanelState& panel() const { return panel_; }
    ConnectOutcome lastOutcome() const { return outcome_; }
    OpenError lastOpenError() const { return openError_; }
    VersionCheck lastVersionCheck() const { return versionCheck_; }
    // Why the versions stayed unclear (VersionCheck::VersionsUnclear):
    // NoAnswer or ReadsDiffer.
    WriteCheck lastVersionReads() const { return versionReads_; }
    // Ports the last search could not open, and why (busy, no permission).
    const std::vector<std::pair<std::string, OpenError>>& searchOpenErrors() const { return searchErrors_; }
    // True while ComHandle is an open port.
    bool connected() const { return port_.isOpen(ComHandle); }

    // ---- hooks the front end provides ----
    // Ports for the automatic search, asked afresh on every search.
    std::function<std::vector<std::string>()> portCandidates;
    // The hardware-version choice for a device that does not know its own:
    // the version byte, or 255 when the user cancelled.
    std::function<int()> chooseHardwareVersion;
    // The whole start-up sequence, which re-detection and "Reset" run again;
    // by default its device half (startDevice). The main window adds the
    // settings file and the update check.
    std::function<void(util::Prompter&)> startupSequence;

    // ---- discovery and connection ----
    void SearchForDevice();
    // "Connect": std::nullopt = "Auto-Detect", else the chosen port.
    void Bt_ConnectClick(const std::optional<std::string>& chosenPort, util::Prompter& prompter);
    // The device half of the start-up sequence: search, then connection start.
    void startDevice(util::Prompter& prompter);

    // ---- identity ----
    void GetVersionsFromDevice();
    void GetDeviceName();
    void GetWakeupTime();
    bool checkVersions(util::Prompter& prompter);
    // Reads once more what the connection read and shows (versions and
    // edition, and the name and wake-up time when they were read): Ok when
    // every reply came whole both times and agrees, so that a reply lost or
    // garbled at the connection is never printed as the device's.
    WriteCheck confirmConnectionReads();
    // Reads the versions twice more: Ok when both came whole and agree, and
    // they are then the device's (also for confirmConnectionReads); left as
    // they were otherwise.
    WriteCheck rereadVersions();
    // The clock label, as the status poll fills it, from a clock read
    // elsewhere ("TR": year - 2000, month, day, hour, minute, second).
    void showClock(const std::array<std::uint8_t, 6>& tr);
    bool initializeEEPROM(util::Prompter& prompter);
    // The 256 bytes initializeEEPROM writes, for the given versions.
    static std::array<std::uint8_t, 256> freshConfiguration(int deviceVersion, int firmwareVersion);

    // ---- watching ----
    void CheckDeviceStatus();
    // One tick of the 1000 ms Status_Timer; does nothing while the timer is
    // off or while a re-detection is still running.
    void Status_TimerTimer(util::Prompter& prompter);
    void CheckBootloaderStatus(util::Prompter& prompter);
    void CheckDeviceConnectStatus(util::Prompter& prompter);
    void setStatusTimer(bool on) { panel_.Status_Timer = on; }

    // ---- panels ----
    void showPanelNoDevice();
    void showPanelConnected();
    void showPanelBootloader();

    // "Reset" on the update-mode panel: back to normal firmware.
    void Bt_ResetClick(util::Prompter& prompter);

    // ---- program end ----
    // Closing the window: flush, "I", 100 ms, close.
    void closeByWindow();
    // Menu "Beenden": "C", close.
    void closeByMenu();

    // Flush, send, the request pattern every command uses.
    void request(const std::string& command);
    std::uint8_t readByte() { return port_.ReadComByte(ComHandle); }
    // The request's reply of N bytes, read whole (ReadComReply); bytes that
    // did not come read as kNoByte. Returns how many came.
    template <std::size_t N>
    int readReply(std::array<std::uint8_t, N>& out) {
        return port_.ReadComReply(ComHandle, out.data(), static_cast<int>(N));
    }

private:
    enum class Probe { Update, Normal, NormalNoOK, Other };
    Probe probe(bool inSearch);
    void dropPort();
    void connectionStart(util::Prompter& prompter, bool startupOrder);
    void runStartupSequence(util::Prompter& prompter);
    void redetect(util::Prompter& prompter);
    bool refuse(VersionCheck why);
    void takeVersions(int deviceVersion, int firmwareVersion, int edition);
    // The connection's reads, as they came, for confirmConnectionReads.
    using Identity = std::array<std::uint8_t, 3>;  // "VV" (hardware, firmware), "VH" (edition)
    using WakeupReply = std::array<std::uint8_t, 5>;
    Reading<Identity> readIdentity();
    Reading<std::string> readName();
    struct ConnectionReads {
        Reading<Identity> identity;
        std::optional<Reading<std::string>> name;
        std::optional<Reading<WakeupReply>> wakeup;
    } shown_;
    // One read of block 0: whether its first ten bytes came and are all 0xFF.
    std::optional<bool> blockZeroLooksBlank();
    // Versions this program takes without a second look: a hardware version
    // known and supported, a supported firmware.
    bool versionsAccepted() const;
    // Before versions refuse the device or ask for a hardware version to
    // write: read twice more. False, with the read's message, when those
    // reads differ or do not come.
    bool confirmRefusingVersions(util::Prompter& prompter);

    COMPort port_;
    util::Waiter& waiter_;
    PanelState panel_;
    ConnectOutcome outcome_ = ConnectOutcome::None;
    OpenError openError_ = OpenError::None;
    VersionCheck versionCheck_ = VersionCheck::NotRun;
    WriteCheck versionReads_ = WriteCheck::Ok;
    bool redetecting_ = false;
    std::vector<std::pair<std::string, OpenError>> searchErrors_;
};

}  // namespace rivo::device
