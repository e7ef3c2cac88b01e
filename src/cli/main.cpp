/*
 * Builds the command-line parser. Global options go on the app first, then each command registered
 * through a CommandRegistration adds itself in ascending order number. Parsing runs the chosen
 * command, which leaves its result in exit. A leading completion word bypasses parsing and prints
 * the candidate completions, one per line.
 */
#include <algorithm>
#include <iostream>
#include <vector>

#include "app/ProgramVersion.h"
#include "cli/Commands.h"
#include "cli/Completion.h"
#include "cli/HelpAll.h"

namespace rivo::cli {
namespace {
std::vector<std::pair<int, Registrar>>& registry() {
    // A function-local static is constructed on first use, so it exists before any registration
    // made from another translation unit's static initialiser reaches it.
    static std::vector<std::pair<int, Registrar>> r;
    return r;
}
}  // namespace

CommandRegistration::CommandRegistration(int order, Registrar registrar) {
    registry().emplace_back(order, std::move(registrar));
}

}  // namespace rivo::cli

namespace {
constexpr const char* kExamples =
    "Beispiele:\n"
    "  rivomatic-cli status                      Gerät suchen und seinen Zustand zeigen\n"
    "  rivomatic-cli teach --name Wohnzimmer     eine Fernbedienung anlernen\n"
    "  rivomatic-cli backup wohnzimmer.cfg       die Konfiguration sichern\n"
    "  rivomatic-cli --help-all                  jeden Befehl mit seinen Optionen zeigen\n";
}  // namespace

int main(int argc, char** argv) {
    using namespace rivo::cli;
    CLI::App app{"Brovi Rivomatic USB: Konfiguration im Terminal", "rivomatic-cli"};
    // Exactly one command must be given. fallthrough lets the global options also appear after the
    // command name.
    app.require_subcommand(1);
    app.fallthrough();
    GlobalOptions options;
    ExitCode exit;
    app.add_option("--port", options.port, "Geräteport (überspringt die Suche)");
    app.add_flag("--json", options.json, "Ausgabe als JSON");
    app.add_flag("--yes", options.yes, "jede Frage mit der Vorgabe beantworten (initialisiert kein Gerät)");
    app.add_flag("--init", options.init,
                 "ein Gerät mit leerem Konfigurationsspeicher oder ohne Hardware-Version ohne Rückfrage initialisieren");
    app.add_option("--server", options.server, "Adresse des Hersteller-Servers (statt der aus Rivomatic_USB.ini)");
    auto& regs = registry();
    // stable_sort keeps registrations with equal order numbers in the order they were added.
    std::stable_sort(regs.begin(), regs.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, reg] : regs) reg(app, options, exit);
    app.set_version_flag("--version", rivo::app::versionLine("rivomatic-cli"), "Programmversion zeigen und beenden");
    app.add_flag_callback(
        "--help-all",
        [&app] {
            std::cout << helpAll(app);
            // CLI::Success ends parsing, and CLI11_PARSE turns it into exit code 0 after the help
            // text is printed.
            throw CLI::Success();
        },
        "Hilfe mit allen Befehlen und ihren Optionen zeigen");
    app.footer(kExamples);
    // This check runs before parsing, so partial or invalid command lines still get completions
    // instead of a parse error.
    if (argc >= 2 && std::string(argv[1]) == kCompleteCommand) {
        for (const auto& c : completionsFor(app, std::vector<std::string>(argv + 2, argv + argc))) std::cout << c << '\n';
        return 0;
    }
    CLI11_PARSE(app, argc, argv);
    return exit.value;
}
