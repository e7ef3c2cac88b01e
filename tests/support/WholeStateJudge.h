#pragma once
// The whole-state judge, for the terminal's sweep and the windows' alike.
// After a run with a fault at one step:
// - the stand-in's whole state equals the state before the run or the state
//   a run without fault left, or the front end said that the device holds a
//   part of the write; a task that only reads leaves it as it was;
// - every file holds its old content or that of the run without fault,
//   byte for byte;
// - a run that ends as on success holds what the run without fault left,
//   device and files; any other run says why, and never the success text.
// Each front end adds what only it can tell (the terminal's output and exit
// code, a window's controls).
#include <string>
#include <vector>

#include "SweepSteps.h"
#include "WholeState.h"

namespace rivo::test::sweep {

// One run as the judge sees it.
struct Observed {
    Json before, after;  // simWholeState() before and after the run
    FileSet filesBefore, filesAfter;
    bool endedAsSuccess = false;  // the front end ended as a run without fault does
    bool saidFailure = false;     // it said something that a run without fault does not
    std::string said;             // all it said
};

struct JudgeRules {
    bool writesDevice = false;
    // Texts shown only when the task succeeded.
    std::vector<std::string> successTexts;
    // How the task says that the device may hold a part of the write,
    // besides the common message.
    std::vector<std::string> partialTexts;
};

enum class Outcome { Succeeded, Old, Fresh, Partial };

struct Verdict {
    Outcome outcome = Outcome::Old;
    std::vector<std::string> complaints;  // empty: the run is right
};

Verdict judgeWholeState(const JudgeRules& rules, const Observed& clean, const Observed& run);

// Counts a verdict (its outcome, and as wrong when it has complaints).
void count(Tally& tally, const Verdict& verdict);

}  // namespace rivo::test::sweep
