/*
 * Judges command runs made under an injected fault against a run without fault. The whole device
 * state, the files, the server's stored profiles and the output after masking clock values are
 * compared. comparableOutput makes outputs from different moments equal where only the clock
 * differs. judgeFaulted skips runs whose fault never fired. judgeLateAnswer checks that answering
 * questions late changes nothing.
 */
#include "SweepJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>

#include "device/WriteCheck.h"

namespace rivo::test::sweep {

namespace {

// The device's date is host time plus the clock offset, formatted day.month.year in local time.
std::string dateText(long long hostTime, long long offset) {
    std::time_t t = static_cast<std::time_t>(hostTime + offset);
    std::tm tm{};
    localtime_r(&t, &tm);
    char s[16];
    std::strftime(s, sizeof s, "%d.%m.%Y", &tm);
    return s;
}

void maskAll(std::string& text, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not matched again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The profiles a run added to the server's store.
Json added(const RunRecord& r) {
    Json out = Json::array();
    // When either store is not an array, everything after the run counts as added.
    if (!r.serverAfter.is_array() || !r.serverBefore.is_array()) return r.serverAfter;
    for (const auto& row : r.serverAfter)
        if (std::find(r.serverBefore.begin(), r.serverBefore.end(), row) == r.serverBefore.end()) out.push_back(row);
    return out;
}

}  // namespace

std::string comparableOutput(const SweepRow& row, const RunRecord& run) {
    std::string text = run.cli.out;
    // The device's clock as shown: any valid time of day, and the device's
    // date during the run (before or after a setting of the clock).
    static const std::regex time(R"(\b([01]\d|2[0-3]):[0-5]\d:[0-5]\d\b)");
    // Matches 00:00:00 to 23:59:59 as whole words.
    text = std::regex_replace(text, time, "<time>");
    std::vector<long long> offsets{run.before["clock"]["offset_seconds"].get<long long>(),
                                   run.after["clock"]["offset_seconds"].get<long long>(), 0};
    // Offsets before and after the run, plus 0 for the host's own date, each at start and end: six
    // dates masked.
    for (long long off : offsets)
        for (long long t : {run.times.start, run.times.end}) maskAll(text, dateText(t, off), "<date>");
    // Seconds since the clock was set: within the run's moments.
    static const std::regex since(R"((Seit dem letzten Stellen: +)(\d+) s)");
    std::smatch m;
    if (std::regex_search(text, m, since)) {
        long long shown = std::stoll(m[2]);
        long long setAt = run.before["clock"]["set_at"].get<long long>();
        // Two seconds of slack either way. With start 1000, end 1030 and set_at 900, shown values
        // from 98 to 132 are masked. Only the first match is checked.
        if (shown >= run.times.start - setAt - 2 && shown <= run.times.end - setAt + 2)
            text = m.prefix().str() + m[1].str() + "<since> s" + m.suffix().str();
    }
    // The row's own normaliser runs last, with the clock as it was before the run.
    if (row.normaliseOutput) text = row.normaliseOutput(text, run.times, run.before["clock"]);
    return text;
}

namespace {

Observed observed(const RunRecord& r) {
    // Success is exit code zero. Any error output is a flag of its own, and both streams are kept
    // as one text.
    return {r.before, r.after, r.filesBefore, r.filesAfter, r.cli.exitCode == 0, !r.cli.err.empty(),
            r.cli.out + r.cli.err};
}

Verdict judgeRun(const SweepRow& row, const RunRecord& clean, const RunRecord& r, const Step& step,
                 const std::string& fault) {
    // The row's expectations decide whether the faulted state, compared with the clean one, is
    // acceptable.
    Verdict v = judgeWholeState({row.writesDevice, row.successTexts, row.partialTexts}, observed(clean), observed(r));
    const std::string said = r.cli.out + r.cli.err;
    if (r.serverAfter.is_array()) {
        Json mine = added(r);
        // No added profile, or exactly what the clean run added, is accepted.
        if (!(mine.empty() || mine == added(clean)))
            v.complaints.push_back("the server holds another profile:\n" + mine.dump());
    }
    // A failed run is judged by state alone; the output checks below concern success only.
    if (r.cli.exitCode != 0) return v;
    if (comparableOutput(row, r) != comparableOutput(row, clean))
        v.complaints.push_back("success shows other content than a run without fault:\n" + r.cli.out +
                               "--- without fault:\n" + clean.cli.out + r.cli.err);
    // Every write is read back before the command is done, so a device
    // that stopped answering before the program's last command left it
    // a read that got nothing: success then means a missing reply was
    // taken for one.
    if (row.writesDevice && (fault == "silent" || fault == "unplug") && row.namedSteps.empty() && !step.last)
        v.complaints.push_back("success reported, though the device stopped answering before the end\n" + said);
    return v;
}

}  // namespace

void judgeFaulted(const SweepRow& row, const RunRecord& clean, const RunRecord& r, const Step& step,
                  const std::string& fault, Tally& tally) {
    // Any runtime fault other than "off" means the fault was never reached, so the run is only
    // counted.
    if (r.runtime["fault"] != "off") {
        ++tally.unreached;
        return;
    }
    SCOPED_TRACE(row.name + ": " + fault + " at step " + step.label());
    Verdict v = judgeRun(row, clean, r, step, fault);
    // Each complaint is a non-fatal failure, so all of them are reported before the tally.
    for (const auto& complaint : v.complaints) ADD_FAILURE() << complaint;
    count(tally, v);
}

void judgeLateAnswer(const SweepRow& row, const RunRecord& atOnce, const RunRecord& late) {
    SCOPED_TRACE(row.name + ": questions answered late");
    // Without a question the comparison proves nothing, so the test stops here.
    ASSERT_GT(atOnce.questions, 0) << "the command asked no question\n" << atOnce.cli.err;
    EXPECT_EQ(atOnce.cli.exitCode, 0) << atOnce.cli.out << atOnce.cli.err;
    EXPECT_EQ(late.questions, atOnce.questions) << late.cli.err;
    EXPECT_EQ(late.cli.exitCode, atOnce.cli.exitCode) << late.cli.out << late.cli.err;
    // Each state is compared relative to its own starting state, so runs from different starts
    // stay comparable.
    const Json want = comparableState(atOnce.after, atOnce.before), got = comparableState(late.after, late.before);
    EXPECT_EQ(got, want) << stateDifference(got, want);
    EXPECT_EQ(late.filesAfter, atOnce.filesAfter) << fileDifference(late.filesAfter, atOnce.filesAfter);
    EXPECT_TRUE(comparableOutput(row, late) == comparableOutput(row, atOnce))
        << "shows other content than when answered at once:\n"
        << late.cli.out << "--- answered at once:\n"
        << atOnce.cli.out << late.cli.err;
    // The server's whole store must match, not only what was added.
    EXPECT_EQ(late.serverAfter, atOnce.serverAfter);
}

}  // namespace rivo::test::sweep
