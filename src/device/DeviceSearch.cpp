// Finding the receiver on a port and telling its normal firmware from its
// update mode.
#include "device/Device.h"
#include "device/DeviceTexts.h"

namespace rivo::device {

Device::Probe Device::probe(bool inSearch) {
    port_.SetupComPort(ComHandle);
    port_.FlushComPort(ComHandle);
    // A device that was busy answering something else may still send a
    // late byte; wait it out so it is not taken for the probe's answer.
    if (inSearch) port_.ReadComByte(ComHandle);
    port_.WriteComChar(ComHandle, 0xFE);
    std::uint8_t b = port_.ReadComByte(ComHandle);
    if (b == 1) {
        BootloaderFound = true;
        if (inSearch) Edition = port_.ReadComByte(ComHandle);
        return Probe::Update;
    }
    if (b != 2) return Probe::Other;
    DeviceFound = true;
    request("R");
    std::uint8_t o = port_.ReadComByte(ComHandle);
    std::uint8_t k = port_.ReadComByte(ComHandle);
    return (o == 'O' && k == 'K') ? Probe::Normal : Probe::NormalNoOK;
}

void Device::SearchForDevice() {
    DeviceFound = false;
    BootloaderFound = false;
    // A port still open from before would refuse its own re-opening.
    if (ComHandle != kInvalidHandle) port_.CloseComPort(ComHandle);
    ComHandle = kInvalidHandle;
    outcome_ = ConnectOutcome::NoDevice;
    searchErrors_.clear();
    std::vector<std::string> names = portCandidates ? portCandidates() : std::vector<std::string>{};
    for (const auto& name : names) {
        OpenError why = OpenError::None;
        PortHandle h = port_.OpenComPort(name, &why);
        if (h == kInvalidHandle) {
            searchErrors_.emplace_back(name, why);
            continue;
        }
        ComHandle = h;
        PortName = name;
        switch (probe(true)) {
        case Probe::Update: outcome_ = ConnectOutcome::Bootloader; return;
        case Probe::Normal: outcome_ = ConnectOutcome::Connected; return;
        case Probe::NormalNoOK:
        case Probe::Other: dropPort(); break;
        }
    }
    ComHandle = kInvalidHandle;
}

void Device::Bt_ConnectClick(const std::optional<std::string>& chosenPort, util::Prompter& prompter) {
    if (!chosenPort) {
        SearchForDevice();
        if (!DeviceFound && !BootloaderFound) prompter.message(texts::kNotFound, util::Icon::Warning);
        connectionStart(prompter, false);
        return;
    }
    const std::string& name = *chosenPort;
    port_.CloseComPort(ComHandle);
    // The flags described the port just closed; kept, they would make the
    // connection start treat the new port as the old device.
    DeviceFound = BootloaderFound = false;
    ComHandle = port_.OpenComPort(name, &openError_);
    PortName = name;
    if (ComHandle == kInvalidHandle) {
        outcome_ = ConnectOutcome::OpenFailed;
        prompter.message(texts::cannotOpen(name, openError_), util::Icon::Error);
    } else {
        openError_ = OpenError::None;
        switch (probe(false)) {
        case Probe::Update: outcome_ = ConnectOutcome::Bootloader; break;
        case Probe::Normal:
            request("VC");
            if (port_.ReadComByte(ComHandle) == 2) {
                outcome_ = ConnectOutcome::Connected;
            } else {
                prompter.message(texts::notBroviRivomatic(name), util::Icon::Error);
                dropPort();
                outcome_ = ConnectOutcome::Foreign;
            }
            break;
        case Probe::NormalNoOK:
            prompter.message(texts::notRivomatic(name), util::Icon::Error);
            dropPort();
            outcome_ = ConnectOutcome::Foreign;
            break;
        case Probe::Other:
            prompter.message(texts::notBroviRivomatic(name), util::Icon::Error);
            dropPort();
            outcome_ = ConnectOutcome::Foreign;
            break;
        }
    }
    connectionStart(prompter, false);
}

void Device::startDevice(util::Prompter& prompter) {
    SearchForDevice();
    connectionStart(prompter, true);
}

void Device::connectionStart(util::Prompter& prompter, bool startupOrder) {
    versionCheck_ = VersionCheck::NotRun;
    if (DeviceFound) {
        // The start-up reads the versions first; "Connect" shows the panel
        // first, so its buttons follow the edition known before.
        if (startupOrder) {
            GetVersionsFromDevice();
            showPanelConnected();
        } else {
            showPanelConnected();
            GetVersionsFromDevice();
            // The panel followed the edition known before this device was
            // read; an Expert device must not stay locked out as "Basic".
            // (A Basic device after an Expert one keeps its buttons: their
            // own checks refuse it.)
            if (Edition != 0 && panel_.Lb_BasicHint) showPanelConnected();
        }
        if (checkVersions(prompter)) {
            GetDeviceName();
            GetWakeupTime();
        }
    } else if (BootloaderFound) {
        showPanelBootloader();
    } else {
        showPanelNoDevice();
    }
}

}  // namespace rivo::device
