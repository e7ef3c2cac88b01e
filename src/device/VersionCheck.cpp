// Whether this program may work with the connected device, and the first
// configuration of a device whose memory is still blank.
#include <algorithm>
#include <optional>
#include <cstring>
#include <string>

#include "device/CheckedRead.h"
#include "device/Device.h"
#include "device/DeviceTexts.h"
#include "device/WriteCheck.h"
#include "util/Text.h"

namespace rivo::device {

namespace {
constexpr int kUnidentified = 255;
constexpr int kConfigBlocks = 8;
constexpr int kBlockSize = 32;
// A blank memory reads back as 0xFF; ten such bytes at the start are enough.
constexpr std::size_t kBlankProbeBytes = 10;
}  // namespace

bool Device::refuse(VersionCheck why) {
    versionCheck_ = why;
    panel_.Status_Timer = false;
    panel_.setAll(false);
    return false;
}

std::optional<bool> Device::blockZeroLooksBlank() {
    request(std::string("EB\0", 3));
    // Read whole: at 9600 baud the first ten bytes alone take longer than
    // one read call waits. Only bytes that came count, so a device that
    // stays silent is taken neither for a blank nor for a configured one.
    std::array<std::uint8_t, kBlockSize> block{};
    int got = readReply(block);
    if (got < static_cast<int>(kBlankProbeBytes)) return std::nullopt;
    return std::all_of(block.begin(), block.begin() + kBlankProbeBytes, [](std::uint8_t b) { return b == 0xFF; });
}

bool Device::versionsAccepted() const {
    return DeviceVersion != 0 && DeviceVersion != kUnidentified && SupportedDeviceVersions.contains(DeviceVersion) &&
           SupportedFirmwareVersions.contains(FirmwareVersion);
}

bool Device::confirmRefusingVersions(util::Prompter& prompter) {
    versionReads_ = rereadVersions();
    if (versionReads_ == WriteCheck::Ok) return true;
    reportWriteCheck(prompter, versionReads_, false);
    DeviceVersion = kUnidentified;
    panel_.Lb_Version1 = panel_.Lb_Version2 = panel_.Lb_Devicename = panel_.Lb_Ausfuehrung = texts::kUnknown;
    return false;
}

bool Device::checkVersions(util::Prompter& prompter) {
    // A "VV" reply lost on the way reads as 255, one garbled as a version
    // this program does not support: before the versions refuse the device
    // or ask for a hardware version to write, they are read twice more, and
    // only two readings that agree decide. Readings that do not are a read
    // fault, not a device of another kind.
    versionReads_ = WriteCheck::Ok;
    if (!versionsAccepted() && !confirmRefusingVersions(prompter)) return refuse(VersionCheck::VersionsUnclear);
    if (DeviceVersion == 0 || DeviceVersion == kUnidentified) {
        DeviceVersion = chooseHardwareVersion ? chooseHardwareVersion() : kUnidentified;
        // What the device reported after the write (a version read back), not
        // the 0 or 255 before it, is what a later look must find again; with
        // nothing written, the device still says what it said.
        if (DeviceVersion != kUnidentified) shown_.identity.value[0] = static_cast<std::uint8_t>(DeviceVersion);
    }
    if (DeviceVersion == 0 || DeviceVersion == kUnidentified) {
        panel_.Lb_Version1 = panel_.Lb_Devicename = panel_.Lb_Ausfuehrung = texts::kUnknown;
        return refuse(VersionCheck::UnknownHardware);
    }
    panel_.Lb_Version1 = util::versionText(static_cast<std::uint8_t>(DeviceVersion));
    if (!SupportedDeviceVersions.contains(DeviceVersion)) {
        prompter.message(texts::kHardwareUnsupported, util::Icon::Warning);
        return refuse(VersionCheck::UnsupportedHardware);
    }
    if (!SupportedFirmwareVersions.contains(FirmwareVersion)) {
        prompter.message(texts::kFirmwareUnsupported, util::Icon::Warning);
        GetDeviceName();
        return refuse(VersionCheck::UnsupportedFirmware);
    }
    // The fresh image replaces the whole configuration: blank only when two
    // reads say so, and written only on an answer somebody gave. Two reads
    // that disagree, or one cut short, leave it unknown whether the memory is
    // blank: a command that went on would write into, or show, a memory
    // nobody knows.
    const auto first = blockZeroLooksBlank();
    const auto second = blockZeroLooksBlank();
    if (!first || !second || *first != *second) {
        if (connected()) reportWriteCheck(prompter, WriteCheck::ReadsDiffer, false);
        return refuse(VersionCheck::MemoryUnclear);
    }
    if (*first) {
        if (prompter.askBeforeWrite(texts::kNotInitialised, util::Buttons::OkCancel, util::Icon::Question) !=
            util::Button::Ok)
            return refuse(VersionCheck::NotInitialised);
        // A fresh image cut short is neither the blank memory nor a
        // configuration: the command must not go on as if it were one.
        if (!initializeEEPROM(prompter)) return refuse(VersionCheck::NotInitialised);
    }
    versionCheck_ = VersionCheck::Ok;
    panel_.Status_Timer = true;
    return true;
}

std::array<std::uint8_t, 256> Device::freshConfiguration(int deviceVersion, int firmwareVersion) {
    std::array<std::uint8_t, 256> cfg{};
    bool knownHardware = deviceVersion == 16 || deviceVersion == 18;
    bool knownFirmware = firmwareVersion == 16 || firmwareVersion == 17 || firmwareVersion == 18 ||
                         firmwareVersion == 32 || firmwareVersion == 33;
    if (knownHardware && knownFirmware) {
        constexpr char kName[] = "not configured";  // profile name field, no terminator
        std::memcpy(cfg.data() + 42, kName, sizeof kName - 1);
        cfg[243] = 2;
        cfg[244] = 1;
        cfg[250] = 0x54;
        cfg[251] = 0xFA;
        cfg[252] = 0xFF;
        cfg[253] = 0xFF;
    }
    return cfg;
}

bool Device::initializeEEPROM(util::Prompter& prompter) {
    auto cfg = freshConfiguration(DeviceVersion, FirmwareVersion);
    // The rest of the blank block just read may still be arriving; it must
    // not be taken for the first acknowledgement.
    port_.FlushComPort(ComHandle);
    for (int block = 0; block < kConfigBlocks; ++block) {
        std::string cmd = guardedCommand(Guarded::WriteConfigBlock, static_cast<std::uint8_t>(FirmwareVersion),
                                         static_cast<std::uint8_t>(block));
        cmd.append(reinterpret_cast<const char*>(cfg.data()) + block * kBlockSize, kBlockSize);
        port_.WriteComString(ComHandle, cmd);
        if (!port_.WaitForOK(ComHandle)) {
            prompter.message(std::string(texts::kInitFailed) + "\n" + kPartialWrite, util::Icon::Error);
            return false;
        }
        waiter_.waitMs(100);
    }
    return true;
}

}  // namespace rivo::device
