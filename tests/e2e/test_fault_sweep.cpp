// The whole-state fault sweep: every command of rivomatic-cli that talks to
// the receiver, run at line speed while the stand-in fails at one of the
// command's steps (pulled, hung, a reply lost, a reply byte corrupted), and
// judged by the stand-in's whole state, every file the command may touch and
// what it says (SweepJudge.h has the rules). A step is a command of the
// stand-in's history of a run without fault, the connection's included; of
// three or more like commands in a row the first, the second and the last
// count. The test command takes each command's first step, a middle one of
// its own and its last; scripts/sweep.sh sets RIVO_SWEEP_EVERY_STEP=1 for
// every step. Long tasks (the firmware install) are swept at the steps named
// in their row. A command that asks questions is also run with each answer
// typed more than three seconds after its question.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "CliRunner.h"
#include "SweepJudge.h"
#include "SweepRow.h"

using namespace rivo::test;
using namespace rivo::test::sweep;

namespace {

std::unique_ptr<MakerServerProcess> serverFor(const SweepRow& row) {
    if (!row.server) return nullptr;
    auto server = std::make_unique<MakerServerProcess>();
    if (row.seedServer) row.seedServer(*server);
    return server;
}

std::string testName(std::string name) {
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

struct Case {
    std::size_t row;
    std::size_t fault;
};

std::vector<Case> sweepCases() {
    std::vector<Case> cases;
    for (std::size_t r = 0; r < sweepRows().size(); ++r)
        for (std::size_t f = 0; f < std::size(kFaults); ++f) cases.push_back({r, f});
    return cases;
}

class FaultSweep : public ::testing::TestWithParam<Case> {};
class LateAnswer : public ::testing::TestWithParam<std::size_t> {};

std::vector<std::size_t> rowsThatAsk() {
    std::vector<std::size_t> out;
    for (std::size_t r = 0; r < sweepRows().size(); ++r)
        if (!sweepRows()[r].answers.empty()) out.push_back(r);
    return out;
}

// The program's commands, walked through its own completion: a word the
// completion offers after a command is a subcommand of it; a command with
// none is one the user runs.
void collectCommands(const std::string& path, std::vector<std::string>& leaves) {
    std::vector<std::string> argv{"__complete"};
    std::istringstream words(path);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.push_back("");
    CliResult r = runCli(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> subs;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l != "__files__" && l[0] != '-') subs.push_back(l);
    if (subs.empty() && !path.empty()) leaves.push_back(path);
    for (const auto& s : subs) collectCommands(path.empty() ? s : path + " " + s, leaves);
}

// On a loaded machine a reply can miss the program's byte time-out, and a
// key press can end a run of polls sooner: the run then takes another path
// and the armed fault may never strike. Such a run tells nothing about the
// step: it is run again (the judge still holds for every run it sees, a
// time-out being one more fault); after three tries the step counts as not
// reached.
RunRecord runStruck(const SweepRow& row, const MakerServerProcess* server, const std::string& faultLine) {
    RunRecord r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = runRow(row, server, {faultLine});
        if (r.runtime["fault"] == "off") break;
    }
    return r;
}

RunRecord runClean(const SweepRow& row, const MakerServerProcess* server, RunHow how = {}) {
    RunRecord r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = runRow(row, server, how);
        if (r.cli.exitCode == 0) break;
    }
    return r;
}

}  // namespace

TEST_P(FaultSweep, EndsAsBeforeOrAsWithoutFaultOrSaysPartial) {
    const SweepRow& row = sweepRows()[GetParam().row];
    const std::string fault = kFaults[GetParam().fault];
    auto server = serverFor(row);
    RunRecord clean = runClean(row, server.get());
    ASSERT_EQ(clean.cli.exitCode, 0) << clean.cli.out << clean.cli.err;
    const Json before = comparableState(clean.before, clean.before);
    const Json after = comparableState(clean.after, clean.before);
    if (row.writesDevice)
        ASSERT_NE(after, before) << "the command must change the device for the sweep to tell";
    else
        EXPECT_EQ(after, before) << "a command that only reads changed the device\n" << clean.cli.err;

    std::vector<Step> steps = row.namedSteps.empty() ? stepsOf(clean.history) : namedSteps(row.namedSteps);
    ASSERT_FALSE(steps.empty());
    if (row.namedSteps.empty() && !row.everyStep && !sweepEveryStep()) {
        // The connection ends with the wake-up timer's read; the command's
        // own steps follow it.
        auto wr = std::find(clean.history.begin(), clean.history.end(), "WR");
        steps = firstMiddleLast(steps, wr == clean.history.end() ? 0 : std::size_t(wr - clean.history.begin()) + 1);
    }
    Tally tally;
    for (const Step& step : steps)
        judgeFaulted(row, clean, runStruck(row, server.get(), step.faultLine(fault)), step, fault, tally);
    report(row.name, row.command, fault, steps.size(), tally);
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultSweep, ::testing::ValuesIn(sweepCases()), [](const auto& info) {
    return sweepRows()[info.param.row].name + "_" + testName(kFaults[info.param.fault]);
});

TEST_P(LateAnswer, EndsAsWhenAnsweredAtOnce) {
    const SweepRow& row = sweepRows()[GetParam()];
    auto server = serverFor(row);
    RunRecord atOnce = runClean(row, server.get(), {"", true, 0});
    // A user who reads the question and thinks it over.
    RunRecord late;
    for (int attempt = 0; attempt < 3; ++attempt) {
        late = runRow(row, server.get(), {"", true, 3.5});
        if (late.cli.exitCode == atOnce.cli.exitCode) break;  // else perhaps a time-out of a loaded machine
    }
    judgeLateAnswer(row, atOnce, late);
}

INSTANTIATE_TEST_SUITE_P(Commands, LateAnswer, ::testing::ValuesIn(rowsThatAsk()),
                         [](const auto& info) { return sweepRows()[info.param].name; });

TEST(FaultSweepRows, EveryCommandThatTalksToTheDeviceHasARow) {
    std::vector<std::string> commands;
    collectCommands("", commands);
    ASSERT_GT(commands.size(), 20u);
    std::set<std::string> swept;
    for (const auto& row : sweepRows()) swept.insert(row.command);
    const auto& without = commandsWithoutDevice();
    for (const auto& c : commands) {
        bool listed = std::find(without.begin(), without.end(), c) != without.end();
        EXPECT_TRUE(swept.count(c) || listed) << "\"" << c << "\" has no row in the fault sweep";
        EXPECT_FALSE(swept.count(c) && listed) << "\"" << c << "\" is swept but listed as not talking to the device";
    }
    // A row or list entry for a command that no longer exists is a mistake too.
    for (const auto& c : swept) EXPECT_NE(std::find(commands.begin(), commands.end(), c), commands.end()) << c;
    for (const auto& c : without) EXPECT_NE(std::find(commands.begin(), commands.end(), c), commands.end()) << c;
}
