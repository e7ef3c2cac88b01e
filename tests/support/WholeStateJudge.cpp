/*
 * Compares one faulted run with a run without fault and with its own starting point, sorting it
 * into an outcome and collecting complaints. Device states pass through comparableState first.
 * Files are compared per key across the union of all three file sets. The success path returns
 * early after exact comparisons. count then adds a verdict to a Tally.
 */
#include "WholeStateJudge.h"

#include <algorithm>
#include <set>

#include "device/WriteCheck.h"

namespace rivo::test::sweep {
namespace {

bool sameFile(const FileSet& a, const FileSet& b, const std::string& key) {
    auto x = a.find(key), y = b.find(key);
    bool xAbsent = x == a.end(), yAbsent = y == b.end();
    // Equal when both lack the key, or when both hold it with identical content.
    return xAbsent == yAbsent && (xAbsent || x->second == y->second);
}

bool saysAny(const std::string& text, const std::vector<std::string>& any) {
    return std::any_of(any.begin(), any.end(), [&](const std::string& s) { return text.find(s) != std::string::npos; });
}

}  // namespace

Verdict judgeWholeState(const JudgeRules& rules, const Observed& clean, const Observed& r) {
    Verdict v;
    // Every complaint carries all that the front end said, for the failure message.
    auto complain = [&](std::string text) { v.complaints.push_back(std::move(text) + "\n" + r.said); };
    // Compared with itself, the clock reads "as before", so a run that leaves the clock untouched
    // matches it.
    const Json before = comparableState(r.before, r.before);
    const Json after = comparableState(r.after, r.before);
    const Json cleanAfter = comparableState(clean.after, clean.before);

    std::set<std::string> keys;
    for (const auto* set : {&r.filesBefore, &r.filesAfter, &clean.filesAfter})
        for (const auto& [k, content] : *set) keys.insert(k);
    for (const auto& k : keys)
        if (!sameFile(r.filesAfter, r.filesBefore, k) && !sameFile(r.filesAfter, clean.filesAfter, k)) {
            auto now = r.filesAfter.find(k);
            complain(k + " holds neither its old content nor that of a run without fault:\n" +
                     (now == r.filesAfter.end() ? std::string("<gone>") : now->second.substr(0, 400)));
        }
    if (!rules.writesDevice && after != before)
        complain("a task that only reads changed the device:\n" + stateDifference(after, before));

    if (r.endedAsSuccess) {
        v.outcome = Outcome::Succeeded;
        if (after != cleanAfter)
            complain("ended as on success, but the device holds something else:\n" + stateDifference(after, cleanAfter));
        if (r.filesAfter != clean.filesAfter)
            complain("ended as on success, but the files differ:\n" + fileDifference(r.filesAfter, clean.filesAfter));
        // A successful run skips the failure checks below.
        return v;
    }
    if (!r.saidFailure) complain("failed without saying so");
    for (const auto& s : rules.successTexts)
        if (r.said.find(s) != std::string::npos) complain("says success (\"" + s + "\") after a fault");
    // Old is tested first, so when the clean run also left the device unchanged the outcome is
    // Old, not Fresh.
    if (after == before) {
        v.outcome = Outcome::Old;
    } else if (after == cleanAfter) {
        v.outcome = Outcome::Fresh;
    } else {
        v.outcome = Outcome::Partial;
        std::vector<std::string> partial = rules.partialTexts;
        partial.push_back(device::kPartialWrite);
        if (!saysAny(r.said, partial))
            complain("the device holds neither its old state nor the new one, and nothing says that it holds a "
                     "part of the write:\n" +
                     stateDifference(after, cleanAfter));
    }
    return v;
}

void count(Tally& tally, const Verdict& v) {
    switch (v.outcome) {
        case Outcome::Succeeded: ++tally.success; break;
        case Outcome::Old: ++tally.old; break;
        case Outcome::Fresh: ++tally.fresh; break;
        case Outcome::Partial: ++tally.partial; break;
    }
    // A run counts once by its outcome and, when it has complaints, once more as wrong.
    if (!v.complaints.empty()) ++tally.wrong;
}

}  // namespace rivo::test::sweep
