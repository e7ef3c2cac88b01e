#pragma once
// The per-user folder of the program's own files (settings, teach-in log):
// $XDG_CONFIG_HOME/Brovi, else ~/.config/Brovi.
#include <filesystem>

namespace rivo::app {

// The folder; created when it does not exist yet. Empty when neither
// XDG_CONFIG_HOME nor HOME is set.
std::filesystem::path AppDataFolder();

}  // namespace rivo::app
