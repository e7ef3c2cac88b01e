// rivomatic-cli ports: the ports the search would try, and what they are.
// Nothing is opened.
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/Settings.h"
#include "cli/Commands.h"
#include "device/SerialPorts.h"

namespace rivo::cli {
namespace {

// Turns the result of checkSerialDevice into a German label. Values not listed, such as other open
// errors, fall back to "nicht verwendbar".
const char* stateText(device::OpenError e) {
    switch (e) {
    case device::OpenError::None: return "serieller Port";
    case device::OpenError::NotFound: return "nicht vorhanden";
    case device::OpenError::PermissionDenied: return "keine Berechtigung (Gruppe 'dialout')";
    case device::OpenError::NotASerialPort: return "kein serieller Port, wird nicht geöffnet";
    default: return "nicht verwendbar";
    }
}

int listPorts(const GlobalOptions& options) {
    auto candidates = app::currentPortCandidates();
    if (options.json) {
        auto arr = nlohmann::json::array();
        for (const auto& c : candidates) {
            // checkSerialDevice classifies each path once. "usable" is true only for
            // OpenError::None.
            auto state = device::checkSerialDevice(c.path);
            arr.push_back({{"path", c.path},
                           {"description", c.description},
                           {"state", stateText(state)},
                           {"usable", state == device::OpenError::None}});
        }
        std::cout << arr.dump() << "\n";
        // Always exits 0, even when no port is listed or none is usable.
        return 0;
    }
    if (candidates.empty()) std::cout << "Keine seriellen USB-Ports gefunden.\n";
    for (const auto& c : candidates)
        std::cout << c.path << "  " << c.description << "  [" << stateText(device::checkSerialDevice(c.path))
                  << "]\n";
    return 0;
}

CommandRegistration portsReg(10, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto* cmd = app.add_subcommand("ports", "Ports, die bei der Gerätesuche geprüft werden");
    cmd->callback([&options, &exit] { exit.value = listPorts(options); });
});

}  // namespace
}  // namespace rivo::cli
