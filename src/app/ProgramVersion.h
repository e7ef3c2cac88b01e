#pragma once
// The program's version. It is set once, as the build's project version;
// everything that shows or sends a version takes it from here.
#include <string>

namespace rivo::app {

// "2.1.0"
const char* programVersion();
// The number the maker's server and the firmware catalogue compare
// (21 for 2.1.x).
int softwareVersion();
// "NAME 2.1.0", the line every program prints for --version.
std::string versionLine(const std::string& programName);

}  // namespace rivo::app
