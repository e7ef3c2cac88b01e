// Any bytes as a run of captures through detection, decoding, matching and
// the code analysis. Layout: tolerance byte, flag byte, then records of an
// announced length byte followed by up to that many lengths (fewer when the
// input ends, so announced lengths past the stored ones are exercised too).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "analysis/CodeBits.h"
#include "analysis/CodingMatch.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"

using namespace rivo::analysis;

namespace {

// Used when the program's definitions file is not in the source tree.
constexpr const char* kFallbackDefinitions =
    "[Protocol Begin]\nNummer=0\nName=Unbekannt\n[Protocol End]\n"
    "[Protocol Begin]\nNummer=1\nName=NEC\nModulation=PDM\nBits=32\nHeader_Pulse=213\nHeader_Space=106\n"
    "Pulse0=13\nSpace0=13\nSpace1=40\nMask=FFFF0000\n[Protocol End]\n"
    "[Protocol Begin]\nNummer=2\nName=RC5\nModulation=RC5\nBits=14\nTogglebit=12\nMask=7F\n[Protocol End]\n"
    "[Protocol Begin]\nNummer=3\nName=RC6\nModulation=RC6\nHeader_Pulse=63\nHeader_Space=21\nMode=0\n"
    "[Protocol End]\n"
    "[Protocol Begin]\nNummer=4\nName=Bi\nModulation=BIPHASE\nPulse0=19\nSpace0=18\nPulse1=41\nSpace1=40\n"
    "[Protocol End]\n";

// Read once; each input borrows the table (moved in and back out) instead of
// copying every definition with its name string.
std::vector<TCoding>& definitions() {
    static std::vector<TCoding> codings = [] {
        AnalysisState s;
        const std::filesystem::path file = std::filesystem::path(RIVO_SOURCE_DATA_DIR) / kDefinitionsFileName;
        if (!readProtocolDefinitions(s, file).ok()) readProtocolDefinitionsText(s, kFallbackDefinitions);
        return s.Codings;
    }();
    return codings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    AnalysisState s;
    s.Codings = std::move(definitions());
    DetectionCounters c;
    const std::uint8_t flags = data[1];
    startProtocolDetection(s, c, (flags & 1) != 0);
    s.Tolerance = data[0];
    s.NRC17State = (flags >> 1) & 3;
    s.SonavisMode = (flags & 8) != 0;
    s.PulseDistanceSeen = (flags & 16) != 0;
    s.FirmwareVersion = (flags & 32) ? 33 : 16;

    // Detection decides within a few dozen frames; further records of one
    // input only repeat work (an input of zero bytes alone would otherwise be
    // thousands of empty captures).
    constexpr int kMaxCaptures = 64;
    std::size_t pos = 2;
    for (int captures = 0; pos < size && captures < kMaxCaptures; ++captures) {
        const std::size_t announced = data[pos++];
        const std::size_t available = std::min(announced, size - pos);
        const std::size_t stored = std::min<std::size_t>(available, s.IR_Buffer.size());
        std::copy_n(data + pos, stored, s.IR_Buffer.begin());
        s.IR_BufferLength = static_cast<int>(std::min<std::size_t>(announced, 254));
        pos += available;
        if (analyseCapture(s)) protocolDetectionStep(s, c);
    }

    // The code analysis of the later phases over whatever was decoded.
    for (std::size_t i = 1; i < s.Protocols.size(); ++i)
        (void)findToggleBit(s.Protocols[i - 1].Code, s.Protocols[i].Code);
    s.CurrentProtocol.Mask = calcSystemMask(s.Protocols, s.CurrentProtocol);
    calcSystemCode(s.CurrentProtocol);
    if (s.Protocols.size() > 1) {
        TProtocol b = s.Protocols.back();
        (void)compareCoding(s, s.Protocols.front(), b);
    }
    definitions() = std::move(s.Codings);
    return 0;
}
