#pragma once
// What a whole-state judge looks at, recorded before and after a run: the
// stand-in's whole state (configuration memory, action table, pins, clock,
// correction, daylight-saving switch, wake-up time, other settings,
// firmware, name, hardware version) and every file of the folders a task
// may write, byte for byte. Shared by the terminal's sweep and the windows'.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "SimProcess.h"

namespace rivo::test::sweep {

using Json = nlohmann::json;

// Files by their path below a labelled folder ("run/...", "settings/..."),
// with the run's own folder names replaced, so that two runs compare.
using FileSet = std::map<std::string, std::string>;

// The stand-in's state without its runtime part.
Json simWholeState(const SimProcess& sim);
// The names of the commands it carried out so far.
std::vector<std::string> simHistoryNames(const SimProcess& sim);
// Stops the stand-in, edits its state file with `prepare` and starts it again.
void prepareSimState(SimProcess& sim, const std::function<void(Json&)>& prepare);

// The names that differ from run to run (temporary folders, a server's
// address), in file contents and texts.
struct RunNames {
    std::vector<std::pair<std::string, std::string>> replacements;
    std::string apply(std::string text) const;
};

// Adds every file (and symlink) below `folder` under `label`.
void addFolder(FileSet& set, const std::string& label, const std::string& folder, const RunNames& names);

// The device's state as the judge compares it: a clock untouched since the
// run began, or the time it was set to (the host's clock moves on).
Json comparableState(const Json& state, const Json& before);

// For failure messages: the top-level keys whose values differ, shortened.
std::string stateDifference(const Json& a, const Json& b);
std::string fileDifference(const FileSet& got, const FileSet& want);

}  // namespace rivo::test::sweep
