#include "analysis/SignalAnnotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "analysis/Capture.h"
#include "analysis/CodingMatch.h"
#include "analysis/DetectionStream.h"

namespace rivo::analysis {
namespace {

void addClusters(std::vector<LengthCluster>& out, const ADecode& table, ClusterKind kind) {
    std::vector<LengthCluster> mine;
    for (const TDecode& e : table) {
        if (e.Buffer.empty()) continue;
        const auto [lo, hi] = std::minmax_element(e.Buffer.begin(), e.Buffer.end());
        mine.push_back({kind, 0, e.Laenge, static_cast<int>(e.Buffer.size()), *lo, *hi});
    }
    std::sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) { return a.length < b.length; });
    for (std::size_t i = 0; i < mine.size(); ++i) {
        mine[i].index = static_cast<int>(i);
        out.push_back(mine[i]);
    }
}

// The group whose members' range holds the length (every length the tables
// were built from lies in one); -1 for a length the tables left out.
int clusterOf(const std::vector<LengthCluster>& clusters, ClusterKind kind, int ticks) {
    for (std::size_t i = 0; i < clusters.size(); ++i)
        if (clusters[i].kind == kind && ticks >= clusters[i].minimum && ticks <= clusters[i].maximum)
            return static_cast<int>(i);
    return -1;
}

ClusterKind kindAt(const AnalysisState& s, int pos) {
    const bool header = pos < 2 && !s.HeaderPulseLengths.empty();
    if (pos % 2 == 0) return header ? ClusterKind::HeaderPulse : ClusterKind::Pulse;
    return header ? ClusterKind::HeaderSpace : ClusterKind::Space;
}

bool isData(DurationRole r) { return r == DurationRole::BitCell; }

// Lengths inside the data that no bit decision fell on (the second half of a
// bi-phase bit) are bit cells; unread lengths of the frame after the last
// bit are its trailer.
void completeRoles(std::vector<AnnotatedDuration>& ds) {
    int first = -1, last = -1;
    for (const auto& d : ds) {
        if (!d.inFrame || d.role == DurationRole::Unused) continue;
        if (isData(d.role) && first < 0) first = d.position;
        last = d.position;
    }
    if (last < 0) return;
    for (auto& d : ds) {
        if (!d.inFrame || d.role != DurationRole::Unused) continue;
        if (first >= 0 && d.position > first && d.position < last)
            d.role = DurationRole::BitCell;
        else if (d.position > last)
            d.role = DurationRole::Trailer;
    }
}

std::string signedText(int v) { return (v > 0 ? "+" : "") + std::to_string(v); }

std::string microsText(double us) { return std::to_string(static_cast<int>(std::lround(us))) + " µs"; }

}  // namespace

AnnotatedAnalysis annotateCapture(AnalysisState& s, std::span<const std::uint8_t> ticks) {
    AnalysisRecorder recorder;
    AnalysisRecorder* outer = std::exchange(s.Recorder, &recorder);
    storeCapture(s, ticks);
    logCapture(s);
    const T128ByteArray received = s.IR_Buffer;
    const int stored = storedLength(s);
    AnnotatedAnalysis a;
    a.announced = s.IR_BufferLength;
    a.decoded = analyseCapture(s);
    s.Recorder = outer;

    const int frameLength = storedLength(s);
    addClusters(a.clusters, s.HeaderPulseLengths, ClusterKind::HeaderPulse);
    addClusters(a.clusters, s.HeaderSpaceLengths, ClusterKind::HeaderSpace);
    addClusters(a.clusters, s.PulseLengths, ClusterKind::Pulse);
    addClusters(a.clusters, s.SpaceLengths, ClusterKind::Space);

    const auto& recorded = recorder.durations();
    double start = 0;
    for (int i = 0; i < stored; ++i) {
        AnnotatedDuration d;
        d.position = i;
        d.mark = i % 2 == 0;
        d.ticks = received[static_cast<std::size_t>(i)];
        d.micros = d.ticks * kTickMicroseconds;
        d.startMicros = start;
        start += d.micros;
        // The analysis read the frame from FrameStart on, as position 0.
        const int at = i - s.FrameStart;
        d.inFrame = at >= 0 && at < frameLength;
        if (d.inFrame) d.cluster = clusterOf(a.clusters, kindAt(s, at), d.ticks);
        if (d.inFrame && at < static_cast<int>(recorded.size())) {
            d.role = recorded[static_cast<std::size_t>(at)].role;
            d.bits = recorded[static_cast<std::size_t>(at)].bits;
        }
        a.durations.push_back(std::move(d));
    }
    if (a.decoded) {
        completeRoles(a.durations);
        a.frame = s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)];
        a.codingName = codingName(s, a.frame.Coding);
        a.listed = !isUnlistedCoding(s, a.frame.Coding);
        // RC6 keeps its start and mode bits out of the code.
        for (const auto& d : a.durations)
            if (a.frame.Modulation != RC6 || d.role == DurationRole::BitCell) a.bits += d.bits;
    }
    a.tolerance = s.Tolerance;
    a.failure = recorder.failure();
    return a;
}

AnnotatedAnalysis annotateCapture(const std::vector<TCoding>& codings, std::span<const std::uint8_t> ticks) {
    AnalysisState s;
    s.Codings = codings;
    DetectionCounters counters;
    startProtocolDetection(s, counters);
    return annotateCapture(s, ticks);
}

const char* roleName(DurationRole role) {
    switch (role) {
        case DurationRole::Header: return "Header";
        case DurationRole::BitCell: return "Bitzelle";
        case DurationRole::Separator: return "Separator";
        case DurationRole::Trailer: return "Ende";
        case DurationRole::Unused: break;
    }
    return "nicht ausgewertet";
}

const char* ruleName(FailureRule rule) {
    switch (rule) {
        case FailureRule::Modulation: return "Modulation nicht erkannt";
        case FailureRule::UnmatchedLength: return "Länge passt zu keiner Gruppe";
        case FailureRule::Bits: return "Bitanzahl";
        case FailureRule::HeaderPulse: return "Header-Puls";
        case FailureRule::HeaderSpace: return "Header-Pause";
        case FailureRule::Separator: return "Separator";
        case FailureRule::SymbolCount: return "Anzahl der Bitlängen";
        case FailureRule::SymbolPulse: return "Puls-Länge";
        case FailureRule::SymbolSpace: return "Pausen-Länge";
        case FailureRule::Field: return "Protokollfeld";
        case FailureRule::NoDefinition: return "keine Definition";
        case FailureRule::None: break;
    }
    return "";
}

const char* clusterKindName(ClusterKind kind) {
    switch (kind) {
        case ClusterKind::HeaderPulse: return "Header-Puls";
        case ClusterKind::HeaderSpace: return "Header-Pause";
        case ClusterKind::Pulse: return "Puls";
        case ClusterKind::Space: return "Pause";
    }
    return "";
}

const char* roleId(DurationRole role) {
    switch (role) {
        case DurationRole::Header: return "header";
        case DurationRole::BitCell: return "bit_cell";
        case DurationRole::Separator: return "separator";
        case DurationRole::Trailer: return "trailer";
        case DurationRole::Unused: break;
    }
    return "unused";
}

const char* ruleId(FailureRule rule) {
    switch (rule) {
        case FailureRule::Modulation: return "modulation";
        case FailureRule::UnmatchedLength: return "unmatched_length";
        case FailureRule::Bits: return "bits";
        case FailureRule::HeaderPulse: return "header_pulse";
        case FailureRule::HeaderSpace: return "header_space";
        case FailureRule::Separator: return "separator";
        case FailureRule::SymbolCount: return "symbol_count";
        case FailureRule::SymbolPulse: return "symbol_pulse";
        case FailureRule::SymbolSpace: return "symbol_space";
        case FailureRule::Field: return "field";
        case FailureRule::NoDefinition: return "no_definition";
        case FailureRule::None: break;
    }
    return "none";
}

const char* clusterKindId(ClusterKind kind) {
    switch (kind) {
        case ClusterKind::HeaderPulse: return "header_pulse";
        case ClusterKind::HeaderSpace: return "header_space";
        case ClusterKind::Pulse: return "pulse";
        case ClusterKind::Space: return "space";
    }
    return "";
}

std::string failureText(const AnalysisFailure& f) {
    std::string out = ruleName(f.rule);
    if (!f.detail.empty()) out += " (" + f.detail + ")";
    if (f.countRule) {
        out += ": " + std::to_string(f.measured) + " statt " + std::to_string(f.expected);
    } else if (f.position >= 0) {
        out += ": Position " + std::to_string(f.position) + ", " + std::to_string(f.measured) + " Ticks (" +
               microsText(f.measured * kTickMicroseconds) + "), erwartet " + std::to_string(f.expected) +
               " Ticks: " + signedText(f.deviation()) + " bei Toleranz ±" + std::to_string(f.tolerance);
    }
    if (f.countRule && f.position >= 0) out += ", Frame endet bei Position " + std::to_string(f.position);
    if (!f.definition.empty()) out += " [nächste Definition: " + f.definition + "]";
    return out;
}

std::string durationText(const AnnotatedAnalysis& a, const AnnotatedDuration& d) {
    std::string out = "Position " + std::to_string(d.position) + ": " + (d.mark ? "Puls " : "Pause ") +
                      std::to_string(d.ticks) + " Ticks (" + microsText(d.micros) + ")";
    if (d.cluster >= 0 && d.cluster < static_cast<int>(a.clusters.size())) {
        const LengthCluster& c = a.clusters[static_cast<std::size_t>(d.cluster)];
        out += ", Gruppe " + std::string(clusterKindName(c.kind)) + " " + std::to_string(c.index + 1) + " (" +
               std::to_string(c.length) + " Ticks, " + std::to_string(c.members) + "×, " + std::to_string(c.minimum) +
               "–" + std::to_string(c.maximum) + ")";
    }
    out += d.inFrame ? std::string(", ") + roleName(d.role) : std::string(", nach dem Frame");
    if (!d.bits.empty()) out += ", Bits " + d.bits;
    return out;
}

}  // namespace rivo::analysis
