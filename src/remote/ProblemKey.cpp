/*
 * Diagnoses a key that the receiver reads poorly, from several captured presses. analysePress runs
 * each capture through a fresh protocol detection, as teach-in's first frame would be, and through
 * the stored profile's reading. It keeps the first frame's four length tables and reads a further
 * frame when the capture holds one. analyseProblemKey gathers the presses and fixes the tolerance.
 * It merges each kind's tables into clusters with spreadOf, takes the most frequent code and its
 * collisions with known entries, then lets chooseAdvice pick one advice in a fixed order and
 * adviceText word it. problemKeyLines turns the report into text lines.
 */
#include "remote/ProblemKey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "actions/KeyCode.h"
#include "analysis/Capture.h"
#include "analysis/CodingMatch.h"
#include "analysis/DetectionStream.h"
#include "util/Text.h"

namespace rivo::remote {

using namespace analysis;

namespace {

// The tolerance teach-in starts with: a press is analysed from it, and
// without a stored profile the spread is held against it (or more, where
// the presses' own analysis needed more).
constexpr int kStartTolerance = 2;

// One capture analysed afresh, as teach-in's first frame would be.
struct Scratch {
    AnalysisState s;
    DetectionCounters c;
    bool decoded = false;
};

AnnotatedAnalysis analyseInto(Scratch& x, const AnalysisState& definitions, const TProtocol& stored,
                              const std::vector<std::uint8_t>& ticks) {
    // Only the codings and firmware version come from the definitions, so each capture starts
    // without any protocol found in an earlier one.
    x.s.Codings = definitions.Codings;
    x.s.FirmwareVersion = definitions.FirmwareVersion;
    // A stored RAW profile sets the RAW flag of the detection.
    startProtocolDetection(x.s, x.c, stored.Modulation == RAW);
    auto annotation = annotateCapture(x.s, ticks);
    x.decoded = annotation.decoded;
    return annotation;
}

// Called only after a decoded analysis, when ProtocolIndex names the entry it produced.
const TProtocol& newestEntry(const AnalysisState& s) { return s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)]; }

// The lengths after the first frame, from the next pulse on.
std::vector<std::uint8_t> furtherFrameTicks(const std::vector<std::uint8_t>& ticks, int firstFrame) {
    // The start is rounded up to an even index so that the rest begins on a pulse: a first frame
    // of 33 lengths starts the rest at 34, and one of 34 also starts it at 34.
    const std::size_t start = static_cast<std::size_t>(firstFrame + (firstFrame % 2));
    // A first frame reaching to the end of the capture leaves no further frame.
    if (start >= ticks.size()) return {};
    return {ticks.begin() + static_cast<std::ptrdiff_t>(start), ticks.end()};
}

PressResult analysePress(const AnalysisState& definitions, const TProtocol& stored,
                         const std::vector<std::uint8_t>& ticks, std::array<ADecode, 4>& tables) {
    PressResult r;
    r.lengths = static_cast<int>(ticks.size());
    Scratch x;
    r.annotation = analyseInto(x, definitions, stored, ticks);
    r.decoded = x.decoded;
    if (x.decoded) {
        r.entry = newestEntry(x.s);
        // An unlisted coding keeps an empty name; decodedName then falls back to the modulation's
        // name.
        r.codingName = isUnlistedCoding(x.s, r.entry.Coding) ? std::string() : codingName(x.s, r.entry.Coding);
    }
    r.reading = readWithProfile(stored, ticks);
    if (r.reading.accepted) {
        r.profileDecodes = true;
        // The code is kept in the form the receiver reports it with the profile's toggle bit, the
        // same form the known entries are compared in.
        r.code = reportedCode(r.reading.code, stored.ToggleBit);
    }
    // The tables of the first frame as received (the analysis took the
    // separator out of them).
    decodeIR_Buffer(x.s);
    tables = {x.s.HeaderPulseLengths, x.s.HeaderSpaceLengths, x.s.PulseLengths, x.s.SpaceLengths};

    CaptureTables whole;
    storeCapture(whole, ticks);
    const int first = firstFrameLength(whole, kStartTolerance);
    // Only a first frame shorter than the stored capture can be followed by a further one;
    // furtherFrame is set only when lengths remain.
    if (first < storedLength(whole)) {
        const auto rest = furtherFrameTicks(ticks, first);
        r.furtherFrame = !rest.empty();
        if (!rest.empty()) {
            const ProfileReading further = readWithProfile(stored, rest);
            if (further.accepted) r.furtherCode = reportedCode(further.code, stored.ToggleBit);
        }
    }
    return r;
}

// The lengths of one kind the stored profile holds.
std::vector<int> storedLengthsOf(const TProtocol& p, ClusterSpread::Kind kind) {
    std::vector<int> out;
    const auto add = [&](int v) {
        // Zero marks an unused header part or symbol slot and is left out.
        if (v != 0) out.push_back(v);
    };
    switch (kind) {
    case ClusterSpread::Kind::HeaderPulse: add(p.Header.Pulse); break;
    case ClusterSpread::Kind::HeaderSpace: add(p.Header.Space); break;
    case ClusterSpread::Kind::Pulse:
        for (int k = 0; k < 8; ++k) add(p.symbol(k).Pulse);
        break;
    case ClusterSpread::Kind::Space:
        for (int k = 0; k < 8; ++k) add(p.symbol(k).Space);
        // The separator is a space as well, so a space cluster can be held against it.
        add(p.Separator);
        break;
    }
    return out;
}

// Whether the receiver holds lengths of this kind against the profile's:
// the header, and the lengths its decoder reads the bits from.
bool checkedKind(const TProtocol& p, ClusterSpread::Kind kind) {
    const std::uint8_t m = p.Modulation;
    // The bi-phase family reads bits from both pulses and spaces.
    const bool biphase = m == RC5 || m == RC6 || m == BIPHASE || m == SONAVIS;
    switch (kind) {
    case ClusterSpread::Kind::HeaderPulse: return p.Header.Pulse != 0;
    // BIPHASE and SONAVIS profiles have no header space held against the profile.
    case ClusterSpread::Kind::HeaderSpace: return p.Header.Space != 0 && m != BIPHASE && m != SONAVIS;
    case ClusterSpread::Kind::Pulse: return m == PWM || m == PWDM || biphase;
    case ClusterSpread::Kind::Space: return m == PDM || m == PWDM || m == ITV || biphase;
    }
    // Reached only for a kind value outside the four.
    return false;
}

// The clusters of one kind over all presses: each press's clusters (as the
// analysis built them for that capture) join the cluster of the others
// nearest to them, within three times the tolerance or 30 % of the longer
// length; farther apart they are lengths of their own. With a stored
// profile each is held against the profile's nearest length of its kind,
// which is what the receiver compares it with.
std::vector<ClusterSpread> spreadOf(ClusterSpread::Kind kind, const std::vector<ADecode>& perPress, int tolerance,
                                    const TProtocol* stored) {
    std::vector<TByteArray> groups;
    auto mean = [](const TByteArray& g) { return static_cast<int>(makeAverage(g)); };
    for (const auto& table : perPress)
        for (const auto& cluster : table) {
            if (cluster.Buffer.empty()) continue;
            const int length = cluster.Laenge;
            TByteArray* best = nullptr;
            int bestDistance = 0;
            for (auto& g : groups) {
                // The group's mean is recomputed from its current members, so a group's centre
                // moves as clusters join it, and the order of presses can change the grouping.
                const int d = std::abs(mean(g) - length);
                // With tolerance 2, a cluster of 50 against a group of mean 40 has a window of
                // max(6, 15) = 15 and joins at distance 10; one of 60 has a window of 18 at
                // distance 20 and starts a group of its own.
                const int window = std::max(3 * tolerance, std::max(mean(g), length) * 3 / 10);
                if (d <= window && (!best || d < bestDistance)) {
                    best = &g;
                    bestDistance = d;
                }
            }
            if (!best) best = &groups.emplace_back();
            best->insert(best->end(), cluster.Buffer.begin(), cluster.Buffer.end());
        }
    // Lengths the receiver does not hold against the profile (a
    // pulse-distance profile's pulses, a bit-serial one's spaces) spread
    // around their own mean.
    const bool checked = !stored || checkedKind(*stored, kind);
    // With no profile, or for a kind that is not checked, the reference stays empty, so stored
    // stays 0 and the spread is measured around the group's own mean.
    const std::vector<int> reference = stored && checked ? storedLengthsOf(*stored, kind) : std::vector<int>{};
    std::vector<ClusterSpread> out;
    for (const auto& g : groups) {
        ClusterSpread c;
        c.kind = kind;
        c.length = mean(g);
        const auto [lo, hi] = std::minmax_element(g.begin(), g.end());
        c.shortest = *lo;
        c.longest = *hi;
        c.members = static_cast<int>(g.size());
        for (int v : reference)
            if (c.stored == 0 || std::abs(v - c.length) < std::abs(c.stored - c.length)) c.stored = v;
        c.checked = checked;
        const int centre = c.stored != 0 ? c.stored : c.length;
        // The deviation is the member farthest from the centre: stored 20 with members 18..23
        // gives max(2, 3) = 3, which with tolerance 3 is AtEdge and with 4 is Inside.
        c.deviation = std::max(std::abs(centre - c.shortest), std::abs(c.longest - centre));
        c.verdict = c.deviation < tolerance    ? SpreadVerdict::Inside
                    : c.deviation == tolerance ? SpreadVerdict::AtEdge
                                               : SpreadVerdict::Outside;
        out.push_back(c);
    }
    // Clusters come out shortest first within each kind.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.length < b.length; });
    return out;
}

// Table codes are what the receiver reported when they were learned: held
// against the press in the same form.
bool collides(const KnownCode& k, const T6ByteArray& code, std::uint8_t toggleBit) {
    // An any-code entry collides with every code.
    return actions::isAnyCode(k.code) || reportedCode(k.code, toggleBit) == code;
}

// The key's own entries: its codes in the LIRC file, and the power and
// output entries set up with one of them.
bool ownEntry(const KnownCode& k, const std::vector<KnownCode>& known, const std::string& ownKey,
              std::uint8_t toggleBit) {
    // Without a key name no entry counts as the key's own.
    if (ownKey.empty()) return false;
    if (k.table == KnownCode::Table::Lirc) return k.name == ownKey;
    if (actions::isAnyCode(k.code)) return false;
    // A power or output entry is the key's own when its reported code equals that of one of the
    // key's LIRC entries.
    return std::any_of(known.begin(), known.end(), [&](const KnownCode& own) {
        return own.table == KnownCode::Table::Lirc && own.name == ownKey &&
               reportedCode(own.code, toggleBit) == reportedCode(k.code, toggleBit);
    });
}

// Ties go to the value that appears first in the input: {A, B, B, A} gives A; an empty input gives
// nullopt.
template <typename T>
std::optional<T> mostFrequent(const std::vector<T>& values) {
    std::map<T, int> count;
    for (const auto& v : values) ++count[v];
    std::optional<T> best;
    int bestCount = 0;
    for (const auto& v : values)
        if (count[v] > bestCount) {
            best = v;
            bestCount = count[v];
        }
    return best;
}

// Only lengths the receiver holds against the profile decide the advice.
bool anyVerdict(const ProblemKeyReport& r, SpreadVerdict v) {
    return std::any_of(r.clusters.begin(), r.clusters.end(),
                       [v](const auto& c) { return c.checked && c.verdict == v; });
}

bool notRead(const PressResult& p) { return !p.profileDecodes; }

// The analysis took the press for another listed protocol than the stored one.
bool otherProtocol(const PressResult& p, const TProtocol& stored) {
    return p.decoded && !p.codingName.empty() && p.entry.Coding != stored.Coding;
}

// The press the receiver refused for a length (not for ending early).
const PressResult* firstRejected(const ProblemKeyReport& r) {
    // Presses that ended early are not counted as refused for a length.
    for (const auto& p : r.presses)
        if (notRead(p) && !p.reading.truncated) return &p;
    return nullptr;
}

bool twoDifferentFrames(const ProblemKeyReport& r) {
    return std::any_of(r.presses.begin(), r.presses.end(), [](const PressResult& p) {
        // A press counts when its second frame reads to a different code than its first.
        return p.profileDecodes && p.furtherCode && *p.furtherCode != p.code;
    });
}

Advice chooseAdvice(const ProblemKeyReport& r, const TProtocol& stored) {
    // The checks run in a fixed order and the first that holds decides, so a collision is reported
    // only for a stable code, and spread only when there is no collision.
    if (r.presses.empty()) return Advice::NoPress;
    if (r.decodedCount == 0 && r.profileCount == 0) {
        // Nothing reads it: whether the presses at least agree with each other.
        const bool scattered = std::any_of(r.clusters.begin(), r.clusters.end(), [&](const ClusterSpread& c) {
            // With nothing read, the spread is measured around each cluster's own mean: length 30
            // with members 27..34 gives 4, which exceeds a tolerance of 3.
            return std::max(c.length - c.shortest, c.longest - c.length) > r.tolerance;
        });
        return scattered ? Advice::OutsideTolerance : Advice::NotDecoded;
    }
    // Reached only when at least one press was decoded or read.
    if (!r.profileStored) return Advice::NoProfile;
    if (twoDifferentFrames(r)) return Advice::TwoFrames;
    if (r.profileCount < static_cast<int>(r.presses.size())) {
        const bool allOther = std::all_of(r.presses.begin(), r.presses.end(), [&](const PressResult& p) {
            return !notRead(p) || otherProtocol(p, stored);
        });
        // Other protocol only when no press was read and every press was decoded as a listed
        // protocol other than the stored one; otherwise a press refused for a length gives
        // Rejected, and only early endings give Incomplete.
        if (r.profileCount == 0 && allOther) return Advice::OtherProtocol;
        return firstRejected(r) ? Advice::Rejected : Advice::Incomplete;
    }
    if (!r.stable) return Advice::Unstable;
    if (!r.collisions.empty()) return Advice::Collision;
    if (anyVerdict(r, SpreadVerdict::Outside)) return Advice::OutsideTolerance;
    if (anyVerdict(r, SpreadVerdict::AtEdge)) return Advice::AtEdge;
    return Advice::Fine;
}

std::string rejectedKindName(int pos, bool header) {
    // Positions 0 and 1 of a profile with a header are its header; beyond them even positions are
    // pulses and odd ones spaces, so position 5 is a Pause.
    if (pos < 2 && header) return pos == 0 ? "Header-Puls" : "Header-Pause";
    return pos % 2 == 0 ? "Puls" : "Pause";
}

std::string ticksList(const std::vector<int>& lengths) {
    std::string out;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // Three lengths read "20, 30 und 40", two read "20 und 30", and one is given alone.
        if (i > 0) out += i + 1 == lengths.size() ? " und " : ", ";
        out += std::to_string(lengths[i]);
    }
    return out;
}

// Why the receiver refused a press, in the words of the advice.
std::string rejectionText(const PressResult& p, const TProtocol& stored) {
    const auto& f = p.reading.failure;
    // Without failure details only the refusal itself can be said.
    if (!f) return "das Profil liest sie nicht";
    // Count rules compare counts, not lengths: the bit count or the rule's own detail, measured
    // against expected.
    if (f->countRule)
        return (f->rule == FailureRule::Bits ? "Bitanzahl " : f->detail + " ") + std::to_string(f->measured) +
               " statt " + std::to_string(f->expected);
    const bool header = f->position < 2 && stored.Header.Pulse != 0;
    const std::string kind = rejectedKindName(f->position, header);
    std::vector<int> lengths;
    // A header rule names its one expected length; any other rule names all the profile's lengths
    // of that position's kind, sorted and without duplicates.
    if (f->rule == FailureRule::HeaderPulse || f->rule == FailureRule::HeaderSpace)
        lengths = {f->expected};
    else
        lengths = storedLengthsOf(stored, f->position % 2 == 0 ? ClusterSpread::Kind::Pulse : ClusterSpread::Kind::Space);
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    // The microseconds are the ticks times kTickMicroseconds, rounded to the nearest whole number.
    return kind + " " + std::to_string(f->measured) + " Ticks (" +
           std::to_string(static_cast<int>(std::lround(f->measured * kTickMicroseconds))) + " µs) an Position " +
           std::to_string(f->position) + ", das Profil kennt " + ticksList(lengths) + " Ticks (Toleranz ±" +
           std::to_string(f->tolerance) + ")";
}

std::string truncationText(const PressResult& p) {
    // Without failure details the bits read are also given as the expected count.
    return std::to_string(p.reading.bits) + " von " +
           std::to_string(p.reading.failure ? p.reading.failure->expected : p.reading.bits) + " Bits";
}

std::string collisionText(const KnownCode& k) {
    return tableName(k.table) + " (" + k.name + (actions::isAnyCode(k.code) ? ", jeder Code" : "") + ")";
}

std::string adviceText(const ProblemKeyReport& r, const TProtocol& stored) {
    const std::string tol = std::to_string(r.tolerance);
    // With five presses of which three were read, this gives "2 von 5".
    const std::string unreadCount = std::to_string(static_cast<int>(r.presses.size()) - r.profileCount) + " von " +
                                    std::to_string(r.presses.size());
    switch (r.advice) {
    case Advice::NoPress: return "Es wurde kein Tastendruck empfangen. Halten Sie die Fernbedienung auf den Empfänger.";
    case Advice::NoProfile:
        return "Im Gerät ist noch kein Profil gespeichert: lernen Sie zuerst die Fernbedienung an.";
    case Advice::NotDecoded:
        return "Das Signal der Taste lässt sich keinem Protokoll zuordnen: lernen Sie die Fernbedienung im "
               "RAW-Modus an.";
    case Advice::OutsideTolerance:
        return "Die Zeiten der Fernbedienung schwanken stärker, als die Toleranz von " + tol +
               " Ticks erlaubt: prüfen Sie die Batterien, halten Sie Abstand zu Lampen und erhöhen Sie die "
               "Fehlertoleranz im Profil.";
    case Advice::TwoFrames:
        return "Die Taste sendet bei jedem Druck zwei verschiedene Frames; das Gerät erkennt nicht immer "
               "denselben: lernen Sie die Fernbedienung neu an (bei NRC17-Fernbedienungen mit NRC17).";
    case Advice::OtherProtocol:
        return "Die Taste wird als anderes Protokoll erkannt (" +
               (r.decodedAsName.empty() ? std::string("unbekannt") : r.decodedAsName) +
               ") als das gespeicherte Profil (" + (r.profileName.empty() ? std::string("unbekannt") : r.profileName) +
               "): die Taste gehört zu einer anderen Fernbedienung oder das Profil muss neu angelernt werden.";
    case Advice::Rejected:
        return "Das gespeicherte Profil erkennt " + unreadCount + " Drücken nicht: " +
               rejectionText(*firstRejected(r), stored) +
               ". Lernen Sie die Fernbedienung neu an (oder erhöhen Sie die Fehlertoleranz im Profil, wenn die "
               "Längen nur knapp daneben liegen).";
    case Advice::Incomplete:
        return "Druck unvollständig: " + unreadCount +
               " Drücken enden vor dem letzten Bit, das Gerät verwirft sie. Richten Sie die Fernbedienung ruhig "
               "auf den Empfänger, bis Sie die Taste loslassen, und prüfen Sie die Batterien.";
    case Advice::Unstable:
        return "Die Taste liefert nicht bei jedem Druck denselben Code: drücken Sie sie kurz und ohne "
               "festzuhalten, und prüfen Sie das ToggleBit mit dem ToggleBit-Rechner.";
    case Advice::Collision:
        return "Der Code der Taste ist schon belegt in " + collisionText(r.collisions.front()) +
               ": ein Druck dieser Taste löst auch diesen Eintrag aus.";
    case Advice::AtEdge:
        return "Die Zeiten der Fernbedienung liegen am Rand der Toleranz von " + tol +
               " Ticks: die Taste wird nicht immer erkannt; erhöhen Sie die Fehlertoleranz im Profil.";
    case Advice::Fine: return "Die Taste wird zuverlässig mit immer demselben Code erkannt.";
    }
    // Reached only for an advice value outside the enumeration.
    return {};
}

std::string codeTextOf(const T6ByteArray& c) { return util::codeText(c); }

std::string decodedName(const PressResult& p) {
    return p.codingName.empty() ? std::string(modulationName(p.entry.Modulation)) : p.codingName;
}

}  // namespace

std::string tableName(KnownCode::Table t) {
    switch (t) {
    case KnownCode::Table::Power: return "Ein/Aus-Tabelle";
    case KnownCode::Table::Output: return "Ausgangs-Tabelle";
    case KnownCode::Table::Lirc: return "LIRC-Datei";
    }
    return {};
}

std::string verdictName(SpreadVerdict v) {
    switch (v) {
    case SpreadVerdict::Inside: return "in der Toleranz";
    case SpreadVerdict::AtEdge: return "am Rand der Toleranz";
    case SpreadVerdict::Outside: return "außerhalb der Toleranz";
    }
    return {};
}

ProblemKeyReport analyseProblemKey(const AnalysisState& definitions, const TProtocol& stored,
                                   const std::vector<std::vector<std::uint8_t>>& captures,
                                   const std::vector<KnownCode>& known, const std::string& ownKey) {
    ProblemKeyReport r;
    r.profileStored = isStoredProfile(stored);
    // A profile name is looked up only when a profile is stored.
    if (r.profileStored) r.profileName = codingName(definitions, stored.Coding);
    std::array<std::vector<ADecode>, 4> perKind;
    int analysisTolerance = kStartTolerance;
    for (const auto& ticks : captures) {
        std::array<ADecode, 4> tables;
        r.presses.push_back(analysePress(definitions, stored, ticks, tables));
        // The index is cast to ClusterSpread::Kind below, so the four tables must keep the order
        // header pulse, header space, pulse, space that analysePress gives them.
        for (int k = 0; k < 4; ++k) perKind[k].push_back(tables[k]);
        const auto& p = r.presses.back();
        // A decoded press can only raise the analysis tolerance above the start value, never lower
        // it.
        if (p.decoded) analysisTolerance = std::max<int>(analysisTolerance, p.entry.EPS);
    }
    // The receiver reads with the profile's tolerance, whatever a press's
    // own jitter would ask for.
    r.tolerance = r.profileStored ? profileTolerance(stored) : analysisTolerance;
    for (int k = 0; k < 4; ++k) {
        auto spread = spreadOf(static_cast<ClusterSpread::Kind>(k), perKind[k], r.tolerance,
                               r.profileStored ? &stored : nullptr);
        r.clusters.insert(r.clusters.end(), spread.begin(), spread.end());
    }

    std::vector<T6ByteArray> codes;
    std::vector<std::string> decodedAs;
    for (const auto& p : r.presses) {
        if (p.decoded) {
            ++r.decodedCount;
            decodedAs.push_back(decodedName(p));
        }
        if (p.profileDecodes) {
            ++r.profileCount;
            codes.push_back(p.code);
        }
        // Truncated presses are counted only when the profile also did not read them.
        if (!p.profileDecodes && p.reading.truncated) ++r.truncatedCount;
    }
    r.decodedAsName = mostFrequent(decodedAs).value_or(std::string());
    r.code = mostFrequent(codes);
    // Stable needs at least one read code and all read codes equal.
    r.stable = !codes.empty() && std::all_of(codes.begin(), codes.end(), [&](const auto& c) { return c == codes.front(); });
    if (r.code)
        for (const auto& k : known)
            if (!ownEntry(k, known, ownKey, stored.ToggleBit) && collides(k, *r.code, stored.ToggleBit))
                r.collisions.push_back(k);
    r.advice = chooseAdvice(r, stored);
    r.adviceText = adviceText(r, stored);
    // The stored profile is kept so that problemKeyLines can word each press's rejection.
    r.storedProfile = stored;
    return r;
}

std::vector<std::string> problemKeyLines(const ProblemKeyReport& r) {
    std::vector<std::string> lines;
    const int n = static_cast<int>(r.presses.size());
    lines.push_back("Tastendrücke: " + std::to_string(n) + ", dekodiert: " + std::to_string(r.decodedCount) +
                    ", vom Profil erkannt: " + std::to_string(r.profileCount));
    lines.push_back("Gespeichertes Profil: " +
                    (r.profileStored ? (r.profileName.empty() ? std::string("unbekanntes Protokoll") : r.profileName)
                                     : std::string("keines")));
    if (r.decodedCount > 0) lines.push_back("Erkannt als: " + r.decodedAsName);
    // Without a code, the line tells nothing decodable apart from a profile that does not read the
    // key, or from there being no profile.
    if (r.code)
        lines.push_back("Code: " + codeTextOf(*r.code) + (r.stable ? " (stabil)" : " (nicht stabil)"));
    else if (r.decodedCount == 0)
        lines.push_back("Code: nicht dekodierbar");
    else
        lines.push_back(r.profileStored ? "Code: das Profil erkennt die Taste nicht" : "Code: kein Profil gespeichert");
    for (int i = 0; i < n; ++i) {
        const auto& p = r.presses[static_cast<std::size_t>(i)];
        std::string line = "  Druck " + std::to_string(i + 1) + ": " + std::to_string(p.lengths) + " Längen, ";
        const std::string refused = "vom Profil nicht erkannt: " + rejectionText(p, r.storedProfile);
        // The first matching case decides each press's line: read by the profile, cut short, not
        // decoded, another protocol, refused by the profile, or, without a profile, the analysis's
        // own code.
        if (p.profileDecodes)
            line += codeTextOf(p.code);
        else if (r.profileStored && p.reading.truncated)
            line += "Druck unvollständig (" + truncationText(p) + ")";
        else if (!p.decoded)
            line += (p.annotation.failure ? "nicht dekodierbar: " + failureText(*p.annotation.failure)
                                          : std::string("nicht dekodierbar")) +
                    (r.profileStored ? "; " + refused : std::string());
        else if (r.profileStored && otherProtocol(p, r.storedProfile))
            line += "anderes Protokoll (" + decodedName(p) + ")";
        else if (r.profileStored)
            line += refused;
        else
            line += decodedName(p) + ", " + codeTextOf(p.entry.Code);
        // A further frame is shown with its code, or as not recognised when the profile could not
        // read it.
        if (p.furtherFrame)
            line += p.furtherCode ? ", zweiter Frame " + codeTextOf(*p.furtherCode) : ", zweiter Frame nicht erkannt";
        lines.push_back(line);
    }
    lines.push_back("Streuung der Längen (Toleranz " + std::to_string(r.tolerance) + " Ticks = " +
                    std::to_string(static_cast<int>(std::lround(r.tolerance * kTickMicroseconds))) + " µs):");
    for (const auto& c : r.clusters) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "  %-12s %3d Ticks (%5d µs): %3d..%3d, Streuung %2d Ticks (%4d µs), ",
                      clusterKindName(c.kind), c.length, static_cast<int>(std::lround(c.length * kTickMicroseconds)),
                      c.shortest, c.longest, c.longest - c.shortest,
                      static_cast<int>(std::lround((c.longest - c.shortest) * kTickMicroseconds)));
        std::string line = buf;
        // A cluster held against the profile shows the stored length it was compared with;
        // otherwise only its deviation.
        line += c.stored != 0 ? "Profil " + std::to_string(c.stored) + " ±" + std::to_string(c.deviation)
                              : "±" + std::to_string(c.deviation);
        line += ", " + verdictName(c.verdict);
        // Clusters of a kind the receiver does not check are marked, since they do not enter the
        // advice.
        if (!c.checked) line += " (vom Gerät nicht geprüft)";
        lines.push_back(line);
    }
    if (r.collisions.empty())
        lines.push_back(r.code ? "Kollision: keine" : "Kollision: nicht geprüft (kein Code)");
    for (const auto& k : r.collisions) lines.push_back("Kollision: " + collisionText(k));
    lines.push_back("Hinweis: " + r.adviceText);
    return lines;
}

}  // namespace rivo::remote
