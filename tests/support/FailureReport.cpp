/*
 * Collects each program a test runs, as its command line, exit code and trimmed output, in a
 * GoogleTest listener; it prints them to stderr when the test ends failed and always clears them
 * for the next test. The listener is created and appended on the first noteProgramRun.
 * standInReport turns the JSON history and state replies into text. Whether the test failed is
 * asked through a replaceable probe.
 */
#include "FailureReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

namespace rivo::test {

namespace {

bool gtestFailed() { return ::testing::Test::HasFailure(); }

// Defaults to GoogleTest's verdict; setFailureProbe with null puts this default back.
bool (*failureProbe)() = gtestFailed;

// The end of a long text: what a failure needs is usually last.
std::string tail(const std::string& text, std::size_t keep) {
    if (text.size() <= keep) return text;
    // For 5000 bytes kept to 4000: "[... 1000 bytes before]" followed by the last 4000 bytes.
    return "[... " + std::to_string(text.size() - keep) + " bytes before]" + text.substr(text.size() - keep);
}

std::string indented(const std::string& text) {
    std::string out = "    ";
    for (char c : text) {
        out += c;
        if (c == '\n') out += "    ";
    }
    return out;
}

class ProgramRuns : public ::testing::EmptyTestEventListener {
public:
    void add(std::string text) {
        std::lock_guard lock(mutex_);
        runs_.push_back(std::move(text));
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        std::lock_guard lock(mutex_);
        // Runs are cleared at every test end, failed or not, so they never carry over into the
        // next test.
        if (info.result()->Failed() && !runs_.empty()) {
            std::fprintf(stderr, "--- programs %s.%s ran ---\n", info.test_suite_name(), info.name());
            for (const auto& r : runs_) std::fprintf(stderr, "%s\n", r.c_str());
        }
        runs_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> runs_;
};

ProgramRuns& programRuns() {
    // GoogleTest owns the listener once appended; it lives to the end.
    static ProgramRuns* runs = [] {
        auto* r = new ProgramRuns;
        ::testing::UnitTest::GetInstance()->listeners().Append(r);
        return r;
    }();
    return *runs;
}

}  // namespace

bool currentTestFailed() { return failureProbe(); }

void setFailureProbe(bool (*probe)()) { failureProbe = probe ? probe : gtestFailed; }

void noteProgramRun(const std::vector<std::string>& argv, int exitCode, const std::string& out,
                    const std::string& err) {
    std::string text;
    for (const auto& a : argv) text += (text.empty() ? "" : " ") + a;
    text += "\n  exit code " + std::to_string(exitCode);
    // Stderr keeps 4000 bytes and stdout 2000, each from its end.
    if (!err.empty()) text += "\n  stderr:\n" + indented(tail(err, 4000));
    if (!out.empty()) text += "\n  stdout:\n" + indented(tail(out, 2000));
    programRuns().add(std::move(text));
}

std::string standInReport(const std::string& link, const std::string& history, const std::string& state) {
    std::string text = "--- stand-in " + link + " as it ended ---\n";
    // Parsing without exceptions gives a discarded value on bad text, so the raw reply is printed
    // instead.
    auto h = nlohmann::json::parse(history, nullptr, false);
    if (h.is_array()) {
        // The last commands are the ones near the failure.
        constexpr std::size_t kShown = 300;
        // With 450 commands, from is 150 and the last 300 are listed.
        std::size_t from = h.size() > kShown ? h.size() - kShown : 0;
        text += "  history (" + std::to_string(h.size()) + " commands" +
                (from ? ", the last " + std::to_string(kShown) : std::string()) + "):";
        for (std::size_t i = from; i < h.size(); ++i) text += " " + h[i].get<std::string>();
        text += "\n";
    } else {
        text += "  history: " + (history.empty() ? std::string("(no answer)") : history) + "\n";
    }
    auto s = nlohmann::json::parse(state, nullptr, false);
    // Only the "runtime" member is shown; any other reply is printed whole.
    if (s.is_object() && s.contains("runtime"))
        text += "  runtime: " + s["runtime"].dump() + "\n";
    else
        text += "  state: " + (state.empty() ? std::string("(no answer)") : state) + "\n";
    return text;
}

}  // namespace rivo::test
