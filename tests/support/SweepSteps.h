#pragma once
// The steps and faults of a whole-state fault sweep, shared by the terminal's
// sweep (tests/e2e) and the windows' (tests/ui). A step is a command of the
// stand-in's history of a run without fault; the fault is armed with the
// stand-in's `fault-at N FAULT NAME`.
#include <cstddef>
#include <string>
#include <vector>

namespace rivo::test::sweep {

inline const char* const kFaults[] = {"unplug", "silent", "drop-reply", "corrupt"};

// A step named by its command and which of its kind it is (1 = the first).
struct NamedStep {
    std::string command;
    unsigned occurrence;
};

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
// The first step, a middle one of those after position `ownFrom` (the
// task's own steps, after a connection) and the last.
std::vector<Step> firstMiddleLast(const std::vector<Step>& steps, std::size_t ownFrom = 0);
// Named steps of a long task; the first, a middle and the last of them
// unless every step is swept.
std::vector<Step> namedSteps(const std::vector<NamedStep>& named);
// Whether to sweep every step (scripts/sweep.sh) rather than three.
bool sweepEveryStep();

struct Tally {
    int success = 0, old = 0, fresh = 0, partial = 0;
    int wrong = 0;  // runs the judge found fault with
    // Steps a faulted run never came to (a poll that the key press ended
    // sooner): nothing to judge.
    int unreached = 0;
};

// One line per (row, fault) for the README's table: printed, and appended
// to the file named by RIVO_SWEEP_REPORT when it is set, after `command`
// and a tab.
void report(const std::string& row, const std::string& command, const std::string& fault, std::size_t steps,
            const Tally& tally);

}  // namespace rivo::test::sweep
