#pragma once
// Protocol detection over a sequence of captures: each capture is analysed
// into a new frame entry and compared with the previous frame, carrying the
// frame list, the tolerance and the teach-in flags from capture to capture,
// until six frames in a row agree and the protocol can be stored.
//
// The per-capture step (analyseCapture + protocolDetectionStep) is what the
// teach-in engine runs in its protocol-detection phase; DetectionStream
// drives the same step over captures from a file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"

namespace rivo::analysis {

struct AnnotatedAnalysis;

// Teach-in counters of protocol detection.
struct DetectionCounters {
    int Progress = 0;      // progress bar value; may exceed 100
    int MatchCount = 1;    // frames in a row that agreed with their predecessor
    int ErrorCount = 0;    // restarts in this phase
    int FirstCoding = 0;   // coding of the first decoded frame; 0 = none yet
    std::uint8_t PromptCount = 0;  // RC6/MCE prompts shown
    // The previous decoded frame's lengths, and how often two frames whose
    // lengths tell different keys apart gave one code.
    std::vector<std::uint8_t> PreviousCapture;
    int SharedCodes = 0;
};

// Messages of protocol detection (shown with OK only).
constexpr const char* kSameCodeMessage =
    "Es wird immer das gleiche Signal empfangen!\r\n\r\n"
    "Entweder Sie drücken immer die gleiche Taste oder es handelt sich um einen NRC17-Code.\r\n"
    "Drücken Sie zur Überprüfung deshalb jetzt unbedingt eine andere Taste!";
// Why teach-in advises RAW mode before the give-up question.
constexpr const char* kFrameTooLongAdvice =
    "Die Signale dieser Fernbedienung sind länger, als der Empfänger sie aufzeichnen kann "
    "(wie bei den meisten Klimaanlagen).\r\n"
    "Ein Protokoll mit einem eigenen Code für jede Taste lässt sich daraus nicht ermitteln.\r\n\r\n"
    "Die Fernbedienung kann im RAW-Modus angelernt werden.";
constexpr const char* kSharedCodeAdvice =
    "Verschiedene Tasten dieser Fernbedienung ergeben denselben Code:\r\n"
    "das erkannte Protokoll kann sie nicht unterscheiden.\r\n\r\n"
    "Die Fernbedienung kann im RAW-Modus angelernt werden.";
// The same in the teach-in log, one line each.
constexpr const char* kLogFrameTooLong = "Signal länger als die Aufzeichnung --> RAW-Modus empfohlen";
constexpr const char* kLogSharedCode = "Verschiedene Tasten ergeben denselben Code --> RAW-Modus empfohlen";
// Times different keys may give one code before RAW mode is advised (once
// may be a damaged frame).
constexpr int kSharedCodesForRaw = 2;

constexpr const char* kRC6Prompt =
    "Ihre Fernbedienung scheint ein RC6-Protokoll zu verwenden.\n\n"
    "Für eine korrekte Erkennung drücken Sie als nächstes\nbitte unbedingt die Taste \"1\".";
constexpr const char* kMCEPrompt =
    "Ihre Fernbedienung scheint ein MCE-Protokoll zu verwenden.\n\n"
    "Für eine korrekte Erkennung drücken Sie als nächstes\nbitte unbedingt die Taste \"Power On/Off\" "
    "oder \"Vol +/-\".";

// Resets what starting protocol detection resets: frames, counters,
// tolerance 2, the NRC17/Sonavis/pulse-distance/serial flags; RawMode as given.
void startProtocolDetection(AnalysisState& s, DetectionCounters& c, bool rawMode = false);

// After protocol detection: frames of one pulse length, which read both
// bit-serially and as pulse distance, are read the way the learned protocol
// (CurrentProtocol) reads them, so that a frame whose length differs a little
// from the first ones is not taken for another protocol.
void readFramesAsLearned(AnalysisState& s);

// Puts a capture into the session as the device delivers it: the announced
// count (at most 254) and the first 128 lengths. Stored positions past the
// new capture keep the values of earlier captures, as the device buffer does.
void storeCapture(CaptureTables& cap, std::span<const std::uint8_t> ticks);

// Logs the received capture as the teach-in log shows it.
void logCapture(const AnalysisState& s);

// Builds the length tables of the stored capture and recognises and decodes
// it into a new entry of Protocols (with its log lines). False when the
// frame cannot be decoded.
bool analyseCapture(AnalysisState& s);

// Drops every frame and analyses the current capture again as the first
// one. False when it cannot be decoded that way (a frame whose bits are all
// equal needs the previous frame's lengths).
bool restartAnalysis(AnalysisState& s, DetectionCounters& c);

enum class DetectionEvent {
    First,          // first frame of a run (or a frame without coding while none is known)
    Same,           // agrees with the previous frame
    Different,      // disagrees: the analysis restarted with this frame
    NewCoding,      // agreed, but the merge found another coding: only this frame kept
    Undecoded,      // the frame could not be decoded: counted as a failure
    Tail,           // the end of a frame like the previous one: passed over
};

enum class NRC17Change {
    None,
    AskOtherKey,    // every code so far was the same: the user must press another key
    Enabled,        // still the same code: capture the second packet of a key press ("AB")
    Disabled,       // NRC17 capture did not help either: back to normal capture
};

struct DetectionStepResult {
    DetectionEvent event = DetectionEvent::First;
    NRC17Change nrc17 = NRC17Change::None;
    std::string message;        // to show the user (OK only); empty = none
    bool prompted = false;      // RC6/MCE prompt given instead of success
    bool success = false;       // CurrentProtocol holds the detected protocol
    std::string protocolName;   // on success: name and modulation of the coding
    std::string modulationName;
    bool giveUp = false;        // too many restarts or frames without success
    // The frame as the step left it decodes: false when the step started
    // over with it as the first frame and that analysis failed.
    bool decoded = true;
    // Set with giveUp when the remote's frames cannot give a code per key:
    // the reason, shown before the give-up question (which offers RAW).
    std::string rawAdvice;
    // With event Tail: the frame passed over as it decoded (the list of
    // frames no longer holds it).
    std::optional<TProtocol> passedOver;
};

// The protocol-detection step after analyseCapture succeeded: compares the
// newest frame with the previous one, merges or restarts, watches for
// NRC17 remotes, and on success fills CurrentProtocol from the newest frame
// and its definition.
DetectionStepResult protocolDetectionStep(AnalysisState& s, DetectionCounters& c);

// The protocol-detection step for a capture that could not be decoded: it
// counts as a failure, so a remote whose frames never decode reaches the
// give-up question instead of waiting for ever.
DetectionStepResult undecodedFrameStep(AnalysisState& s, DetectionCounters& c);

// What one capture of a stream gave.
struct FrameReport {
    int frame = 0;              // 1-based
    bool decoded = false;
    TProtocol entry;            // the newest frame entry (valid when decoded)
    std::string codingName;     // name of entry.Coding; empty for coding 0
    std::uint8_t tolerance = 0; // tolerance after the frame
    bool afterSuccess = false;  // detection had already ended before this frame
    DetectionStepResult step;
};

class DetectionStream {
public:
    // `s` holds the codings; detection starts afresh.
    explicit DetectionStream(AnalysisState& s, bool rawMode = false);

    FrameReport feed(std::span<const std::uint8_t> ticks);
    // The same, and what the analysis recorded about the capture.
    FrameReport feed(std::span<const std::uint8_t> ticks, AnnotatedAnalysis& annotation);

    // The protocol detection stored (CurrentProtocol at its first success).
    const std::optional<TProtocol>& stored() const { return stored_; }
    const std::string& storedName() const { return storedName_; }
    const DetectionCounters& counters() const { return counters_; }

private:
    FrameReport step(FrameReport report);

    AnalysisState& s_;
    DetectionCounters counters_;
    int frames_ = 0;
    std::optional<TProtocol> stored_;
    std::string storedName_;
};

// Display name of a coding number ("" for 0 or an unknown number).
std::string codingName(const AnalysisState& s, int coding);

}  // namespace rivo::analysis
