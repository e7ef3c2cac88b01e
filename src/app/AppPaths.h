#pragma once
// Where the program keeps its per-user files.
#include <string>

namespace rivo::app {

// $XDG_CONFIG_HOME/Brovi, or ~/.config/Brovi; empty when no home is known.
std::string appDataFolder();
// Creates the folder with its parents; false when that failed.
bool ensureAppDataFolder(const std::string& folder);
// The settings file inside the given application data folder.
std::string settingsFilePath(const std::string& folder);

}  // namespace rivo::app
