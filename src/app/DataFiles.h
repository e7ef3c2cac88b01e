#pragma once
// Finding the files the program ships with (protocols.def, lirc_keynames.txt):
// beside the executable, then in the install data folder (<prefix>/share/
// rivomatic for <prefix>/bin), then, for a program run from its build tree
// only, in the source tree's data folder.
#include <optional>
#include <string>
#include <vector>

namespace rivo::app {

// The folder that holds the running executable; empty when unknown.
std::string executableFolder();

// The folders searched, in order, for a program folder `exeFolder`.
std::vector<std::string> dataFolders(const std::string& exeFolder);

// The first existing regular file `name` in dataFolders(exeFolder).
std::optional<std::string> findDataFile(const std::string& name, const std::string& exeFolder);

// findDataFile for the running executable.
std::optional<std::string> findProgramDataFile(const std::string& name);

// The first existing folder `name` in the running executable's dataFolders.
std::optional<std::string> findProgramDataFolder(const std::string& name);

}  // namespace rivo::app
