#pragma once
// The sweep's judge. After a run with a fault at one step:
// - the stand-in's whole state equals the state before the run or the state
//   a run without fault left, or the command said that the device holds a
//   part of the write; a command that only reads leaves it as it was;
// - every file of the run's folder and of the settings folder holds its old
//   content or the content of the run without fault, byte for byte, and so
//   does the server's profile store;
// - the command succeeds only when it ends as the run without fault did
//   (device, files, what it showed); otherwise it exits non-zero with a
//   message and without the success text.
// A run whose questions were answered late must end as the run answered at
// once did.
#include <string>
#include <vector>

#include "SweepRun.h"

namespace rivo::test::sweep {

inline const char* const kFaults[] = {"unplug", "silent", "drop-reply", "corrupt"};

struct Step {
    std::string command;   // as the stand-in's history names it
    unsigned occurrence;   // which command of that name (1 = the first)
    std::size_t position;  // in the history of the run without fault (1 = the first command)
    bool last;             // the program's last command
    std::string label() const;
    std::string faultLine(const std::string& fault) const;
};

// The steps of a run without fault: every command, but of three or more
// like commands in a row only the first, the second and the last.
std::vector<Step> stepsOf(const std::vector<std::string>& history);
// The first step, a middle one of those after the connection and the last.
std::vector<Step> firstMiddleLast(const std::vector<Step>& steps, const std::vector<std::string>& history);
// Whether to sweep every step (scripts/sweep.sh) rather than three.
bool sweepEveryStep();

struct Tally {
    int success = 0, old = 0, fresh = 0, partial = 0;
    int wrong = 0;  // runs the judge found fault with
    // Steps a faulted run never came to (a poll that the key press ended
    // sooner): nothing to judge.
    int unreached = 0;
};

// Records failures with gtest's EXPECT; counts the outcome.
void judgeFaulted(const SweepRow& row, const RunRecord& clean, const RunRecord& faulted, const Step& step,
                  const std::string& fault, Tally& tally);
void judgeLateAnswer(const SweepRow& row, const RunRecord& atOnce, const RunRecord& late);

// The device's state as the judge compares it: a clock untouched since the
// run began, or the time it was set to (the host's clock moves on).
Json comparableState(const Json& state, const Json& before);
// The output with the clock shown by the device masked where it is what the
// device's clock said during the run.
std::string comparableOutput(const SweepRow& row, const RunRecord& run);

// One line per (row, fault) for the README's table, appended to the file
// named by RIVO_SWEEP_REPORT when it is set.
void report(const SweepRow& row, const std::string& fault, std::size_t steps, const Tally& tally);

}  // namespace rivo::test::sweep
