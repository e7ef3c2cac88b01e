// rivomatic-cli analyze FILE: runs recorded captures through protocol
// detection as a teach-in would and shows what each frame decoded to and
// what protocol would be stored; on request what the analysis decided about
// each length (--explain) and a picture of each capture (--svg).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "analysis/AnalysisState.h"
#include "analysis/AnnotationReport.h"
#include "analysis/CaptureFile.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "analysis/SignalPicture.h"
#include "app/DataFiles.h"
#include "cli/Commands.h"
#include "cli/DefinitionsLoader.h"
#include "cli/DeviceSession.h"
#include "cli/ProtocolJson.h"
#include "util/AtomicFile.h"
#include "util/Text.h"

namespace rivo::cli {
namespace {

using analysis::AnalysisState;
using analysis::DetectionEvent;
using analysis::FrameReport;
using analysis::TProtocol;

// Filled by CLI11; an empty svg means no pictures, and definitions is passed as given to
// loadDefinitions.
struct AnalyzeOptions {
    std::string file;
    std::string definitions;
    bool log = false;
    bool explain = false;
    std::string svg;
};

// Several captures: one file each, numbered before the extension
// (signal.svg -> signal-1.svg, signal-2.svg, ...).
std::string svgPath(const std::string& out, int frame, int frames) {
    // A single capture keeps the name unchanged; with several, "out/sig" and frame 2 give
    // "out/sig-2".
    if (frames <= 1) return out;
    std::filesystem::path p(out);
    const std::string numbered = p.stem().string() + "-" + std::to_string(frame) + p.extension().string();
    // For a bare file name parent_path is empty and the result is just the numbered name.
    return (p.parent_path() / numbered).string();
}

// The picture of one capture; false (with a message) when it cannot be written.
bool writeSvg(const std::string& path, const analysis::AnnotatedAnalysis& a, const std::string& title) {
    // An engaged result is the error text, printed after the path.
    if (auto error = util::writeFileAtomically(path, analysis::signalSvg(a, title))) {
        std::cerr << path << ": " << *error << '\n';
        return false;
    }
    return true;
}

// Teach-in log lines go to the error stream when asked for.
class StderrLog : public analysis::AnalysisLog {
public:
    void line(const std::string& text) override {
        // A line that is just "\r" comes out as an empty line; every other text gets a newline
        // appended.
        if (text == "\r")
            std::cerr << '\n';
        else
            std::cerr << text << '\n';
    }
};

const char* eventName(DetectionEvent e) {
    switch (e) {
        case DetectionEvent::First: return "first";
        case DetectionEvent::Same: return "same";
        case DetectionEvent::Different: return "different";
        case DetectionEvent::NewCoding: return "new_coding";
        case DetectionEvent::Undecoded: return "undecoded";
        case DetectionEvent::Tail: return "tail";
    }
    // Only for a value outside the enumerators.
    return "";
}

std::string headerText(const TProtocol& p) {
    // A 0/0 header means none; 9000/4500 prints as "9000/4500".
    if (p.Header.Pulse == 0 && p.Header.Space == 0) return "kein";
    return std::to_string(p.Header.Pulse) + "/" + std::to_string(p.Header.Space);
}

nlohmann::ordered_json frameJson(const FrameReport& r, int line) {
    nlohmann::ordered_json j;
    j["frame"] = r.frame;
    j["line"] = line;
    j["decoded"] = r.decoded;
    // Decoded frames carry the decoded fields; undecoded ones get null for modulation, coding,
    // bits and code but have no header or nrc17 keys.
    if (r.decoded) {
        j["modulation"] = r.entry.Modulation;
        j["modulation_name"] = analysis::modulationName(r.entry.Modulation);
        j["coding"] = r.entry.Coding;
        j["coding_name"] = r.codingName;
        j["bits"] = r.entry.Bits;
        j["header_pulse"] = r.entry.Header.Pulse;
        j["header_space"] = r.entry.Header.Space;
        j["code"] = util::codeText(r.entry.Code);
        j["nrc17"] = r.entry.NRC17;
        // Frames fed after a successful detection carry no event key.
        if (!r.afterSuccess) j["event"] = eventName(r.step.event);
    } else {
        j["modulation"] = nullptr;
        j["modulation_name"] = nullptr;
        j["coding"] = nullptr;
        j["coding_name"] = nullptr;
        j["bits"] = nullptr;
        j["code"] = nullptr;
        if (!r.afterSuccess) j["event"] = eventName(r.step.event);
    }
    j["tolerance"] = r.tolerance;
    j["success"] = r.step.success;
    // The prompt text is included only when the step raised the prompt.
    if (r.step.prompted) j["prompt"] = r.step.message;
    if (r.step.giveUp) j["give_up"] = true;
    return j;
}

void printFrame(const FrameReport& r, int line) {
    std::printf("Frame %d (Zeile %d): ", r.frame, line);
    if (!r.decoded) {
        // An undecoded frame shows at most the gave-up marker.
        std::printf("nicht dekodierbar%s\n", r.step.giveUp ? " [Erkennung aufgegeben]" : "");
        return;
    }
    // The coding name appears in parentheses only when it is not empty.
    std::printf("%s, Coding %d%s, Bits %d, Header %s, Code %s", analysis::modulationName(r.entry.Modulation),
                r.entry.Coding, r.codingName.empty() ? "" : (" (" + r.codingName + ")").c_str(), r.entry.Bits,
                headerText(r.entry).c_str(), util::codeText(r.entry.Code).c_str());
    // Markers follow in a fixed order: event, hint, detected, gave up.
    if (!r.afterSuccess) std::printf(" [%s]", eventName(r.step.event));
    if (r.step.prompted) std::printf(" [RC6/MCE-Hinweis]");
    if (r.step.success) std::printf(" [erkannt]");
    if (r.step.giveUp) std::printf(" [Erkennung aufgegeben]");
    std::printf("\n");
}

void printSummary(const analysis::DetectionStream& stream, int frames, int decoded) {
    std::printf("\n%d Frames, %d dekodiert.\n", frames, decoded);
    // With no stored protocol only the one line is printed.
    if (!stream.stored()) {
        std::printf("Kein Protokoll erkannt.\n");
        return;
    }
    const TProtocol& p = *stream.stored();
    std::printf("Erkanntes Protokoll: %s\n", stream.storedName().c_str());
    std::printf("  Modulation: %d (%s)\n  Bits: %d\n  Header: %s\n  Coding: %d\n  Separator: %d\n"
                "  ToggleBit: %d\n  preDataBits: %d\n  CodeCount: %d\n  EPS: %d\n",
                p.Modulation, analysis::modulationName(p.Modulation), p.Bits, headerText(p).c_str(), p.Coding,
                p.Separator, p.ToggleBit, p.preDataBits, p.CodeCount, p.EPS);
    // Symbols 0 to 7 are listed only when pulse or space is non-zero.
    for (int k = 0; k < 8; ++k)
        if (p.symbol(k).Pulse != 0 || p.symbol(k).Space != 0)
            std::printf("  Symbol %d: %d/%d\n", k, p.symbol(k).Pulse, p.symbol(k).Space);
    std::printf("  Code: %s\n  Mask: %s\n  System: %s\n  Template: %d\n  NRC17: %d\n  Mode: %d\n  Pause: %d\n",
                util::codeText(p.Code).c_str(), util::codeText(p.Mask).c_str(), util::codeText(p.System).c_str(),
                p.Template, p.NRC17, p.Mode, p.Pause);
}

// Returns 0; 1 for malformed lines, or for --svg with no capture; 2 for an unreadable file or a
// picture that could not be written; a failing definitions load passes its own code through.
int runAnalyze(const AnalyzeOptions& o, bool json) {
    AnalysisState s;
    if (int code = loadDefinitions(s, o.definitions, true); code != exitcode::Ok) return code;

    auto captures = analysis::readCaptureFile(o.file);
    if (!captures.error.empty()) {
        std::cerr << captures.error << '\n';
        // An unreadable capture file ends the run with 2 before anything is analysed.
        return 2;
    }
    StderrLog log;
    // The log is attached only with --log; it outlives the stream's use within this function.
    if (o.log) s.Log = &log;

    // The stream keeps state from frame to frame, so frames are fed in file order.
    analysis::DetectionStream stream(s);
    int frames = 0, decoded = 0, malformed = 0, unwritten = 0;
    // Annotation is collected only when --explain or --svg needs it.
    const bool annotate = o.explain || !o.svg.empty();
    int captureCount = 0;
    // Counts the well-formed lines; with 3 of them pictures are numbered 1 to 3, with 1 the name
    // stays unnumbered.
    for (const auto& line : captures.lines) captureCount += line.error.empty();
    if (captureCount == 0) {
        std::cerr << o.file << ": enthält keine Aufzeichnung"
                  << (o.svg.empty() ? "" : ", es wurde kein Signalbild geschrieben") << ".\n";
        // Without --svg the run goes on and prints a summary of 0 frames.
        if (!o.svg.empty()) return 1;
    }
    for (const auto& line : captures.lines) {
        if (!line.error.empty()) {
            std::cerr << o.file << ":" << line.lineNumber << ": " << line.error << '\n';
            // Malformed lines are reported and skipped without advancing frames, so numbering
            // counts good lines only.
            ++malformed;
            continue;
        }
        analysis::AnnotatedAnalysis annotation;
        // Without annotation the plain feed is used and annotation stays default-constructed.
        FrameReport r = annotate ? stream.feed(line.ticks, annotation) : stream.feed(line.ticks);
        ++frames;
        if (r.decoded) ++decoded;
        if (!o.svg.empty()) {
            // The file's name only: the picture may go into a public bug report.
            const std::string title = std::filesystem::path(o.file).filename().string() + ", Zeile " +
                                      std::to_string(line.lineNumber);
            // frames is already incremented, so pictures are numbered from 1; a failed picture is
            // counted and the loop goes on.
            unwritten += !writeSvg(svgPath(o.svg, frames, captureCount), annotation, title);
        }
        if (json) {
            auto j = frameJson(r, line.lineNumber);
            if (o.explain) j["explain"] = analysis::annotationJson(annotation);
            // JSON output is one object per line: one per frame, then the summary.
            std::cout << j.dump() << '\n';
        } else {
            printFrame(r, line.lineNumber);
            if (o.explain) std::cout << analysis::explanationText(annotation);
        }
    }
    if (json) {
        nlohmann::ordered_json j;
        j["summary"] = true;
        j["frames"] = frames;
        j["decoded"] = decoded;
        j["stored"] = stream.stored().has_value();
        if (stream.stored()) {
            j["name"] = stream.storedName();
            const auto fields = protocolJson(*stream.stored());
            // protocolJson's fields are copied to the summary's top level; a key named like an
            // earlier summary key overwrites it.
            for (const auto& [key, value] : fields.items()) j[key] = value;
        }
        std::cout << j.dump() << '\n';
    } else {
        printSummary(stream, frames, decoded);
    }
    std::cout.flush();
    // A picture that could not be written takes precedence over malformed lines.
    if (unwritten > 0) return 2;
    return malformed > 0 ? 1 : 0;
}

// The options struct is kept alive by the shared_ptr captured in the callback.
const CommandRegistration analyzeReg(60, [](CLI::App& app, GlobalOptions& global, ExitCode& exit) {
    auto opts = std::make_shared<AnalyzeOptions>();
    auto* cmd = app.add_subcommand("analyze", "Aufgezeichnete Infrarot-Signale analysieren (Protokollerkennung)");
    cmd->add_option("FILE", opts->file, "Datei mit einer Aufzeichnung je Zeile (Längen in Ticks oder JSON mit \"ticks\")")
        ->required();
    cmd->add_option("--definitions", opts->definitions, "Protokoll-Definitionen (Vorgabe: protocols.def des Programms)")
        ->type_name("FILE");
    cmd->add_flag("--log", opts->log, "Anlern-Protokoll auf der Fehlerausgabe zeigen");
    cmd->add_flag("--explain", opts->explain,
                  "Jede Länge mit Gruppe, Rolle und Bits zeigen und wo die Analyse scheiterte");
    cmd->add_option("--svg", opts->svg,
                    "Signalbild je Aufzeichnung als SVG-Datei (mehrere: Nummer vor der Endung)")
        ->type_name("FILE");
    // global.json is read when the callback runs, after all options are parsed.
    cmd->callback([opts, &global, &exit] { exit.value = runAnalyze(*opts, global.json); });
});

}  // namespace
}  // namespace rivo::cli
