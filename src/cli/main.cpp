#include <algorithm>
#include <vector>

#include "cli/Commands.h"

namespace rivo::cli {
namespace {
std::vector<std::pair<int, Registrar>>& registry() {
    static std::vector<std::pair<int, Registrar>> r;
    return r;
}
}  // namespace

CommandRegistration::CommandRegistration(int order, Registrar registrar) {
    registry().emplace_back(order, std::move(registrar));
}

}  // namespace rivo::cli

int main(int argc, char** argv) {
    using namespace rivo::cli;
    CLI::App app{"Brovi Rivomatic USB: Konfiguration im Terminal"};
    app.require_subcommand(1);
    app.fallthrough();
    GlobalOptions options;
    ExitCode exit;
    app.add_option("--port", options.port, "Geräteport (überspringt die Suche)");
    app.add_flag("--json", options.json, "Ausgabe als JSON");
    app.add_flag("--yes", options.yes, "jede Frage mit der Vorgabe beantworten");
    app.add_option("--server", options.server, "Adresse des Hersteller-Servers (statt der aus Rivomatic_USB.ini)");
    auto& regs = registry();
    std::stable_sort(regs.begin(), regs.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, reg] : regs) reg(app, options, exit);
    CLI11_PARSE(app, argc, argv);
    return exit.value;
}
