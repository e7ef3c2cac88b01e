/*
 * Scans the desktop program's arguments in order and settles on one action. The first help or
 * version option wins at once. Qt options are skipped, together with their value when they take
 * one. The first other argument refuses the run with a German message. The arguments are only
 * checked here and are handed on to Qt unchanged.
 */
#include "app/DesktopCommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace rivo::app {
namespace {

// Options that Qt itself reads from the command line (QGuiApplication and
// QApplication); those with a value take the next argument.
constexpr std::array<std::string_view, 13> kQtOptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qmljsdebugger", "-style", "-stylesheet",
    "-session", "-display", "-geometry", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon"};
constexpr std::array<std::string_view, 6> kQtFlags = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount",
                                                      "-title"};

// A two-dash form loses one dash, so "--style" is looked up as "-style"; a single-dash name is
// looked up as it is.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view arg) {
    // Qt accepts its options with one dash or two.
    if (arg.rfind("--", 0) == 0) arg.remove_prefix(1);
    return std::find(names.begin(), names.end(), arg) != names.end();
}

}  // namespace

DesktopCommandLine readDesktopCommandLine(const std::vector<std::string>& args) {
    DesktopCommandLine result;
    // The vector must not hold the program name, since any argument that is not a known option is
    // refused.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return {DesktopCommandLine::Action::ShowHelp, {}};
        if (arg == "--version" || arg == "-v") return {DesktopCommandLine::Action::ShowVersion, {}};
        if (among(kQtOptionsWithValue, arg)) {
            // A value option given as the last argument has nothing to take and is refused;
            // otherwise its value is skipped unchecked, even when it looks like an option.
            if (++i == args.size()) return {DesktopCommandLine::Action::Refuse, "Der Option " + arg + " fehlt ihr Wert."};
            continue;
        }
        if (among(kQtFlags, arg)) continue;
        // "-x" gives "Unbekannte Option: -x"; a plain word such as "foo" gets the other text.
        std::string what = arg.rfind("-", 0) == 0 ? "Unbekannte Option: " : "Unerwartetes Argument: ";
        return {DesktopCommandLine::Action::Refuse, what + arg + "\nHilfe: rivomatic --help"};
    }
    return result;
}

std::string desktopHelpText() {
    return "Usage: rivomatic [OPTIONS]\n"
           "\n"
           "Konfigurationsprogramm für den Infrarot-Empfänger Brovi Rivomatic USB: verbindet sich mit dem\n"
           "Empfänger an seinem USB-Port, lernt Fernbedienungen an, wählt Tasten zum Ein- und Ausschalten,\n"
           "stellt Uhr und Weckzeit, schreibt lircd.conf-Dateien, sichert die Konfiguration und\n"
           "aktualisiert die Firmware.\n"
           "\n"
           "Options:\n"
           "  -h, --help       diese Hilfe zeigen und beenden\n"
           "  -v, --version    Programmversion zeigen und beenden\n"
           "\n"
           "Dazu die Optionen von Qt, etwa -platform NAME oder -style NAME.\n"
           "Für den Empfänger im Terminal: rivomatic-cli --help.\n";
}

}  // namespace rivo::app
