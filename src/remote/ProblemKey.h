#pragma once
// Problem-key analysis: one key pressed several times, each press captured
// raw, and what the program can tell about it: whether the receiver, with
// the profile it stores, reads each press and with which code, how far the
// lengths spread from the profile's lengths against its tolerance, whether
// that code is already taken, and one line of advice from what was found.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"
#include "analysis/ProfileReading.h"
#include "analysis/SignalAnnotation.h"
#include "remote/ReportedCode.h"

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
    bool profileDecodes = false;  // the receiver reads the press with its stored profile
    T6ByteArray code{};         // as the receiver reports it (the stored toggle bit cleared)
    // How the receiver's reading with the stored profile went: why it did
    // not take the press, and whether the press ended early.
    analysis::ProfileReading reading;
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
    // The stored profile's length the members are held against (the
    // nearest of their kind); 0 without a profile, then the mean is.
    int stored = 0;
    // The receiver compares lengths of this kind with the profile's (the
    // spaces of a pulse-distance profile, not its pulses).
    bool checked = true;
    int deviation = 0;   // largest distance of a member from the stored length (or the mean), ticks
    SpreadVerdict verdict = SpreadVerdict::Inside;
};

enum class Advice {
    NoPress,           // nothing captured
    NoProfile,         // the device holds no profile to compare with
    NotDecoded,        // no press could be decoded
    OutsideTolerance,  // lengths spread beyond the tolerance
    TwoFrames,         // each press sends two different frames
    OtherProtocol,     // decoded, but as another protocol than the stored one
    Rejected,          // lengths (or the bit count) the stored profile does not take
    Incomplete,        // presses that end before the profile's last bit
    Unstable,          // the profile takes it, but the code changes
    Collision,         // the code is already used elsewhere
    AtEdge,            // works, but the timing is at the edge of the tolerance
    Fine,
};

struct ProblemKeyReport {
    std::vector<PressResult> presses;
    int decodedCount = 0;
    int profileCount = 0;   // presses the receiver reads with the stored profile
    int truncatedCount = 0; // presses that end before the profile's last bit
    bool stable = false;    // the presses read all give one code
    std::optional<T6ByteArray> code;  // the most frequent code of the presses read
    int tolerance = 0;      // ticks; the stored profile's, else the analysis's
    std::vector<ClusterSpread> clusters;
    std::vector<KnownCode> collisions;
    bool profileStored = false;
    analysis::TProtocol storedProfile;  // the profile the presses were read with
    std::string profileName;   // the stored protocol's definition name
    std::string decodedAsName; // what the presses were decoded as (most frequent)
    Advice advice = Advice::NoPress;
    std::string adviceText;
};

// `definitions` holds the Codings; `stored` is the profile the receiver
// holds (Modulation 0: none). The key's own entries are no collisions: the
// codes of the LIRC file's key named `ownKey`, and the entries of the power
// and output tables that hold one of those codes.
ProblemKeyReport analyseProblemKey(const analysis::AnalysisState& definitions, const analysis::TProtocol& stored,
                                   const std::vector<std::vector<std::uint8_t>>& captures,
                                   const std::vector<KnownCode>& known, const std::string& ownKey = {});

// The lines the window and the terminal show (the advice line last).
std::vector<std::string> problemKeyLines(const ProblemKeyReport& r);

// "Ein/Aus-Tabelle", "Ausgangs-Tabelle", "LIRC-Datei".
std::string tableName(KnownCode::Table t);
std::string verdictName(SpreadVerdict v);

}  // namespace rivo::remote
