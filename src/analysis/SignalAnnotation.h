#pragma once
// The annotated analysis of one capture: every length with its place in the
// frame, the group it fell into, its role and the bits it gave, the decoded
// frame, and where the analysis gave up and why. It is what the analysis
// itself recorded while it ran (AnalysisRecorder), not a second decoding.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisRecorder.h"
#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// Duration of one receiver tick in microseconds.
constexpr double kTickMicroseconds = 42.3;

struct LengthCluster {
    ClusterKind kind = ClusterKind::Pulse;
    int index = 0;        // ascending by length within its kind
    int length = 0;       // ticks (the group's mean)
    int members = 0;
    int minimum = 0, maximum = 0;  // member range in ticks
};

struct AnnotatedDuration {
    int position = 0;
    bool mark = true;     // pulse (carrier on) or space
    int ticks = 0;
    double micros = 0;
    double startMicros = 0;      // from the start of the capture
    int cluster = -1;            // index into AnnotatedAnalysis::clusters; -1 for none
    bool decided = false;        // the decoder chose the group (else it is the lookup's)
    DurationRole role = DurationRole::Unused;
    std::string bits;            // bit values it decided, in reading order
    bool inFrame = true;         // false for lengths after the first frame (cut off)
};

struct AnnotatedAnalysis {
    std::vector<AnnotatedDuration> durations;  // every length of the capture as received (stored part)
    int announced = 0;                         // lengths the capture announced
    std::vector<LengthCluster> clusters;
    bool decoded = false;                      // a modulation was recognised and a code read
    TProtocol frame;                           // valid when decoded
    std::string codingName;                    // definition the frame matched; empty when none
    bool listed = false;                       // a definition (not a catch-all) fits
    std::string bits;                          // the data bits in reading order (bit cells only)
    std::string bitsBeyondEnd;                 // of those, read past the frame's last length
    std::uint8_t tolerance = 0;                // tolerance the analysis ended with
    std::optional<AnalysisFailure> failure;
};

// Writes down what the analysis of one capture decides, from storing it to
// the last step that analyses it again: teach-in's detection step can start
// over with the frame or decode it anew, and the annotation is that of the
// final analysis, the one whose frame the caller reports. The recorder is
// attached to the session from construction to finish().
class CaptureAnnotator {
public:
    explicit CaptureAnnotator(AnalysisState& s);
    ~CaptureAnnotator();
    CaptureAnnotator(const CaptureAnnotator&) = delete;
    CaptureAnnotator& operator=(const CaptureAnnotator&) = delete;

    // storeCapture, logCapture, analyseCapture.
    bool analyse(std::span<const std::uint8_t> ticks);
    // Detaches the recorder and builds the annotation from the session as it is now.
    AnnotatedAnalysis finish();

private:
    void detach();
    AnalysisState& s_;
    std::unique_ptr<AnalysisRecorder> recorder_;
    AnalysisRecorder* outer_;
    bool attached_ = true;
    T128ByteArray received_{};
    int stored_ = 0;
    int announced_ = 0;
};

// Stores and analyses one capture in the given session, as teach-in does
// (storeCapture, logCapture, analyseCapture: its codings, tolerance and
// teach-in flags count, and its frame list grows), with a recorder attached
// for this call only.
AnnotatedAnalysis annotateCapture(AnalysisState& s, std::span<const std::uint8_t> ticks);
// The same in a fresh session that knows `codings`.
AnnotatedAnalysis annotateCapture(const std::vector<TCoding>& codings, std::span<const std::uint8_t> ticks);

// German names for the views and the text output.
const char* roleName(DurationRole role);
const char* ruleName(FailureRule rule);
const char* clusterKindName(ClusterKind kind);
// Machine names for files other tools read ("bit_cell", "header_space", ...).
const char* roleId(DurationRole role);
const char* ruleId(FailureRule rule);
const char* clusterKindId(ClusterKind kind);
// One line: rule, position, measured against expected and the tolerance.
std::string failureText(const AnalysisFailure& f);
// The figures of one length, as a hover text or a table row shows them.
std::string durationText(const AnnotatedAnalysis& a, const AnnotatedDuration& d);

}  // namespace rivo::analysis
