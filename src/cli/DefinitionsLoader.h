#pragma once
// The protocol definitions for a terminal command: the file given with
// --definitions, else the program's own protocols.def.
#include <string>

#include "analysis/AnalysisState.h"

namespace rivo::cli {

// Reads the definitions into `s`; an exit code (exitcode::Ok or Usage) with
// the reason on the error stream. A file with fewer than two complete
// definitions is refused, or only warned about when `acceptIncomplete`.
int loadDefinitions(analysis::AnalysisState& s, const std::string& chosen, bool acceptIncomplete = false);

}  // namespace rivo::cli
