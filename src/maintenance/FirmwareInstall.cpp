#include "maintenance/FirmwareInstall.h"

#include <algorithm>

#include "device/CheckedRead.h"
#include "device/HardwareVersion.h"
#include "maintenance/ConfigBlocks.h"
#include "maintenance/FirmwareList.h"
#include "maintenance/FirmwareTexts.h"
#include "util/Text.h"

namespace rivo::maintenance {

namespace {

constexpr int kPowerButtonSafeFrom = 17;
constexpr unsigned kBlockPauseMs = 100;
constexpr int kInterval2Offset = 59;  // second repeat setting of firmware 2.x
constexpr int kFirstIntervalByte = 34 - kConfigBlockSize;  // offsets 34 and 35 in block 1

bool knownVersions(int deviceVersion, int firmwareVersion) {
    bool hw = deviceVersion == 16 || deviceVersion == 18;
    bool fw = firmwareVersion == 16 || firmwareVersion == 17 || firmwareVersion == 18 || firmwareVersion == 32 ||
              firmwareVersion == 33;
    return hw && fw;
}

}  // namespace

void identifyDeviceVersion(device::Device& device) {
    if (device.DeviceVersion == 0) {
        // Read twice: a reply lost on the way reads as 255, which would ask
        // for a hardware version to write. Reads that do not agree leave the
        // version unknown, and no image fits an unknown version.
        auto read = [&device] {
            auto r = device::readHardwareVersion(device);
            return device::Reading<std::uint8_t>{r.version, r.whole};
        };
        std::uint8_t version = 0;
        if (device::readTwice(device, read, version) == device::WriteCheck::Ok) device.DeviceVersion = version;
    }
    if (device.DeviceVersion == 255)
        device.DeviceVersion = device.chooseHardwareVersion ? device.chooseHardwareVersion() : 255;
}

bool confirmInstall(const InstallChoice& choice, const device::Device& device, util::Prompter& prompter,
                    int softwareVersion, const std::string& makerAddress) {
    using util::Button;
    using util::Buttons;
    if (choice.FVersion == device.FirmwareVersion &&
        prompter.ask(texts::kSameVersion, Buttons::YesCancel, util::Icon::Question) != Button::Yes)
        return false;
    if (choice.FVersion < device.FirmwareVersion &&
        prompter.ask(texts::kDowngrade, Buttons::YesNo, util::Icon::Question) != Button::Yes)
        return false;
    if (choice.SVersion > softwareVersion) {
        prompter.message(std::string(texts::kNeedsNewerProgram) + makerAddress + ")", util::Icon::Warning);
        return false;
    }
    return true;
}

HardwareCheck confirmHardware(std::optional<int> imageHardware, const device::Device& device,
                              util::Prompter& prompter) {
    auto text = [](int v) { return util::versionText(static_cast<std::uint8_t>(v)); };
    if (!imageHardware) {
        std::string question = std::string(texts::kImageForHardware) + text(device.DeviceVersion) + "?";
        return prompter.ask(question, util::Buttons::YesNo, util::Icon::Question) == util::Button::Yes
                   ? HardwareCheck::Fits
                   : HardwareCheck::Declined;
    }
    if (*imageHardware == device.DeviceVersion) return HardwareCheck::Fits;
    prompter.message(std::string(texts::kOtherHardware) + "\n\n(Firmware für Hardware-Version " +
                         text(*imageHardware) + ", angeschlossenes Gerät: Hardware-Version " +
                         text(device.DeviceVersion) + ")",
                     util::Icon::Error);
    return HardwareCheck::Refused;
}

bool confirmPowerButton(device::Device& device, util::Prompter& prompter) {
    device.request("VB");
    std::uint8_t v = device.readByte();
    if (v != device::kNoByte && v >= kPowerButtonSafeFrom) return true;
    return prompter.ask(texts::kPowerButtonWarning, util::Buttons::YesCancel, util::Icon::Warning) == util::Button::Yes;
}

bool initializeEEPROM1(FirmwareTransfer& transfer) {
    device::Device& d = transfer.device();
    ConfigImage image{};
    if (knownVersions(d.DeviceVersion, d.FirmwareVersion)) {
        image = device::Device::freshConfiguration(d.DeviceVersion, d.FirmwareVersion);
        if (d.FirmwareVersion == 32 || d.FirmwareVersion == 33) image[kInterval2Offset] = 0xFF;
        // The clock correction the device runs with survives the update:
        // read twice, or the fresh image keeps its standard value.
        using Correction = std::array<std::uint8_t, 4>;
        auto read = [&d] {
            device::Reading<Correction> r;
            d.request("TCR");
            r.whole = d.readReply(r.value) == static_cast<int>(r.value.size());
            return r;
        };
        Correction tcr{};
        if (device::readTwice(d, read, tcr) == device::WriteCheck::Ok)
            // The reply's first byte belongs at offset 253, its last at 250.
            std::copy(tcr.rbegin(), tcr.rend(), image.begin() + 250);
        else
            transfer.log(texts::kCorrectionNotCarried);
    }
    transfer.setLabel(texts::kInitialising);
    transfer.setProgress(0);
    d.port().FlushComPort(d.ComHandle);
    for (int block = 0; block < kConfigBlocks; ++block) {
        if (!writeConfigBlock(d, block, blockOf(image, block))) return false;
        transfer.setProgress((block + 1) * 125 / 10);
        d.waiter().waitMs(kBlockPauseMs);
    }
    return true;
}

namespace {

IntervalOutcome setIntervalsOnce(device::Device& d, int version) {
    // The block goes back whole with two bytes changed: read twice, so that
    // a byte lost or garbled on the way is never written back.
    auto read = [&d] {
        auto b = readConfigBlock(d, 1);
        return device::Reading<ConfigBlock>{b.value_or(ConfigBlock{}), b.has_value()};
    };
    ConfigBlock block{};
    switch (device::readTwice(d, read, block)) {
        case device::WriteCheck::Ok: break;
        case device::WriteCheck::NoAnswer: return IntervalOutcome::NoAnswer;
        default: return IntervalOutcome::ReadsDiffer;
    }
    if (version == 32) {
        block[kFirstIntervalByte] = 36;
        block[kFirstIntervalByte + 1] = 0;
    } else {
        block[kFirstIntervalByte] = 48;
        block[kFirstIntervalByte + 1] = 24;
    }
    if (!writeConfigBlock(d, 1, block, BlockToken::Always) || device::readBack(d, read, block) != device::WriteCheck::Ok)
        return IntervalOutcome::NotConfirmed;
    return IntervalOutcome::Set;
}

}  // namespace

IntervalOutcome initInterval(FirmwareTransfer& transfer, int version) {
    device::Device& d = transfer.device();
    IntervalOutcome outcome = setIntervalsOnce(d, version);
    // The carry-over happens once per update: a reply garbled on the way
    // while the device still answers gets one more round rather than
    // costing the new version its intervals.
    if (outcome == IntervalOutcome::ReadsDiffer || outcome == IntervalOutcome::NotConfirmed) {
        IntervalOutcome again = setIntervalsOnce(d, version);
        // A block that may have been written stays "not confirmed" when the
        // device then falls silent.
        outcome = again == IntervalOutcome::NoAnswer && outcome == IntervalOutcome::NotConfirmed ? outcome : again;
    }
    return outcome;
}

std::string intervalFailure(IntervalOutcome outcome) {
    const char* why = outcome == IntervalOutcome::ReadsDiffer ? texts::kIntervalReadsDiffer
                      : outcome == IntervalOutcome::NoAnswer  ? texts::kIntervalNoAnswer
                                                              : texts::kIntervalNotConfirmed;
    return std::string(texts::kNotAdapted) + why + texts::kIntervalAdvice;
}

std::string reinitialiseAfterUpdate(FirmwareTransfer& transfer, bool blankMemory, int oldVersion, int newVersion) {
    // A partly written memory gets no interval bytes on top: "Zurücksetzen"
    // writes the whole configuration anew.
    if (blankMemory && !initializeEEPROM1(transfer)) {
        transfer.log("Die Konfiguration nach dem Update ist nur zum Teil geschrieben; \"Zurücksetzen\" schreibt sie neu.");
        return std::string(texts::kConfigWriteFailed) + "\n\n" + texts::kInitialisationFailed + "\n\n" +
               texts::kResetAdvice;
    }
    IntervalOutcome outcome = IntervalOutcome::Set;
    if (newVersion == 33 && oldVersion < 33)
        outcome = initInterval(transfer, 33);
    else if (newVersion == 32 && oldVersion == 33)
        outcome = initInterval(transfer, 32);
    return outcome == IntervalOutcome::Set ? std::string() : intervalFailure(outcome);
}

}  // namespace rivo::maintenance
