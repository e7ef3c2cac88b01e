/*
 * Runs teach-in protocol detection one capture at a time. storeCapture puts the ticks into the
 * session, and analyseCapture repairs the capture and decodes it into a new entry of Protocols.
 * protocolDetectionStep then compares that entry with the previous one. DetectionCounters carry
 * matches, restarts, progress and the last frame's lengths between captures, while the session
 * holds the frame list, the tolerance and the NRC17 state. A disagreement restarts the run with
 * the current frame, and six agreeing frames fill CurrentProtocol.
 */
#include "analysis/DetectionStream.h"

#include <algorithm>

#include "analysis/Capture.h"
#include "analysis/CaptureRepair.h"
#include "analysis/CodingMatch.h"
#include "analysis/Definitions.h"
#include "analysis/ModulationDetection.h"
#include "analysis/ProtocolList.h"
#include "analysis/SignalAnnotation.h"

namespace rivo::analysis {
namespace {

// MatchCount starts at 1, so success needs five agreeing frames after the first. Progress grows by
// 5 per frame and gives up above 99, which is at the 20th frame. Restarts give up above 5, which
// is at the sixth restart.
constexpr int kMatchesForSuccess = 6;
constexpr int kProgressPerFrame = 5;
constexpr int kMaxErrors = 5;
constexpr int kMaxProgress = 99;
constexpr std::size_t kMaxAnnounced = 254;
// Restarts of a run whose frames are longer than a capture before RAW mode
// is advised (the first frame of a run often reads another way than the
// rest, so one restart is no sign).
constexpr int kLongFrameErrors = 3;

std::string joinLengths(const ADecode& table) {
    std::string out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(table[i].Laenge);
    }
    return out;
}

std::string pairLine(const char* label, int a, int b) {
    return std::string(label) + std::to_string(a) + " / " + std::to_string(b);
}

TProtocol* newest(AnalysisState& s) {
    if (s.ProtocolIndex < 0 || s.ProtocolIndex >= static_cast<int>(s.Protocols.size())) return nullptr;
    return &s.Protocols[s.ProtocolIndex];
}

// Position of a coding in Codings: numbers double as positions; a file
// numbered otherwise falls back to the search by number.
const TCoding* codingAt(const AnalysisState& s, int coding) {
    // A number outside the positions falls to getCodingIndex, which yields entry 0 when no Nummer
    // matches. The result is null only when Codings is empty.
    if (s.Codings.empty()) return nullptr;
    if (coding >= 0 && coding < static_cast<int>(s.Codings.size())) return &s.Codings[coding];
    return &s.Codings[getCodingIndex(s, coding)];
}

bool allCodesEqual(const AnalysisState& s) {
    // Each entry is compared with its predecessor. With ProtocolIndex 0 the loop is empty and the
    // result is true.
    for (int i = 1; i <= s.ProtocolIndex && i < static_cast<int>(s.Protocols.size()); ++i)
        if (s.Protocols[i].Code != s.Protocols[i - 1].Code) return false;
    return true;
}

void logDifference(const AnalysisState& s, const TProtocol& a, const TProtocol& b) {
    s.log("die letzten beide Protokolle sind nicht gleich -> Reset");
    s.log([&] { return pairLine("Modulation: ", a.Modulation, b.Modulation); });
    s.log([&] { return pairLine("Bits: ", a.Bits, b.Bits); });
    s.log([&] { return pairLine("Coding: ", a.Coding, b.Coding); });
    s.log([&] { return pairLine("Header-Pulse: ", a.Header.Pulse, b.Header.Pulse); });
    s.log([&] { return pairLine("Header-Space: ", a.Header.Space, b.Header.Space); });
}

// Same protocol as before: keep the coding consistent over the frames.
void agreeingFrame(AnalysisState& s, DetectionCounters& c, DetectionStepResult& r) {
    // The count is logged before it is raised. If the coding changed and the new one is RC6MCE,
    // every earlier entry is relabelled and the run continues. Any other coding clears the list
    // and decodes again, with MatchCount set to 0 so that the increment leaves 1.
    s.log([&] { return "gleiches Protokoll wie zuvor empfangen (" + std::to_string(c.MatchCount) + "/5)"; });
    if (s.ProtocolIndex > 0) {
        const std::uint8_t coding = s.Protocols[s.ProtocolIndex].Coding;
        if (coding != s.Protocols[s.ProtocolIndex - 1].Coding) {
            if (coding == kCodingRC6MCE) {
                for (int i = 0; i < s.ProtocolIndex; ++i) s.Protocols[i].Coding = kCodingRC6MCE;
            } else {
                s.log("durch Combine wurde neues Protokoll erkannt --> Reset des Buffers");
                clearProtocolArray(s);
                decodeCode(s);
                c.MatchCount = 0;
                r.event = DetectionEvent::NewCoding;
            }
        }
    }
    c.MatchCount += 1;
}

void checkSameCode(AnalysisState& s, DetectionCounters& c, DetectionStepResult& r) {
    // Needs at least four entries, all with one code. NRC17State 0 asks for another key and
    // becomes 1. State 1 enables NRC17 and restarts. Any other state goes back to 0 and restarts.
    // r.decoded carries the outcome of the restart.
    if (s.ProtocolIndex <= 2 || !allCodesEqual(s)) return;
    switch (s.NRC17State) {
        case 0:
            s.log("Es wird immer der gleiche Code empfangen --> prüfe auf NRC17-Mode");
            r.message = kSameCodeMessage;
            r.nrc17 = NRC17Change::AskOtherKey;
            s.NRC17State = 1;
            break;
        case 1:
            s.log("Wieder der gleiche Code empfangen --> aktiviere NRC17-Mode");
            s.NRC17State = 2;
            r.nrc17 = NRC17Change::Enabled;
            r.decoded = restartAnalysis(s, c);
            break;
        default:
            s.NRC17State = 0;
            r.nrc17 = NRC17Change::Disabled;
            r.decoded = restartAnalysis(s, c);
            break;
    }
}

bool detectionExhausted(const DetectionCounters& c) {
    return c.ErrorCount > kMaxErrors || c.Progress > kMaxProgress;
}

void storeResult(AnalysisState& s, DetectionStepResult& r) {
    // Code and bits come from the received entry, while mask, mode, toggle bit, template and pause
    // come from the definition. These settings use the position lookup of codingAt; the name uses
    // the search by number.
    const TProtocol& entry = s.Protocols[s.ProtocolIndex];
    s.CurrentProtocol = entry;
    if (const TCoding* def = codingAt(s, entry.Coding)) {
        s.CurrentProtocol.Mask = def->Protocol.Mask;
        s.CurrentProtocol.Mode = def->Protocol.Mode;
        s.CurrentProtocol.ToggleBit = def->Protocol.ToggleBit;
        s.CurrentProtocol.Template = def->Protocol.Template;
        s.CurrentProtocol.Pause = def->Protocol.Pause;
    }
    if (!s.Codings.empty()) {
        const TCoding& named = s.Codings[getCodingIndex(s, entry.Coding)];
        r.protocolName = named.Protocolname;
        r.modulationName = modulationName(named.Protocol.Modulation);
    }
    s.log("\r");
    s.log([&] { return "Protokoll wurde erfolgreich erkannt: " + r.protocolName; });
    s.log("\r");
    r.success = true;
}

}  // namespace

void startProtocolDetection(AnalysisState& s, DetectionCounters& c, bool rawMode) {
    // MatchCount goes back to 1 and FirstCoding to 0, so the next decoded frame starts a run.
    c = DetectionCounters{};
    initTProtocol(s, 0);
    s.ProtocolIndex = 0;
    s.NRC17State = 0;
    s.SonavisMode = false;
    s.Tolerance = 2;
    s.RawMode = rawMode;
    s.PulseDistanceSeen = false;
    s.SerialFrameLength = 0;
    s.SerialLearned = false;
    s.PulseWidthDistanceSeen = false;
}

void readFramesAsLearned(AnalysisState& s) {
    s.PulseDistanceSeen = s.CurrentProtocol.Modulation == PDM;
    s.SerialLearned = s.CurrentProtocol.Modulation == SERIAL;
    s.PulseWidthDistanceSeen = s.CurrentProtocol.Modulation == PWDM;
}

void storeCapture(CaptureTables& cap, std::span<const std::uint8_t> ticks) {
    // The count is capped at 254, but only as many lengths as IR_Buffer holds are copied. With 128
    // slots, 200 ticks record a length of 200 and copy 128.
    const std::size_t n = std::min(ticks.size(), kMaxAnnounced);
    cap.IR_BufferLength = static_cast<int>(n);
    std::copy_n(ticks.begin(), std::min<std::size_t>(n, cap.IR_Buffer.size()), cap.IR_Buffer.begin());
}

void logCapture(const AnalysisState& s) {
    s.log("\r");
    s.log([&] { return "Es wurden " + std::to_string(s.IR_BufferLength) + " Bitlängen empfangen:"; });
    if (storedLength(s) == 0) return;
    s.log([&] {
        std::string lengths;
        for (int i = 0; i < storedLength(s); ++i) {
            if (i > 0) lengths += ',';
            lengths += std::to_string(s.IR_Buffer[i]);
        }
        return lengths;
    });
}

bool analyseCapture(AnalysisState& s) {
    // full is taken before the repairs, because cutting to the first frame shortens
    // IR_BufferLength. A dropped glitch moves the frame start by 2, and a skipped lead-in adds its
    // own count.
    const bool full = s.IR_BufferLength >= kStoredLengths;
    s.FrameStart = dropLeadingGlitch(s) ? 2 : 0;
    if (s.FrameStart > 0) s.log("Störimpuls vor dem ersten Frame verworfen");
    if (const int leadIn = skipDatalessLeadIn(s, s.Tolerance); leadIn > 0) {
        s.FrameStart += leadIn;
        s.log("Vorlauf ohne Daten vor dem Frame übersprungen");
    }
    if (mergeNoiseSpikes(s) > 0) s.log("Störimpuls in einer Pause verworfen");
    if (closeBiphaseGap(s)) s.log("Pause ganzer Bitzeiten im Bi-Phase-Frame übergangen");
    const bool cut = cutToFirstFrame(s);
    if (cut)
        s.log([&] { return "Weitere Frames abgeschnitten, ausgewertet werden " + std::to_string(s.IR_BufferLength) +
              " Bitlängen"; });
    // A capture that filled the stored lengths, with no second frame to cut off, may hold a frame
    // that runs on past it. adviseRaw reads this flag.
    s.FrameBeyondCapture = !cut && full;
    decodeIR_Buffer(s);
    s.log([&] { return "IR-Buffer wurde dekodiert: Pulse-Längen(" + joinLengths(s.PulseLengths) + ") / Space-Längen(" +
          joinLengths(s.SpaceLengths) + ")"; });
    if (!decodeProtocol(s)) {
        s.log("\r");
        s.log("!!!--- Das Protokoll konnte nicht dekodiert werden! ---!!!");
        return false;
    }
    const TProtocol& entry = s.Protocols[s.ProtocolIndex];
    s.log([&] { return std::string("Protocol erfolgreich dekodiert: Modulation=") + modulationName(entry.Modulation) +
          " / Coding: " + std::to_string(entry.Coding); });
    return true;
}

bool restartAnalysis(AnalysisState& s, DetectionCounters& c) {
    // MatchCount 1 makes this frame the first of the new run. On failure FirstCoding becomes 0, so
    // the next decoded frame is taken as the first.
    c.ErrorCount += 1;
    c.MatchCount = 1;
    initTProtocol(s, 0);
    s.ProtocolIndex = 0;
    // The first analysis changed the tables (separator taken out, lengths of
    // the previous frame added); build them again so that this frame is
    // analysed as it was received.
    decodeIR_Buffer(s);
    const bool decoded = decodeProtocol(s);
    c.FirstCoding = decoded ? s.Protocols[s.ProtocolIndex].Coding : 0;
    return decoded;
}

namespace {

// The stored lengths of the frame just analysed.
std::vector<std::uint8_t> capturedFrame(const AnalysisState& s) {
    // This is a copy, because the next capture overwrites IR_Buffer.
    return {s.IR_Buffer.begin(), s.IR_Buffer.begin() + storedLength(s)};
}

// The newest frame agreed with the previous one and gave its code, though
// its lengths tell another key (compared after the first pair, the header
// of most protocols, whose length a receiver varies most): the protocol
// loses what tells the keys apart.
bool sharesAnotherKeysCode(const AnalysisState& s, const DetectionCounters& c, const std::vector<std::uint8_t>& frame) {
    if (s.ProtocolIndex < 1 || s.ProtocolIndex >= static_cast<int>(s.Protocols.size())) return false;
    return s.Protocols[s.ProtocolIndex].Code == s.Protocols[s.ProtocolIndex - 1].Code &&
           capturesDistinguishable(c.PreviousCapture, frame, 2);
}

// RAW mode is advised when the frames cannot give a code per key: frames
// longer than a capture that give one code for two keys or keep failing to
// agree, or other frames that gave one code for two keys more than once.
void adviseRaw(AnalysisState& s, DetectionCounters& c, DetectionStepResult& r, bool shared) {
    const char* advice = nullptr;
    const char* logLine = nullptr;
    // Long frames get advice if they share a code, or on a restart once three restarts are
    // counted. For other frames && skips the increment unless the code is shared, so the second
    // shared code reaches 2 and advises RAW.
    if (s.FrameBeyondCapture && (shared || (r.event == DetectionEvent::Different && c.ErrorCount >= kLongFrameErrors))) {
        advice = kFrameTooLongAdvice;
        logLine = kLogFrameTooLong;
    } else if (shared && ++c.SharedCodes >= kSharedCodesForRaw) {
        advice = kSharedCodeAdvice;
        logLine = kLogSharedCode;
    }
    if (advice == nullptr) return;
    s.log(logLine);
    r.rawAdvice = advice;
    r.giveUp = true;
}

}  // namespace

DetectionStepResult protocolDetectionStep(AnalysisState& s, DetectionCounters& c) {
    DetectionStepResult r;
    TProtocol* current = newest(s);
    if (current == nullptr) return r;
    const std::vector<std::uint8_t> frame = capturedFrame(s);

    bool shared = false;
    // A first frame with coding 0 leaves FirstCoding at 0, so the next frame is again taken as the
    // first.
    if (c.FirstCoding == 0) {
        s.log("erster Code, warte auf weitere...");
        c.FirstCoding = current->Coding;
        r.event = DetectionEvent::First;
    } else if (s.ProtocolIndex == 0 || !compareCoding(s, s.Protocols[s.ProtocolIndex - 1], *current)) {
        // Without a previous frame (the list was cut back) nothing can agree.
        const TProtocol previous = s.ProtocolIndex > 0 ? s.Protocols[s.ProtocolIndex - 1] : TProtocol{};
        logDifference(s, previous, *current);
        r.decoded = restartAnalysis(s, c);
        r.event = DetectionEvent::Different;
    } else {
        r.event = DetectionEvent::Same;
        shared = sharesAnotherKeysCode(s, c, frame);
        agreeingFrame(s, c, r);
        checkSameCode(s, c, r);
    }
    // The lengths are kept for every event, so the next comparison is always with the frame just
    // received.
    c.PreviousCapture = frame;
    c.Progress += kProgressPerFrame;
    adviseRaw(s, c, r, shared);
    if (r.giveUp) return r;

    if (c.MatchCount >= kMatchesForSuccess && newest(s) != nullptr) {
        const std::uint8_t coding = newest(s)->Coding;
        // The prompt replaces only the first success. MatchCount stays at 6 or more, so the next
        // agreeing frame stores the result.
        if (c.PromptCount == 0 && (coding == kCodingRC6 || coding == kCodingMCE)) {
            r.message = coding == kCodingRC6 ? kRC6Prompt : kMCEPrompt;
            r.prompted = true;
            c.PromptCount += 1;
            return r;
        }
        storeResult(s, r);
        return r;
    }
    // Success is checked first, so a frame that both completes the run and reaches a limit
    // succeeds.
    r.giveUp = detectionExhausted(c);
    return r;
}

DetectionStepResult undecodedFrameStep(AnalysisState&, DetectionCounters& c) {
    // There is no restart here: the frame list stays, and only ErrorCount grows.
    DetectionStepResult r;
    r.event = DetectionEvent::Undecoded;
    c.ErrorCount += 1;
    r.giveUp = detectionExhausted(c);
    return r;
}

std::string codingName(const AnalysisState& s, int coding) {
    if (coding == 0 || s.Codings.empty()) return {};
    const auto k = static_cast<std::size_t>(getCodingIndex(s, coding));
    // getCodingIndex also answers 0 when nothing matches, so the number is checked again. Coding
    // 17 gives an empty name unless an entry is numbered 17.
    if (k < s.Codings.size() && s.Codings[k].Nummer == coding) return s.Codings[k].Protocolname;
    return {};
}

DetectionStream::DetectionStream(AnalysisState& s, bool rawMode) : s_(s) {
    startProtocolDetection(s_, counters_, rawMode);
}

FrameReport DetectionStream::feed(std::span<const std::uint8_t> ticks) {
    FrameReport report;
    // The capture must be stored before it is logged and analysed, and step works on the entry
    // that analyseCapture left.
    storeCapture(s_, ticks);
    logCapture(s_);
    report.decoded = analyseCapture(s_);
    return step(std::move(report));
}

FrameReport DetectionStream::feed(std::span<const std::uint8_t> ticks, AnnotatedAnalysis& annotation) {
    FrameReport report;
    // The detection step may analyse the frame again: the recorder stays
    // attached until the frame's final analysis is known.
    CaptureAnnotator annotator(s_);
    report.decoded = annotator.analyse(ticks);
    report = step(std::move(report));
    annotation = annotator.finish();
    return report;
}

FrameReport DetectionStream::step(FrameReport report) {
    report.frame = ++frames_;
    // Once a protocol is stored, later frames are still analysed but run no detection step, so
    // report.step keeps its defaults.
    report.afterSuccess = stored_.has_value();
    if (!report.decoded && !report.afterSuccess) report.step = undecodedFrameStep(s_, counters_);
    if (report.decoded && !report.afterSuccess) {
        report.step = protocolDetectionStep(s_, counters_);
        if (report.step.success) {
            stored_ = s_.CurrentProtocol;
            storedName_ = report.step.protocolName;
        }
    }
    // A restart inside the step may fail on this frame, so a decoded capture can still be reported
    // as undecoded.
    report.decoded = report.decoded && report.step.decoded;
    if (const TProtocol* entry = newest(s_); report.decoded && entry != nullptr) {
        report.entry = *entry;
        report.codingName = codingName(s_, entry->Coding);
    }
    report.tolerance = s_.Tolerance;
    return report;
}

}  // namespace rivo::analysis
