/*
 * Turns one analysed capture into an annotation. CaptureAnnotator swaps its own recorder into the
 * session on construction, and analyse() stores and analyses the capture while keeping a copy of
 * the lengths as stored. finish() puts the outer recorder back, then builds the result. It
 * collects the length groups of the four tables, maps each received length to its position in the
 * analysed frame (past FrameStart and joined glitches), and attaches the role, bits and group the
 * recorder noted there. The remaining functions give German and machine names and one-line texts
 * for views and files.
 */
#include "analysis/SignalAnnotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "analysis/Capture.h"
#include "analysis/CodingMatch.h"
#include "analysis/DetectionStream.h"

namespace rivo::analysis {
namespace {

// Appends one cluster per table entry of this kind, with its index counted within this call only.
// For example, Laenge 20 with Buffer {19,21,20} gives members 3, minimum 19, maximum 21. An entry
// with no members keeps its own length as minimum and maximum.
void addClusters(std::vector<LengthCluster>& out, const ADecode& table, ClusterKind kind) {
    std::vector<LengthCluster> mine;
    for (const TDecode& e : table) {
        // The placeholder of an empty table; entries taken over from the
        // previous frame have no members but are groups a decoder can choose.
        if (e.Laenge == 0) continue;
        LengthCluster c{kind, 0, e.Laenge, static_cast<int>(e.Buffer.size()), e.Laenge, e.Laenge};
        if (!e.Buffer.empty()) {
            const auto [lo, hi] = std::minmax_element(e.Buffer.begin(), e.Buffer.end());
            c.minimum = *lo;
            c.maximum = *hi;
        }
        mine.push_back(c);
    }
    // Sorting before numbering makes index ascend with length, so the shortest group of a kind is
    // index 0.
    std::sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) { return a.length < b.length; });
    for (std::size_t i = 0; i < mine.size(); ++i) {
        mine[i].index = static_cast<int>(i);
        out.push_back(mine[i]);
    }
}

// Exact length match, not a tolerance test; -1 when no cluster of the kind has that length.
int findCluster(const std::vector<LengthCluster>& clusters, ClusterKind kind, int length) {
    for (std::size_t i = 0; i < clusters.size(); ++i)
        if (clusters[i].kind == kind && clusters[i].length == length) return static_cast<int>(i);
    return -1;
}

// The group the decoder chose for the length. A decoder with classes of its
// own (iTV's fixed space lengths) chose a group the tables do not have: it
// is listed, without members.
int decidedCluster(std::vector<LengthCluster>& clusters, const RecordedGroup& g) {
    // A length the decoder used but no table holds is added with index set to the count of
    // clusters of that kind already present. So with three Space groups it becomes index 3, shown
    // as "Gruppe Pause 4".
    if (int i = findCluster(clusters, g.kind, g.length); i >= 0) return i;
    int index = 0;
    for (const auto& c : clusters) index += c.kind == g.kind;
    clusters.push_back({g.kind, index, g.length, 0, g.length, g.length});
    return static_cast<int>(clusters.size()) - 1;
}

// Where the decoder read no group (the pulses of a pulse-distance frame),
// the group a lookup gives: the shortest whose length the length matches.
int lookedUpCluster(const AnalysisState& s, const std::vector<LengthCluster>& clusters, ClusterKind kind, int ticks) {
    // Among clusters of the kind that compareBitLength accepts for these ticks, the shortest wins.
    // On equal lengths the earlier one is kept because the test is strict; -1 when none is
    // accepted.
    int best = -1;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const LengthCluster& c = clusters[i];
        if (c.kind != kind || !compareBitLength(s, ticks, c.length)) continue;
        if (best < 0 || c.length < clusters[static_cast<std::size_t>(best)].length) best = static_cast<int>(i);
    }
    return best;
}

// Even positions are pulses, odd ones spaces. Positions 0 and 1 count as header only when
// HeaderPulseLengths has entries; the header-space table is not consulted.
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
    // first is the earliest bit cell and last the latest used length of any role. For roles
    // Header, Header, BitCell, Unused, BitCell, Unused at 0..5, position 3 becomes BitCell and 5
    // becomes Trailer. Unused lengths before the first bit cell stay Unused.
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

// std::to_string already supplies the minus sign, so only positives get a prefix: 3 gives "+3", 0
// gives "0".
std::string signedText(int v) { return (v > 0 ? "+" : "") + std::to_string(v); }

// Rounded to whole microseconds: 3 ticks are 126.9 µs and print as "127 µs".
std::string microsText(double us) { return std::to_string(static_cast<int>(std::lround(us))) + " µs"; }

// Where a received length stands in the frame the analysis read: at -1
// before the frame; a joined glitch and its neighbours all stand at the one
// length they were joined into, the first of them marked.
struct FramePosition {
    // Received lengths before FrameStart keep this default.
    int at = -1;
    bool first = true;
};

// Each analysed position takes one received length, or three when it is the next entry of
// JoinedGlitches. Entries are matched in order, so only an ascending list is consumed fully. With
// FrameStart 2, JoinedGlitches {3} and 10 lengths: 0..1 stay at -1, 2..4 map to 0..2, 5..7 all map
// to 3 (5 first), and 8..9 map to 4..5.
std::vector<FramePosition> analysedPositions(const AnalysisState& s, int received) {
    // A negative count gives an empty list rather than a huge allocation.
    std::vector<FramePosition> out(static_cast<std::size_t>(std::max(received, 0)));
    std::size_t next = 0;
    int r = s.FrameStart;
    for (int at = 0; r < received; ++at) {
        int pieces = 1;
        if (next < s.JoinedGlitches.size() && s.JoinedGlitches[next] == at) {
            pieces = 3;
            ++next;
        }
        for (int k = 0; k < pieces && r < received; ++k) out[static_cast<std::size_t>(r++)] = {at, k == 0};
    }
    return out;
}

}  // namespace

// Relies on recorder_ being declared before outer_, so the recorder exists when std::exchange
// installs it and hands back the session's previous recorder.
CaptureAnnotator::CaptureAnnotator(AnalysisState& s)
    : s_(s), recorder_(std::make_unique<AnalysisRecorder>()), outer_(std::exchange(s.Recorder, recorder_.get())) {}

// Restores the session's recorder if finish() was never called, so the session does not keep
// pointing at recorder_ after it is freed.
CaptureAnnotator::~CaptureAnnotator() { detach(); }

// attached_ makes this run once; later calls leave s_.Recorder alone.
void CaptureAnnotator::detach() {
    if (attached_) s_.Recorder = outer_;
    attached_ = false;
}

// received_ and stored_ are taken before analyseCapture runs, and finish() reads the lengths from
// this copy rather than from the session.
bool CaptureAnnotator::analyse(std::span<const std::uint8_t> ticks) {
    storeCapture(s_, ticks);
    logCapture(s_);
    received_ = s_.IR_Buffer;
    stored_ = storedLength(s_);
    announced_ = s_.IR_BufferLength;
    return analyseCapture(s_);
}

AnnotatedAnalysis CaptureAnnotator::finish() {
    // Detaching first keeps the recorder from noting anything while the annotation is built.
    detach();
    const AnalysisState& s = s_;
    const AnalysisRecorder& recorder = *recorder_;
    AnnotatedAnalysis a;
    a.announced = announced_;
    a.decoded = recorder.decoded().value_or(false);

    // Counted in analysed positions (after joins), unlike stored_, which counts received lengths.
    const int frameLength = storedLength(s);
    // The order fixes cluster indices: header pulse, header space, pulse, space; decidedCluster
    // may append more after these.
    addClusters(a.clusters, s.HeaderPulseLengths, ClusterKind::HeaderPulse);
    addClusters(a.clusters, s.HeaderSpaceLengths, ClusterKind::HeaderSpace);
    addClusters(a.clusters, s.PulseLengths, ClusterKind::Pulse);
    addClusters(a.clusters, s.SpaceLengths, ClusterKind::Space);

    const auto& recorded = recorder.durations();
    const std::vector<FramePosition> framePositions = analysedPositions(s, stored_);
    double start = 0;
    // startMicros accumulates: ticks 10 then 20 start at 0 and 423 µs.
    for (int i = 0; i < stored_; ++i) {
        AnnotatedDuration d;
        d.position = i;
        d.mark = i % 2 == 0;
        d.ticks = received_[static_cast<std::size_t>(i)];
        d.micros = d.ticks * kTickMicroseconds;
        d.startMicros = start;
        start += d.micros;
        const FramePosition place = framePositions[static_cast<std::size_t>(i)];
        const int at = place.at;
        // Lengths before FrameStart (at -1) are outside the frame as well as those past its end.
        d.inFrame = at >= 0 && at < frameLength;
        // The recorder is indexed by analysed position; where it holds fewer entries the role
        // stays Unused.
        const RecordedDuration* r =
            d.inFrame && at < static_cast<int>(recorded.size()) ? &recorded[static_cast<std::size_t>(at)] : nullptr;
        if (r) d.role = r->role;
        // A joined length's bits and group stand at its first piece; the
        // flash and the rest after it share its role only.
        if (!place.first) {
            a.durations.push_back(std::move(d));
            continue;
        }
        // A group the decoder chose wins; otherwise a frame length gets the lookup's group, and
        // one outside the frame gets none.
        if (r) d.bits = r->bits;
        if (r && r->group) {
            d.cluster = decidedCluster(a.clusters, *r->group);
            d.decided = true;
        } else if (d.inFrame) {
            d.cluster = lookedUpCluster(s, a.clusters, kindAt(s, at), d.ticks);
        }
        a.durations.push_back(std::move(d));
    }
    a.failure = recorder.failure();
    // The failure's position too counts from the frame's start.
    if (a.failure && a.failure->position >= 0) a.failure->position += s.FrameStart;
    if (a.decoded) {
        completeRoles(a.durations);
        // Reads the session's current frame, so ProtocolIndex must index Protocols whenever the
        // recorder reports a decode.
        a.frame = s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)];
        a.codingName = codingName(s, a.frame.Coding);
        a.listed = !isUnlistedCoding(s, a.frame.Coding);
        // A merge with the previous frame can find a definition after all.
        if (a.listed && a.failure && a.failure->rule != FailureRule::UnmatchedLength) a.failure.reset();
        // RC6 keeps its start and mode bits out of the code.
        for (const auto& d : a.durations)
            if (a.frame.Modulation != RC6 || d.role == DurationRole::BitCell) a.bits += d.bits;
        // Bits read past the last stored length come after those of the durations, so they end
        // a.bits.
        a.bitsBeyondEnd = recorder.bitsBeyondEnd();
        a.bits += a.bitsBeyondEnd;
    }
    // Copied whether or not the capture decoded.
    a.tolerance = s.Tolerance;
    return a;
}

// The return value of analyse() is not used; decoded comes from the recorder. The destructor then
// finds the recorder already detached.
AnnotatedAnalysis annotateCapture(AnalysisState& s, std::span<const std::uint8_t> ticks) {
    CaptureAnnotator annotator(s);
    annotator.analyse(ticks);
    return annotator.finish();
}

// The counters are local and discarded; only the annotation leaves this call.
AnnotatedAnalysis annotateCapture(const std::vector<TCoding>& codings, std::span<const std::uint8_t> ticks) {
    AnalysisState s;
    s.Codings = codings;
    DetectionCounters counters;
    startProtocolDetection(s, counters);
    return annotateCapture(s, ticks);
}

// Unused and any value outside the cases read "nicht ausgewertet"; the other name functions
// likewise fall through to their last return.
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

// A count rule shows measured against expected; any other rule with a position shows the length in
// ticks and µs, the expected ticks, the signed deviation() and the tolerance. A count rule with a
// position also names where the frame ends.
std::string failureText(const AnalysisFailure& f) {
    std::string out = ruleName(f.rule);
    if (!f.detail.empty()) out += " (" + f.detail + ")";
    if (f.countRule) {
        out += ": " + std::to_string(f.measured) + " statt " + std::to_string(f.expected);
    } else if (f.position >= 0) {
        out += ": Position " + std::to_string(f.position) + (f.inferred ? " (vermutet)" : "") + ", " +
               std::to_string(f.measured) + " Ticks (" +
               microsText(f.measured * kTickMicroseconds) + "), erwartet " + std::to_string(f.expected) +
               " Ticks: " + signedText(f.deviation()) + " bei Toleranz ±" + std::to_string(f.tolerance);
    }
    if (f.countRule && f.position >= 0) {
        out += ", Frame endet bei Position " + std::to_string(f.position);
        if (f.inferred) out += " (wo ein Bit fehlt oder zu viel ist, zeigt die Bitanzahl nicht)";
    }
    if (!f.definition.empty()) out += " [nächste Definition: " + f.definition + "]";
    return out;
}

// A group is shown only for a valid cluster index, numbered from 1, for example "Gruppe Puls 1 (12
// Ticks, 5×, 11–13)". Any length with inFrame false, including one before FrameStart, reads "nach
// dem Frame" instead of a role.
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
