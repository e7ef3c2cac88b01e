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

std::string Step::label() const {
    return std::to_string(position) + " (" + command + " #" + std::to_string(occurrence) + ")";
}

std::string Step::faultLine(const std::string& fault) const {
    return "fault-at " + std::to_string(occurrence) + " " + fault + " " + command;
}

std::vector<Step> stepsOf(const std::vector<std::string>& h) {
    std::vector<Step> steps;
    std::map<std::string, unsigned> seen;
    for (std::size_t i = 0; i < h.size(); ++i) {
        unsigned occurrence = ++seen[h[i]];
        bool sameBefore = i > 0 && h[i - 1] == h[i];
        bool sameTwoBefore = i > 1 && h[i - 2] == h[i];
        bool sameAfter = i + 1 < h.size() && h[i + 1] == h[i];
        if (sameBefore && sameTwoBefore && sameAfter) continue;
        steps.push_back({h[i], occurrence, i + 1, i + 1 == h.size()});
    }
    return steps;
}

std::vector<Step> firstMiddleLast(const std::vector<Step>& steps, const std::vector<std::string>& history) {
    if (steps.size() <= 3) return steps;
    // The connection ends with the wake-up timer's read; the command's own
    // steps follow it.
    auto wr = std::find(history.begin(), history.end(), "WR");
    std::size_t connection = wr == history.end() ? 0 : static_cast<std::size_t>(wr - history.begin()) + 1;
    std::vector<const Step*> own;
    for (const auto& s : steps)
        if (s.position > connection) own.push_back(&s);
    const Step& middle = own.empty() ? steps[steps.size() / 2] : *own[(own.size() - 1) / 2];
    std::vector<Step> picked{steps.front()};
    if (middle.position != steps.front().position && middle.position != steps.back().position) picked.push_back(middle);
    picked.push_back(steps.back());
    return picked;
}

bool sweepEveryStep() {
    const char* all = std::getenv("RIVO_SWEEP_EVERY_STEP");
    return all && std::string(all) == "1";
}

Json comparableState(const Json& state, const Json& before) {
    Json s = state;
    Json& c = s["clock"];
    const Json& b = before["clock"];
    const bool untouched = c["set_at"] == b["set_at"] && c["offset_seconds"] == b["offset_seconds"];
    const long long offset = c["offset_seconds"].get<long long>();
    const long long setAt = c["set_at"].get<long long>();
    c.erase("set_at");
    c.erase("offset_seconds");
    // Set to the host's time, the device's clock differs from it by the
    // moments the command took; set to a given time, set_at + offset is
    // that time exactly.
    if (untouched)
        c["set"] = "as before";
    else
        c["set"] = std::llabs(offset) <= 120 ? Json("to the host's time") : Json(setAt + offset);
    return s;
}

namespace {

std::string dateText(long long hostTime, long long offset) {
    std::time_t t = static_cast<std::time_t>(hostTime + offset);
    std::tm tm{};
    localtime_r(&t, &tm);
    char s[16];
    std::strftime(s, sizeof s, "%d.%m.%Y", &tm);
    return s;
}

void maskAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Top-level keys whose values differ, each shortened: a firmware's pages
// would fill a screen.
std::string difference(const Json& a, const Json& b) {
    if (!a.is_object() || !b.is_object()) return a.dump().substr(0, 300) + "\n  vs " + b.dump().substr(0, 300);
    std::string out;
    std::set<std::string> keys;
    for (auto it = a.begin(); it != a.end(); ++it) keys.insert(it.key());
    for (auto it = b.begin(); it != b.end(); ++it) keys.insert(it.key());
    for (const auto& k : keys) {
        Json va = a.contains(k) ? a[k] : Json(), vb = b.contains(k) ? b[k] : Json();
        if (va != vb) out += "  " + k + ": " + va.dump().substr(0, 200) + "\n    vs " + vb.dump().substr(0, 200) + "\n";
    }
    return out;
}

std::string fileDifference(const FileSet& got, const FileSet& want) {
    std::string out;
    std::set<std::string> keys;
    for (const auto& [k, v] : got) keys.insert(k);
    for (const auto& [k, v] : want) keys.insert(k);
    for (const auto& k : keys) {
        auto g = got.find(k), w = want.find(k);
        std::string gv = g == got.end() ? "<none>" : g->second.substr(0, 120);
        std::string wv = w == want.end() ? "<none>" : w->second.substr(0, 120);
        if (g == got.end() || w == want.end() || g->second != w->second) out += "  " + k + ": " + gv + "\n    vs " + wv + "\n";
    }
    return out;
}

// Each file holds its content from before the run or from the clean run.
void expectFilesOldOrClean(const RunRecord& clean, const RunRecord& run) {
    std::set<std::string> keys;
    for (const auto* set : {&run.filesBefore, &run.filesAfter, &clean.filesAfter})
        for (const auto& [k, v] : *set) keys.insert(k);
    for (const auto& k : keys) {
        auto now = run.filesAfter.find(k);
        auto was = run.filesBefore.find(k);
        auto good = clean.filesAfter.find(k);
        auto same = [&](FileSet::const_iterator other, const FileSet& in) {
            bool absent = now == run.filesAfter.end(), otherAbsent = other == in.end();
            return absent == otherAbsent && (absent || now->second == other->second);
        };
        EXPECT_TRUE(same(was, run.filesBefore) || same(good, clean.filesAfter))
            << k << " holds neither its old content nor that of a run without fault:\n"
            << (now == run.filesAfter.end() ? std::string("<gone>") : now->second.substr(0, 400));
    }
}

// The profiles a run added to the server's store.
Json added(const RunRecord& r) {
    Json out = Json::array();
    if (!r.serverAfter.is_array() || !r.serverBefore.is_array()) return r.serverAfter;
    for (const auto& row : r.serverAfter)
        if (std::find(r.serverBefore.begin(), r.serverBefore.end(), row) == r.serverBefore.end()) out.push_back(row);
    return out;
}

bool says(const std::string& text, const std::vector<std::string>& any) {
    return std::any_of(any.begin(), any.end(), [&](const std::string& s) { return text.find(s) != std::string::npos; });
}

bool shows(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

}  // namespace

std::string comparableOutput(const SweepRow& row, const RunRecord& run) {
    std::string text = run.cli.out;
    // The device's clock as shown: any valid time of day, and the device's
    // date during the run (before or after a setting of the clock).
    static const std::regex time(R"(\b([01]\d|2[0-3]):[0-5]\d:[0-5]\d\b)");
    text = std::regex_replace(text, time, "<time>");
    std::vector<long long> offsets{run.before["clock"]["offset_seconds"].get<long long>(),
                                   run.after["clock"]["offset_seconds"].get<long long>(), 0};
    for (long long off : offsets)
        for (long long t : {run.times.start, run.times.end}) maskAll(text, dateText(t, off), "<date>");
    // Seconds since the clock was set: within the run's moments.
    static const std::regex since(R"((Seit dem letzten Stellen: +)(\d+) s)");
    std::smatch m;
    if (std::regex_search(text, m, since)) {
        long long shown = std::stoll(m[2]);
        long long setAt = run.before["clock"]["set_at"].get<long long>();
        if (shown >= run.times.start - setAt - 2 && shown <= run.times.end - setAt + 2)
            text = m.prefix().str() + m[1].str() + "<since> s" + m.suffix().str();
    }
    if (row.normaliseOutput) text = row.normaliseOutput(text, run.times, run.before["clock"]);
    return text;
}

namespace {

int failuresSoFar() {
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < result->total_part_count(); ++i) n += result->GetTestPartResult(i).failed();
    return n;
}

void judgeRun(const SweepRow& row, const RunRecord& clean, const RunRecord& r, const Step& step,
              const std::string& fault, Tally& tally);

}  // namespace

void judgeFaulted(const SweepRow& row, const RunRecord& clean, const RunRecord& r, const Step& step,
                  const std::string& fault, Tally& tally) {
    if (r.runtime["fault"] != "off") {
        ++tally.unreached;
        return;
    }
    const int before = failuresSoFar();
    judgeRun(row, clean, r, step, fault, tally);
    if (failuresSoFar() > before) ++tally.wrong;
}

namespace {

void judgeRun(const SweepRow& row, const RunRecord& clean, const RunRecord& r, const Step& step,
              const std::string& fault, Tally& tally) {
    SCOPED_TRACE(row.name + ": " + fault + " at step " + step.label());
    const std::string said = r.cli.out + r.cli.err;
    const Json before = comparableState(r.before, r.before);
    const Json after = comparableState(r.after, r.before);
    const Json cleanAfter = comparableState(clean.after, clean.before);

    expectFilesOldOrClean(clean, r);
    if (r.serverAfter.is_array()) {
        Json mine = added(r);
        EXPECT_TRUE(mine.empty() || mine == added(clean)) << "the server holds another profile:\n" << mine.dump();
    }
    if (!row.writesDevice)
        EXPECT_EQ(after, before) << "a command that only reads changed the device:\n"
                                 << difference(after, before) << said;

    if (r.cli.exitCode == 0 && row.cleanExit != 0)
        ADD_FAILURE() << "succeeded where a run without fault refuses (exit " << row.cleanExit << "):\n" << said;
    if (r.cli.exitCode == 0) {
        EXPECT_EQ(after, cleanAfter) << "success reported, but the device holds something else:\n"
                                     << difference(after, cleanAfter) << said;
        EXPECT_EQ(r.filesAfter, clean.filesAfter) << "success reported, but the files differ:\n"
                                                  << fileDifference(r.filesAfter, clean.filesAfter);
        EXPECT_TRUE(comparableOutput(row, r) == comparableOutput(row, clean))
            << "success shows other content than a run without fault:\n"
            << r.cli.out << "--- without fault:\n"
            << clean.cli.out << r.cli.err;
        // Every write is read back before the command is done, so a device
        // that stopped answering before the program's last command left it
        // a read that got nothing: success then means a missing reply was
        // taken for one.
        if (row.writesDevice && (fault == "silent" || fault == "unplug") && row.namedSteps.empty())
            EXPECT_TRUE(step.last) << "success reported, though the device stopped answering before the end\n" << said;
        ++tally.success;
        return;
    }
    EXPECT_FALSE(r.cli.err.empty()) << "failed (exit " << r.cli.exitCode << ") without a message\n" << r.cli.out;
    for (const auto& s : row.successTexts)
        EXPECT_FALSE(shows(said, s)) << "says success (\"" << s << "\") after a fault:\n" << said;
    if (after == before) {
        ++tally.old;
    } else if (after == cleanAfter) {
        ++tally.fresh;
    } else {
        std::vector<std::string> partial = row.partialTexts;
        partial.push_back(device::kPartialWrite);
        EXPECT_TRUE(says(r.cli.err, partial)) << "the device holds neither its old state nor the new one, and the "
                                                 "command does not say that it holds a part of the write:\n"
                                              << difference(after, cleanAfter) << said;
        ++tally.partial;
    }
}

}  // namespace

void judgeLateAnswer(const SweepRow& row, const RunRecord& atOnce, const RunRecord& late) {
    SCOPED_TRACE(row.name + ": questions answered late");
    ASSERT_GT(atOnce.questions, 0) << "the command asked no question\n" << atOnce.cli.err;
    EXPECT_EQ(atOnce.cli.exitCode, 0) << atOnce.cli.out << atOnce.cli.err;
    EXPECT_EQ(late.questions, atOnce.questions) << late.cli.err;
    EXPECT_EQ(late.cli.exitCode, atOnce.cli.exitCode) << late.cli.out << late.cli.err;
    const Json want = comparableState(atOnce.after, atOnce.before), got = comparableState(late.after, late.before);
    EXPECT_EQ(got, want) << difference(got, want);
    EXPECT_EQ(late.filesAfter, atOnce.filesAfter) << fileDifference(late.filesAfter, atOnce.filesAfter);
    EXPECT_TRUE(comparableOutput(row, late) == comparableOutput(row, atOnce))
        << "shows other content than when answered at once:\n"
        << late.cli.out << "--- answered at once:\n"
        << atOnce.cli.out << late.cli.err;
    EXPECT_EQ(late.serverAfter, atOnce.serverAfter);
}

void report(const SweepRow& row, const std::string& fault, std::size_t steps, const Tally& t) {
    std::string line = row.name + " / " + fault + ": " + std::to_string(steps) + " steps: " + std::to_string(t.old) +
                       " old, " + std::to_string(t.fresh) + " new, " + std::to_string(t.partial) +
                       " partial (said), " + std::to_string(t.success) + " succeeded, " + std::to_string(t.wrong) + " wrong, " +
                       std::to_string(t.unreached) + " not reached";
    std::cout << "[ sweep ] " << line << "\n";
    if (const char* file = std::getenv("RIVO_SWEEP_REPORT"))
        std::ofstream(file, std::ios::app) << row.command << "\t" << line << "\n";
}

}  // namespace rivo::test::sweep
