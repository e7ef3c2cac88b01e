#pragma once
// Problem-key analysis: one key pressed several times, each press captured
// raw, and what the program can tell about it: whether the key gives one
// code, how far its lengths spread against the profile's tolerance, whether
// the stored profile decodes it and with which code, whether that code is
// already taken, and one line of advice.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"
#include "analysis/SignalAnnotation.h"

namespace rivo::remote {

using analysis::T6ByteArray;

// A code the receiver or the open LIRC file already uses.
struct KnownCode {
    enum class Table { Power, Output, Lirc };
    Table table = Table::Power;
    std::string name;  // "Eintrag 2" or the LIRC key name
    T6ByteArray code{};
};

// What one press gave.
struct PressResult {
    int lengths = 0;            // lengths the device announced
    bool decoded = false;       // the analysis recognised a protocol
    analysis::TProtocol entry;  // the decoded frame (valid when decoded)
    std::string codingName;     // its definition; empty for an unlisted protocol
    bool profileDecodes = false;  // the stored profile takes this frame
    T6ByteArray code{};         // as the receiver reports it (toggle bit cleared)
    // The capture held a further frame after the first; when it decodes,
    // its code as the receiver would report it.
    bool furtherFrame = false;
    std::optional<T6ByteArray> furtherCode;
    // What the analysis recorded for the press: roles, clusters, and where
    // it gave up (for the signal view and the failure line).
    analysis::AnnotatedAnalysis annotation;
};

enum class SpreadVerdict { Inside, AtEdge, Outside };

// One cluster of lengths over all presses.
struct ClusterSpread {
    using Kind = analysis::ClusterKind;
    Kind kind = Kind::Pulse;
    int length = 0;      // the cluster's mean, ticks
    int shortest = 0;
    int longest = 0;
    int members = 0;
    int deviation = 0;   // largest distance of a member from the mean, ticks
    SpreadVerdict verdict = SpreadVerdict::Inside;
};

enum class Advice {
    NoPress,           // nothing captured
    NoProfile,         // the device holds no profile to compare with
    NotDecoded,        // no press could be decoded
    OutsideTolerance,  // lengths spread beyond the tolerance
    TwoFrames,         // each press sends two different frames
    OtherProtocol,     // decoded, but as another protocol than the stored one
    Unstable,          // the profile takes it, but the code changes
    Collision,         // the code is already used elsewhere
    AtEdge,            // works, but the timing is at the edge of the tolerance
    Fine,
};

struct ProblemKeyReport {
    std::vector<PressResult> presses;
    int decodedCount = 0;
    int profileCount = 0;   // presses the stored profile decodes
    bool stable = false;    // every press decoded by the profile, one code
    std::optional<T6ByteArray> code;  // the most frequent code of the profile's presses
    int tolerance = 0;      // ticks; the stored profile's, else the analysis's
    std::vector<ClusterSpread> clusters;
    std::vector<KnownCode> collisions;
    bool profileStored = false;
    std::string profileName;   // the stored protocol's definition name
    std::string decodedAsName; // what the presses were decoded as (most frequent)
    Advice advice = Advice::NoPress;
    std::string adviceText;
};

// `definitions` holds the Codings; `stored` is the profile the receiver
// holds (Modulation 0: none). Known codes of the LIRC file named
// `ownKey` are the key's own and are not counted as collisions.
ProblemKeyReport analyseProblemKey(const analysis::AnalysisState& definitions, const analysis::TProtocol& stored,
                                   const std::vector<std::vector<std::uint8_t>>& captures,
                                   const std::vector<KnownCode>& known, const std::string& ownKey = {});

// The lines the window and the terminal show (the advice line last).
std::vector<std::string> problemKeyLines(const ProblemKeyReport& r);

// "Ein/Aus-Tabelle", "Ausgangs-Tabelle", "LIRC-Datei".
std::string tableName(KnownCode::Table t);
std::string verdictName(SpreadVerdict v);
// Code without its toggle bit (0: none), as the receiver reports it.
T6ByteArray reportedCode(T6ByteArray code, std::uint8_t toggleBit);

}  // namespace rivo::remote
