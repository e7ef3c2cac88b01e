/*
 * Finds the definitions file, reads it into the analysis state and turns each outcome into an exit
 * code, with the reason on the error stream. A missing or unreadable file always fails; an
 * incomplete one fails unless the caller accepts it, and then only a warning is printed.
 */
#include "cli/DefinitionsLoader.h"

#include <iostream>

#include "analysis/Definitions.h"
#include "app/DataFiles.h"
#include "cli/DeviceSession.h"

namespace rivo::cli {

int loadDefinitions(analysis::AnalysisState& s, const std::string& chosen, bool acceptIncomplete) {
    std::string file = chosen;
    if (file.empty()) {
        auto found = app::findProgramDataFile(analysis::kDefinitionsFileName);
        if (!found) {
            std::cerr << "Die Datei mit den Protokoll-Definitionen konnte nicht gefunden werden!\n";
            return exitcode::Usage;
        }
        file = *found;
    }
    auto result = analysis::readProtocolDefinitions(s, file);
    // Missing and Unreadable fail even with acceptIncomplete. The reader's own message is
    // preferred over the generic one that names the path.
    if (result.status == analysis::DefinitionsStatus::Missing ||
        result.status == analysis::DefinitionsStatus::Unreadable) {
        std::cerr << (result.message.empty() ? "Die Protokoll-Definitionen können nicht gelesen werden: " + file
                                             : result.message)
                  << "\n";
        return exitcode::Usage;
    }
    if (!result.ok()) {
        if (!acceptIncomplete) {
            std::cerr << "Die Protokoll-Definitionen sind unvollständig: " << result.message << "\n";
            return exitcode::Usage;
        }
        std::cerr << "Warnung: Protokoll-Definitionen unvollständig (" << result.complete << " gelesen). "
                  << result.message << '\n';
    }
    return exitcode::Ok;
}

}  // namespace rivo::cli
