// One capture through detection, decoding and matching against the
// definitions file, as teach-in does it for every key press; and the same
// with the analysis recording what it decides (the signal view's input).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "analysis/SignalAnnotation.h"

using namespace rivo::analysis;
namespace fs = std::filesystem;

namespace {

using Ticks = std::vector<std::uint8_t>;

// Two keys of each remote, nominal timings.
const std::vector<Ticks> kNec = {
    {213, 106, 13, 13, 13, 13, 13, 40, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 40, 13, 40, 13, 13, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13, 13, 13, 13, 13, 13, 13, 40, 13, 13, 13, 13, 13, 13, 13, 13, 13, 40, 13, 40, 13, 40, 13, 13, 13, 40, 13, 40, 13, 40, 13, 40, 13},
    {213, 106, 13, 13, 13, 13, 13, 40, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 40, 13, 40, 13, 13, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13, 40, 13, 13, 13, 13, 13, 40, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 40, 13, 40, 13, 13, 13, 40, 13, 40, 13, 40, 13, 40, 13},
};
const std::vector<Ticks> kSirc = {
    {57, 14, 14, 14, 28, 14, 14, 14, 14, 14, 28, 14, 14, 14, 14, 14, 28, 14, 14, 14, 14, 14, 14, 14, 14},
    {57, 14, 28, 14, 28, 14, 14, 14, 14, 14, 28, 14, 14, 14, 14, 14, 28, 14, 14, 14, 14, 14, 14, 14, 14},
};
const std::vector<Ticks> kRc5 = {
    {21, 20, 41, 20, 21, 20, 21, 40, 41, 40, 41, 20, 21, 40, 21, 20, 41, 20, 21, 20},
    {21, 20, 21, 20, 41, 20, 21, 40, 41, 40, 41, 20, 21, 40, 21, 20, 41, 40, 21},
};
const std::vector<Ticks> kRc6 = {
    {63, 20, 10, 20, 10, 9, 10, 9, 10, 20, 21, 9, 10, 9, 10, 9, 10, 9, 10, 9, 21, 20, 10, 9, 10, 9, 10, 9, 10, 9, 21, 20, 10, 9, 10, 9, 21, 9},
    {63, 20, 10, 20, 10, 9, 10, 9, 10, 20, 21, 9, 10, 9, 10, 9, 10, 9, 10, 9, 21, 20, 10, 9, 10, 9, 10, 9, 10, 9, 21, 20, 10, 9, 21, 20, 10},
};
const std::vector<Ticks> kMce = {
    {63, 20, 10, 9, 10, 9, 10, 20, 10, 20, 31, 20, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 21, 9, 10, 9, 10, 9, 10, 20, 10, 9, 10, 9, 10, 9, 10, 9, 21, 20, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 21, 9, 10, 20, 10, 9, 10},
    {63, 20, 10, 9, 10, 9, 10, 20, 10, 20, 31, 20, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 21, 9, 10, 9, 10, 9, 10, 20, 10, 9, 10, 9, 10, 9, 10, 9, 21, 20, 10, 9, 10, 9, 10, 9, 10, 9, 10, 9, 21, 9, 10, 20, 21, 9},
};

// The program's definitions file; a small one of the tests while the source
// tree has none. RIVO_DEFINITIONS names another file.
fs::path definitionsFile() {
    // A set but empty RIVO_DEFINITIONS is ignored. Otherwise the data directory's file is used if
    // it exists, and failing that the test fixture beside that directory.
    if (const char* env = std::getenv("RIVO_DEFINITIONS"); env && *env) return env;
    const fs::path data = fs::path(RIVO_SOURCE_DATA_DIR);
    if (fs::exists(data / kDefinitionsFileName)) return data / kDefinitionsFileName;
    return data.parent_path() / "tests" / "data" / "analysis_protocols.def";
}

// Recorded picks at compile time between annotateCapture and the storeCapture plus analyseCapture
// pair, so each instantiation contains only one path.
template <bool Recorded>
void analyse(benchmark::State& state, const std::vector<Ticks>* frames) {
    AnalysisState s;
    // The definitions are read once, before the timed loop, so parsing the file never counts
    // toward the measured time.
    const fs::path file = definitionsFile();
    if (!readProtocolDefinitions(s, file).ok()) {
        state.SkipWithError("definitions file not readable");
        // Returning before the loop ensures no iteration runs without codings.
        return;
    }
    // The label shows the file name and its number of codings, so results from different
    // definitions files can be told apart.
    state.SetLabel(file.filename().string() + " (" + std::to_string(s.Codings.size()) + " codings)");
    DetectionCounters c;
    // Detection must be started before the first capture, and it is started again at the restart
    // inside the loop.
    startProtocolDetection(s, c);
    // i carries across iterations; with two-frame tables, i++ % size picks 0, 1, 0, 1 and so on.
    std::size_t i = 0;
    for (auto _ : state) {
        // Alternate two keys so every capture is compared with and merged
        // into the previous one; start afresh when detection is done.
        const Ticks& ticks = (*frames)[i++ % frames->size()];
        // An undecoded capture still costs its analysis but does not advance detection.
        bool decoded = false;
        if constexpr (Recorded) {
            decoded = annotateCapture(s, ticks).decoded;
        } else {
            storeCapture(s, ticks);
            decoded = analyseCapture(s);
        }
        if (decoded) {
            DetectionStepResult r = protocolDetectionStep(s, c);
            // Restarting once detection succeeds or gives up keeps later iterations measuring live
            // detection, not a finished state.
            if (r.success || r.giveUp) startProtocolDetection(s, c);
        }
        // Marking Protocols as used keeps the compiler from discarding the analysis.
        benchmark::DoNotOptimize(s.Protocols.data());
    }
}

// These plain functions give BENCHMARK_CAPTURE non-template names to register.
void BM_AnalyseCapture(benchmark::State& state, const std::vector<Ticks>* frames) { analyse<false>(state, frames); }
void BM_AnnotateCapture(benchmark::State& state, const std::vector<Ticks>* frames) { analyse<true>(state, frames); }

}  // namespace

// Recording is measured only for NEC and RC6. The frame tables are passed by pointer to
// namespace-scope vectors that outlive every run.
BENCHMARK_CAPTURE(BM_AnnotateCapture, NEC, &kNec);
BENCHMARK_CAPTURE(BM_AnnotateCapture, RC6, &kRc6);
BENCHMARK_CAPTURE(BM_AnalyseCapture, NEC, &kNec);
BENCHMARK_CAPTURE(BM_AnalyseCapture, SIRC12, &kSirc);
BENCHMARK_CAPTURE(BM_AnalyseCapture, RC5, &kRc5);
BENCHMARK_CAPTURE(BM_AnalyseCapture, RC6, &kRc6);
BENCHMARK_CAPTURE(BM_AnalyseCapture, MCE, &kMce);

// Supplies main, which parses the benchmark flags and runs every registered case.
BENCHMARK_MAIN();
