#pragma once
// The terminal's side of the whole-state judge (WholeStateJudge.h has the
// rules every front end shares). After a run with a fault at one step:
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
#include "SweepSteps.h"
#include "WholeStateJudge.h"

namespace rivo::test::sweep {

// Records failures with gtest's EXPECT; counts the outcome.
void judgeFaulted(const SweepRow& row, const RunRecord& clean, const RunRecord& faulted, const Step& step,
                  const std::string& fault, Tally& tally);
void judgeLateAnswer(const SweepRow& row, const RunRecord& atOnce, const RunRecord& late);

// The output with the clock shown by the device masked where it is what the
// device's clock said during the run.
std::string comparableOutput(const SweepRow& row, const RunRecord& run);

}  // namespace rivo::test::sweep
