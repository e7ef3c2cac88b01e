// rivomatic-cli status: one status poll, as the main window makes every second.
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/DeviceSession.h"
#include "cli/WriteCheck.h"
#include "clock/ClockReadTwice.h"

namespace rivo::cli {
namespace {

int pollStatus(const GlobalOptions& options) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    // The window's poll reads once, as the next poll replaces what it showed;
    // a line printed here stays, so the clock is read twice.
    clock::ClockBytes tr{};
    if (auto check = clock::readClockTwice(dev, tr); check != device::WriteCheck::Ok) {
        if (options.json && !dev.connected())
            std::cout << nlohmann::json{{"port", dev.PortName}, {"connected", false}, {"clock", ""}}.dump() << "\n";
        return reportedExitCode(session.prompter(), check, false);
    }
    dev.showClock(tr);
    if (options.json)
        std::cout << nlohmann::json{{"port", dev.PortName}, {"connected", true}, {"clock", dev.panel().Lb_Zeit}}.dump()
                  << "\n";
    else
        std::cout << "Uhrzeit: " << dev.panel().Lb_Zeit << "\n";
    return exitcode::Ok;
}

CommandRegistration statusReg(12, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto* cmd = app.add_subcommand("status", "eine Statusabfrage (Uhrzeit des Geräts)");
    cmd->callback([&options, &exit] { exit.value = pollStatus(options); });
});

}  // namespace
}  // namespace rivo::cli
