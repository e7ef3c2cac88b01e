// rivomatic-cli status: one status poll, as the main window makes every second.
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/DeviceSession.h"

namespace rivo::cli {
namespace {

int pollStatus(const GlobalOptions& options) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    dev.CheckDeviceStatus();
    bool lost = dev.panel().panel == device::Panel::NoDevice;
    if (options.json) {
        std::cout << nlohmann::json{{"port", dev.PortName}, {"connected", !lost}, {"clock", dev.panel().Lb_Zeit}}.dump()
                  << "\n";
    } else if (!lost) {
        std::cout << "Uhrzeit: " << dev.panel().Lb_Zeit << "\n";
    }
    if (lost) {
        return session.deviceLost();
    }
    return exitcode::Ok;
}

CommandRegistration statusReg(12, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto* cmd = app.add_subcommand("status", "eine Statusabfrage (Uhrzeit des Geräts)");
    cmd->callback([&options, &exit] { exit.value = pollStatus(options); });
});

}  // namespace
}  // namespace rivo::cli
