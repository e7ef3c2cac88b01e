/*
 * Wraps one device::Device for a terminal command. The constructor ties the device's port search
 * to the app settings and its hardware-version question to the terminal prompter. open() runs the
 * connection and sorts its outcome and version check into exit codes, and the destructor closes a
 * device that is still connected. Whether questions about writing are refused, asked or accepted
 * is set on the prompter in the constructor and may be widened by writesToDevice(), which must
 * come before open() because the connection is where those questions arise.
 */
#include "cli/DeviceSession.h"

#include "app/Settings.h"
#include "cli/WriteCheck.h"
#include "device/DeviceTexts.h"
#include "device/HardwareVersion.h"
#include "device/WriteCheck.h"

namespace rivo::cli {

using device::ConnectOutcome;
using device::OpenError;
using device::VersionCheck;

DeviceSession::DeviceSession(const GlobalOptions& options, std::istream& in, std::ostream& err)
    : options_(options), err_(err), prompter_(options.yes, in, err) {
    // The candidates are fetched anew on every call, so each search sees the ports present at that
    // moment.
    device_.portCandidates = [] {
        std::vector<std::string> paths;
        for (const auto& c : app::currentPortCandidates()) paths.push_back(c.path);
        return paths;
    };
    device_.chooseHardwareVersion = [this] { return chooseHardwareVersion(); };
    prompter_.setWriteQuestions(options.init ? WriteQuestions::Accept : WriteQuestions::Refuse);
}

void DeviceSession::writesToDevice() {
    // With --init the prompter already accepts, so only the plain case is widened to asking.
    if (!options_.init) prompter_.setWriteQuestions(WriteQuestions::Ask);
}

DeviceSession::~DeviceSession() {
    if (device_.connected()) device_.closeByWindow();
}

int DeviceSession::lostOr(int code) { return device_.connected() ? code : deviceLost(); }

int DeviceSession::deviceLost() {
    err_ << device::kNoAnswer << "\n";
    return exitcode::DeviceLost;
}

int DeviceSession::chooseHardwareVersion() {
    auto choices = device::hardwareVersionChoices(device_);
    // Each refusal below returns 255 instead of a version.
    if (choices.empty()) {
        err_ << "Für diese Ausführung ist keine Hardware-Version bekannt.\n";
        return 255;
    }
    std::vector<std::string> labels;
    for (auto v : choices) labels.push_back(device::hardwareVersionLabel(v));
    // The last choice is the default answer, so with three known versions --yes picks index 2. A
    // negative pick means nothing was chosen.
    int pick = prompter_.chooseBeforeWrite(
        "Das Gerät wurde noch nicht initialisiert. Es ist noch keine Device-Kennung vorhanden.\nHardware-Version:",
        labels, static_cast<int>(labels.size()) - 1);
    if (pick < 0) return 255;
    if (prompter_.askBeforeWrite(device::kHardwareVersionWarning, util::Buttons::OkCancel, util::Icon::Warning) !=
        util::Button::Ok)
        return 255;
    // What the device holds from now on, not what was chosen, decides.
    auto written = device::writeHardwareVersionChecked(device_, choices[static_cast<std::size_t>(pick)]);
    device::reportWriteCheck(prompter_, written.check, false);
    return written.version;
}

int DeviceSession::reportOpenFailure(const std::string& port, OpenError why) {
    switch (why) {
    case OpenError::Busy:
        err_ << port << ": der Port wird von einem anderen Programm benutzt.\n";
        return exitcode::PortBusy;
    case OpenError::PermissionDenied:
        err_ << port << ": keine Berechtigung. " << device::texts::kDialoutAdvice << "\n";
        return exitcode::PortNotPermitted;
    case OpenError::NotASerialPort:
        err_ << port << ": kein serieller Port; er wird nicht geöffnet.\n";
        return exitcode::NotASerialPort;
    default: return exitcode::NoDevice;
    }
}

int DeviceSession::open(bool allowPartial) {
    if (!options_.port.empty()) {
        // An explicit --port connects only there; otherwise the full search over the candidate
        // ports runs.
        device_.Bt_ConnectClick(options_.port, prompter_);
    } else {
        device_.startDevice(prompter_);
    }
    switch (device_.lastOutcome()) {
    case ConnectOutcome::OpenFailed: return reportOpenFailure(options_.port, device_.lastOpenError());
    case ConnectOutcome::Foreign: return exitcode::ForeignDevice;
    case ConnectOutcome::NoDevice: {
        prompter_.message(device::texts::kNotFound, util::Icon::Warning);
        // A port we were not allowed to open may well be the device.
        int code = exitcode::NoDevice;
        // Every port found denied or busy during the search is reported, and the last such port
        // decides the code. If there is none, NoDevice stands.
        for (const auto& [port, why] : device_.searchOpenErrors())
            if (why == OpenError::PermissionDenied || why == OpenError::Busy) code = reportOpenFailure(port, why);
        return code;
    }
    case ConnectOutcome::Bootloader:
        // The device stays connected here, so the caller can go on with it in update mode.
        if (acceptUpdateMode_) return exitcode::Ok;
        err_ << device::texts::kUpdateModeInfo << "\n" << device::texts::kUpdateModeReset << "\n";
        return exitcode::UpdateMode;
    case ConnectOutcome::None: return exitcode::NoDevice;
    case ConnectOutcome::Connected: break;
    }
    // Gone during the connection's reads: what they got is not the device's.
    if (!device_.connected()) return deviceLost();
    int code = exitcode::Ok;
    switch (device_.lastVersionCheck()) {
    case VersionCheck::Ok: return exitcode::Ok;
    case VersionCheck::NotInitialised: code = exitcode::NotInitialised; break;
    case VersionCheck::MemoryUnclear: code = exitcode::NotTaken; break;
    case VersionCheck::VersionsUnclear:
        // A read fault, said already: nothing read is the device's to show.
        device_.closeByWindow();
        // The device is closed even with allowPartial, and the code comes from the version reads
        // themselves.
        return exitCodeOf(device_.lastVersionReads());
    default: code = exitcode::Unsupported; break;
    }
    // With allowPartial the device stays open so the caller can show what it reported, while the
    // code still names the problem.
    if (!allowPartial) device_.closeByWindow();
    return code;
}

}  // namespace rivo::cli
