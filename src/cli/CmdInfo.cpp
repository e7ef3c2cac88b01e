// rivomatic-cli info: connect like the desktop program's start-up and show
// what its main window shows.
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/DeviceSession.h"
#include "device/DeviceTexts.h"

namespace rivo::cli {
namespace {

// Unlike the other commands, this goes on after a non-Ok open code while the device is still
// connected. It prints what is known and returns that code.
int showInfo(const GlobalOptions& options) {
    DeviceSession session(options);
    int code = session.open(true);
    device::Device& dev = session.device();
    // If open reported Ok but the device is gone, the loss is reported through deviceLost;
    // otherwise open's own code is returned.
    if (!dev.connected()) return code == exitcode::Ok ? session.deviceLost() : code;
    // The clock label is filled by the first status poll, as in the window.
    if (code == exitcode::Ok) {
        // The status poll runs only after a clean open, and may itself lose the device.
        dev.CheckDeviceStatus();
        // A clock that did not come is no clock to show.
        if (!dev.connected()) return session.deviceLost();
    }
    const auto& p = dev.panel();
    // A bootloader without the device means update mode. Only the port and the edition, taken from
    // dev.Edition, have values then, and the JSON fields for the rest are empty strings.
    bool update = dev.BootloaderFound && !dev.DeviceFound;
    std::string edition = update ? device::texts::editionText(dev.Edition) : p.Lb_Ausfuehrung;
    if (options.json) {
        nlohmann::json j{{"port", dev.PortName},
                         {"mode", update ? "update" : "normal"},
                         {"hardware_version", update ? "" : p.Lb_Version1},
                         {"firmware_version", update ? "" : p.Lb_Version2},
                         {"edition", edition},
                         {"name", update ? "" : p.Lb_Devicename},
                         {"clock", update ? "" : p.Lb_Zeit},
                         {"wakeup", update ? "" : p.Lb_Wakeup}};
        std::cout << j.dump() << "\n";
        // The JSON is printed even when code is not Ok, and that code is still returned as the
        // exit status.
        return code;
    }
    std::cout << "Port:              " << dev.PortName << "\n";
    if (update) {
        std::cout << "Zustand:           Update-Modus\n"
                  << "Ausführung:        " << edition << "\n";
        return code;
    }
    std::cout << "Geräte-Version:    " << p.Lb_Version1 << "\n"
              << "Firmware-Version:  " << p.Lb_Version2 << "\n"
              << "Ausführung:        " << edition << "\n"
              << "Gerätename:        " << p.Lb_Devicename << "\n"
              << "Uhrzeit:           " << p.Lb_Zeit << "\n"
              << "Wakeup-Timer:      " << p.Lb_Wakeup << "\n";
    // The extra hint line is printed only when the panel's Lb_BasicHint is set.
    if (p.Lb_BasicHint) std::cout << device::texts::kBasicHint << "\n";
    return code;
}

CommandRegistration infoReg(11, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto* cmd = app.add_subcommand("info", "Gerät suchen und Versionen, Name, Uhrzeit und Wakeup-Zeit zeigen");
    cmd->callback([&options, &exit] { exit.value = showInfo(options); });
});

}  // namespace
}  // namespace rivo::cli
