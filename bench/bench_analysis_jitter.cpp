// How well single frames are recognised when a receiver distorts them:
// frames of every protocol the definitions file describes, synthesized with
// the distortion a typical receiver adds (marks stretched by 1 to 4 ticks,
// spaces shortened alike, every length off by up to ±2 ticks), each
// analysed as the first frame of a teach-in. A frame counts as recognised
// when the definition it matches carries its protocol's name. Prints one
// line per protocol and exits 1 when a protocol stays below 98 %.
//
//   bench_analysis_jitter [FRAMES_PER_PROTOCOL] [SEED]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ProtocolNames.h"
#include "Synth.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"

using namespace rivo;
namespace fs = std::filesystem;

namespace {

// Every protocol the definitions file describes, in the synthesizer's names.
const char* const kProtocols[] = {
    "NEC", "NECext", "Apple", "Samsung32", "Samsung36", "Samsung32-1500", "Samsung36-1500", "SIRC", "SIRC15", "SIRC20", "RC5", "RC5X",
    "RC6", "MCE", "JVC", "Kaseikyo", "Panasonic", "Sharp", "Denon", "NRC17", "RECS80", "RECS80ext",
    "Thomson", "Mitsubishi", "Sanyo", "Pioneer", "LG", "Kathrein", "RCA", "Bose", "Matsushita",
};

constexpr int kMinPercent = 98;

fs::path definitionsFile() {
    if (const char* env = std::getenv("RIVO_DEFINITIONS"); env && *env) return env;
    return fs::path(RIVO_SOURCE_DATA_DIR) / analysis::kDefinitionsFileName;
}

std::uint32_t randomBits(std::mt19937& rng, int bits) {
    if (bits <= 0) return 0;
    const std::uint32_t v = rng();
    return bits >= 32 ? v : v & ((1u << bits) - 1u);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 20261213;

    analysis::AnalysisState defs;
    if (!analysis::readProtocolDefinitions(defs, definitionsFile()).ok()) {
        std::fprintf(stderr, "definitions not readable: %s\n", definitionsFile().string().c_str());
        return 2;
    }
    std::mt19937 rng(seed);
    std::printf("Recognition of distorted single frames (%d per protocol, seed %u)\n", frames, seed);
    std::printf("%-12s %8s  %s\n", "protocol", "found", "taken for instead (count)");
    int below = 0;
    long total = 0, found = 0;
    for (const std::string protocol : kProtocols) {
        const std::set<std::string>& names = test::definitionNames().at(protocol);
        const sim::ProtocolInfo* info = sim::findSynthProtocol(protocol);
        if (info == nullptr) {
            std::printf("%-12s unknown to the synthesizer\n", protocol.c_str());
            ++below;
            continue;
        }
        int ok = 0;
        std::map<std::string, int> wrong;
        for (int i = 0; i < frames; ++i) {
            sim::KeyPress press;
            press.protocol = protocol;
            press.address = randomBits(rng, info->addressBits);
            press.command = randomBits(rng, info->commandBits);
            press.toggle = (rng() & 1) != 0;
            sim::CaptureOptions distortion;
            distortion.markStretch = std::uniform_int_distribution<int>(1, 4)(rng);
            distortion.jitter = 2;
            distortion.shape = sim::JitterShape::Uniform;
            // NRC17 starts a key press with a start message; its second packet is the key.
            if (protocol == "NRC17") distortion.skipPackets = 1;
            sim::FrameSynthesizer synth(static_cast<std::uint32_t>(rng()), distortion);
            auto capture = synth.capture(press);
            if (!capture) {
                ++wrong["(" + capture.error() + ")"];
                continue;
            }
            analysis::AnalysisState s;
            s.Codings = defs.Codings;
            analysis::DetectionCounters c;
            analysis::startProtocolDetection(s, c);
            analysis::storeCapture(s, capture->ticks);
            s.IR_BufferLength = capture->announced;
            std::string name = "(nicht dekodierbar)";
            if (analysis::analyseCapture(s)) {
                name = analysis::codingName(s, s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)].Coding);
                if (name.empty()) name = "(kein Coding)";
            }
            if (names.count(name)) {
                ++ok;
            } else {
                ++wrong[name];
                if (const char* dump = std::getenv("RIVO_JITTER_DUMP"); dump && protocol == dump) {
                    std::printf("  %s:", name.c_str());
                    for (auto t : capture->ticks) std::printf(" %d", t);
                    std::printf("\n");
                }
            }
        }
        const int percent = 100 * ok / frames;
        total += frames;
        found += ok;
        if (100 * ok < kMinPercent * frames) ++below;
        std::printf("%-12s %7.1f%%  ", protocol.c_str(), 100.0 * ok / frames);
        for (const auto& [name, count] : wrong) std::printf("%s (%d) ", name.c_str(), count);
        std::printf("%s\n", percent < kMinPercent ? " <-- below 98 %" : "");
    }
    std::printf("all         %7.1f%%  %d protocol(s) below %d %%\n", 100.0 * found / std::max(1L, total), below,
                kMinPercent);
    return below == 0 ? 0 : 1;
}
