#include "app/ProgramVersion.h"

// The build passes these for this file only, so that a new version does not
// recompile the whole core.
#ifndef RIVO_VERSION
#error "RIVO_VERSION must be set by the build"
#endif

namespace rivo::app {

const char* programVersion() { return RIVO_VERSION; }

int softwareVersion() { return RIVO_VERSION_MAJOR * 10 + RIVO_VERSION_MINOR; }

std::string versionLine(const std::string& programName) { return programName + " " + programVersion(); }

}  // namespace rivo::app
