// Any bytes as a run of captures through detection with the recorder
// attached (as teach-in, the file view and analyze --explain run it), the
// picture and the texts made from what it recorded, and the reading of each
// capture with the protocol detection stored (as the problem key does).
// Layout: a title length byte and that many title bytes (any bytes, as a
// file name can hold), then records of an announced length byte followed by
// up to that many lengths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnnotationReport.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "analysis/ProfileReading.h"
#include "analysis/SignalAnnotation.h"
#include "analysis/SignalPicture.h"

using namespace rivo::analysis;

namespace {

std::vector<TCoding>& definitions() {
    static std::vector<TCoding> codings = [] {
        AnalysisState s;
        readProtocolDefinitions(s, std::filesystem::path(RIVO_SOURCE_DATA_DIR) / kDefinitionsFileName);
        return s.Codings;
    }();
    return codings;
}

// What the views rely on: every index the annotation hands out points into it.
void checkAnnotation(const AnnotatedAnalysis& a, std::size_t stored) {
    if (a.durations.size() != stored) std::abort();
    for (const auto& d : a.durations)
        if (d.cluster < -1 || d.cluster >= static_cast<int>(a.clusters.size())) std::abort();
    if (a.failure) {
        // A decoder may read one symbol past the capture, into what the
        // buffer still holds; never past the buffer.
        if (a.failure->position >= kStoredLengths) std::abort();
        if (a.failure->position >= static_cast<int>(stored) && a.failure->detail.find("nach dem Ende") == std::string::npos)
            std::abort();
        if (failureText(*a.failure).empty()) std::abort();
    }
}

// The picture is XML: no byte of the title may break it.
void checkSvg(const std::string& svg) {
    for (std::size_t i = 0; i < svg.size(); ++i) {
        const auto c = static_cast<unsigned char>(svg[i]);
        if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') std::abort();
    }
    if (svg.find("<svg") == std::string::npos || svg.find("</svg>") == std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t titleLength = std::min<std::size_t>(data[0], size - 1);
    const std::string title(reinterpret_cast<const char*>(data + 1), titleLength);
    AnalysisState s;
    s.Codings = std::move(definitions());
    {
        DetectionStream stream(s);
        // Detection decides within a few dozen frames.
        constexpr int kMaxCaptures = 32;
        std::size_t pos = 1 + titleLength;
        for (int captures = 0; pos < size && captures < kMaxCaptures; ++captures) {
            const std::size_t announced = data[pos++];
            const std::size_t available = std::min(announced, size - pos);
            const std::vector<std::uint8_t> ticks(data + pos, data + pos + available);
            pos += available;
            AnnotatedAnalysis a;
            const FrameReport r = stream.feed(ticks, a);
            if (r.decoded != a.decoded) std::abort();
            checkAnnotation(a, std::min<std::size_t>(ticks.size(), kStoredLengths));
            // Drawn and written out for the input's last capture only: the
            // fuzzer ends an input wherever it likes, and drawing every
            // capture cost twenty times the analysis.
            if (pos >= size || captures + 1 == kMaxCaptures) {
                checkSvg(signalSvg(a, title));
                (void)explanationText(a);
            }
            if (stream.stored()) {
                const ProfileReading reading = readWithProfile(*stream.stored(), ticks);
                if (reading.accepted == reading.failure.has_value()) std::abort();
            }
        }
    }
    definitions() = std::move(s.Codings);
    return 0;
}
