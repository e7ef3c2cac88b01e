#pragma once
// The desktop program's command line, read before any window (or display)
// is needed: --help and --version answer on standard output, an unknown
// option is refused, and Qt's own options pass through to Qt.
#include <string>
#include <vector>

namespace rivo::app {

struct DesktopCommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Run;
    std::string message;  // for Refuse: what was wrong
};

DesktopCommandLine readDesktopCommandLine(const std::vector<std::string>& args);

// The text --help prints.
std::string desktopHelpText();

}  // namespace rivo::app
