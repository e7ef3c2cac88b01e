#pragma once
// One run of a sweep row: a fresh stand-in prepared as the row says, the
// row's files in a fresh folder, the terminal program with or without a
// fault armed, and everything it may have changed recorded before and after:
// the stand-in's whole state, every file of the run's folder and of the
// settings folder, and the server's stored profiles.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "SweepRow.h"
#include "WholeState.h"

namespace rivo::test::sweep {

struct RunRecord {
    CliResult cli;
    Json before, after;  // the stand-in's state without its runtime part
    Json runtime;        // after the run: whether the armed fault struck
    std::vector<std::string> history;  // commands carried out from the start of the command on
    FileSet filesBefore, filesAfter;
    Json serverBefore, serverAfter;  // stored profiles (null without a server)
    RunTimes times;
    int questions = 0;  // questions the program asked (answered runs)
};

struct RunHow {
    std::string fault;  // a `fault-at` control line; empty: no fault
    // Without --yes, on a terminal: the row's answers are typed, each this
    // long after its question appeared.
    bool answer = false;
    double answerDelaySeconds = 0;
};

RunRecord runRow(const SweepRow& row, const MakerServerProcess* server, const RunHow& how);

// Runs the program with a terminal as its standard input; each time it
// shows a question ("> " at the start of a line of its error output) the
// next answer is typed `delaySeconds` later (an empty line once the answers
// run out). `questions` counts the questions seen.
CliResult runAnswering(const std::vector<std::string>& argv, const std::vector<std::string>& answers,
                       double delaySeconds, int& questions);

}  // namespace rivo::test::sweep
