#include "SweepSteps.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>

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
        // Occurrence is counted before any skip, so kept steps keep their true number: in A A A A,
        // the kept steps are #1, #2 and #4.
        unsigned occurrence = ++seen[h[i]];
        bool sameBefore = i > 0 && h[i - 1] == h[i];
        bool sameTwoBefore = i > 1 && h[i - 2] == h[i];
        bool sameAfter = i + 1 < h.size() && h[i + 1] == h[i];
        if (sameBefore && sameTwoBefore && sameAfter) continue;
        steps.push_back({h[i], occurrence, i + 1, i + 1 == h.size()});
    }
    return steps;
}

std::vector<Step> firstMiddleLast(const std::vector<Step>& steps, std::size_t ownFrom) {
    if (steps.size() <= 3) return steps;
    std::vector<const Step*> own;
    for (const auto& s : steps)
        if (s.position > ownFrom) own.push_back(&s);
    // The middle is taken from the steps after ownFrom, leaning to the earlier of two; with none,
    // it comes from all steps.
    const Step& middle = own.empty() ? steps[steps.size() / 2] : *own[(own.size() - 1) / 2];
    std::vector<Step> picked{steps.front()};
    // Kept only when it is neither the first nor the last, so the result can have just two steps.
    if (middle.position != steps.front().position && middle.position != steps.back().position) picked.push_back(middle);
    picked.push_back(steps.back());
    return picked;
}

std::vector<Step> namedSteps(const std::vector<NamedStep>& named) {
    std::vector<Step> steps;
    // Named steps carry no history position, and last is false.
    for (const auto& n : named) steps.push_back({n.command, n.occurrence, 0, false});
    if (sweepEveryStep() || steps.size() <= 3) return steps;
    return {steps.front(), steps[(steps.size() - 1) / 2], steps.back()};
}

bool sweepEveryStep() {
    const char* all = std::getenv("RIVO_SWEEP_EVERY_STEP");
    return all && std::string(all) == "1";
}

void report(const std::string& row, const std::string& command, const std::string& fault, std::size_t steps,
            const Tally& t) {
    std::string line = row + " / " + fault + ": " + std::to_string(steps) + " steps: " + std::to_string(t.old) +
                       " old, " + std::to_string(t.fresh) + " new, " + std::to_string(t.partial) +
                       " partial (said), " + std::to_string(t.success) + " succeeded, " + std::to_string(t.wrong) +
                       " wrong, " + std::to_string(t.unreached) + " not reached";
    std::cout << "[ sweep ] " << line << "\n";
    // Appended through a temporary stream, opened and closed for each line.
    if (const char* file = std::getenv("RIVO_SWEEP_REPORT"))
        std::ofstream(file, std::ios::app) << command << "\t" << line << "\n";
}

}  // namespace rivo::test::sweep
