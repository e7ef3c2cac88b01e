#pragma once
// What a failing end-to-end test saw, printed with its failure so that a
// failure in a log can be understood from the log alone: each stand-in's
// command history and runtime state as it ends, and each program the test
// ran with its arguments, exit code and output.
#include <string>
#include <vector>

namespace rivo::test {

// True once the running test has failed: GoogleTest's verdict unless a test
// program sets another probe (the window tests' runner sets QTest's).
bool currentTestFailed();
void setFailureProbe(bool (*probe)());

// Kept until the running GoogleTest test ends; printed to stderr if it failed.
void noteProgramRun(const std::vector<std::string>& argv, int exitCode, const std::string& out,
                    const std::string& err);

// A stand-in's "history" and "state" replies, as printed for a failed test.
std::string standInReport(const std::string& link, const std::string& history, const std::string& state);

}  // namespace rivo::test
