#pragma once
// One row of the whole-state fault sweep: a command of rivomatic-cli that
// talks to the receiver, the device and files it starts from, and what it
// says only when it succeeded. The rows live in SweepRows.cpp; the runs and
// the judge in SweepRun.h and SweepJudge.h.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MakerServerProcess.h"
#include "SimProcess.h"
#include "SweepSteps.h"

namespace rivo::test::sweep {

using Json = nlohmann::json;

// What a run's output looks like when a clean run and a faulted run are to
// be compared: the moments the run began and ended (host time) let a shown
// clock be judged, which moves on its own.
struct RunTimes {
    long long start = 0, end = 0;
};

struct SweepRow {
    std::string name;     // for the test's name: letters and digits
    std::string command;  // the command as the program's command model spells it: "profile save"
    bool writesDevice = false;
    std::vector<std::string> simArgs;
    // Device content before the command, edited in the stand-in's state file.
    std::function<void(Json&)> prepare;
    // Files in the run's folder before the command: name -> content.
    std::map<std::string, std::string> files;
    // The command line after the global options; `dir` is the run's folder.
    std::function<std::vector<std::string>(const std::string& dir)> args;
    // The maker's server stand-in, and what it holds before (seeded through
    // a stand-in receiver of its own and the terminal program).
    bool server = false;
    std::function<void(const MakerServerProcess&)> seedServer;
    // Texts the terminal shows only when the command succeeded.
    std::vector<std::string> successTexts;
    // How it says that the device holds a part of the write.
    std::vector<std::string> partialTexts;
    // For long tasks: the steps swept instead of the history's.
    std::vector<NamedStep> namedSteps;
    // Answers to the questions the command asks without --yes, one per
    // question in order; empty: it asks none (no late-answer case).
    std::vector<std::string> answers;
    // Every step even in the test command's short sweep: rows whose
    // connection makes decisions (the blank-memory check, the hardware
    // version) that every command shares.
    bool everyStep = false;
    // Masks what may differ between two runs that both went right (the
    // clock shown, which ticks); the stand-in's clock settings are handed in.
    std::function<std::string(const std::string&, const RunTimes&, const Json& clock)> normaliseOutput;
};

const std::vector<SweepRow>& sweepRows();

// Commands that never open the device (files, the server, the ports'
// description only): no row needed.
const std::vector<std::string>& commandsWithoutDevice();

}  // namespace rivo::test::sweep
