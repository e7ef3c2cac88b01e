#include "remote/ProblemKey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "actions/KeyCode.h"
#include "analysis/Capture.h"
#include "analysis/CodeBits.h"
#include "analysis/CodingMatch.h"
#include "analysis/DetectionStream.h"
#include "analysis/ModulationDetection.h"
#include "util/Text.h"

namespace rivo::remote {

using namespace analysis;

namespace {

// The tolerance teach-in starts with; a profile without its own uses it.
constexpr int kStartTolerance = 2;

bool pulseFamily(std::uint8_t m) { return m == PDM || m == PWM || m == PWDM; }

bool sameModulation(std::uint8_t a, std::uint8_t b) { return a == b || (pulseFamily(a) && pulseFamily(b)); }

// One capture analysed afresh, as teach-in's first frame would be.
struct Scratch {
    AnalysisState s;
    DetectionCounters c;
    bool decoded = false;
};

AnnotatedAnalysis analyseInto(Scratch& x, const AnalysisState& definitions, const TProtocol& stored,
                              const std::vector<std::uint8_t>& ticks) {
    x.s.Codings = definitions.Codings;
    x.s.FirmwareVersion = definitions.FirmwareVersion;
    startProtocolDetection(x.s, x.c, stored.Modulation == RAW);
    auto annotation = annotateCapture(x.s, ticks);
    x.decoded = annotation.decoded;
    return annotation;
}

const TProtocol& newestEntry(const AnalysisState& s) { return s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)]; }

// Teach-in's rule for two frames of one protocol, with the stored profile
// as the older frame; a coding number alone is not enough where both are
// unlisted protocols of different modulations.
bool sameProtocol(AnalysisState& s, const TProtocol& stored, const TProtocol& frame) {
    if (!sameModulation(stored.Modulation, frame.Modulation)) return false;
    TProtocol b = frame;
    return compareCoding(s, stored, b);
}

// The capture read the way the receiver reads it: with the decoder of the
// stored profile's modulation. Taken when the bit count and the header are
// the profile's. Two definitions can describe one remote (a pulse-distance
// frame also reads bit-serially), so a frame the analysis matched elsewhere
// may still be one the profile reads.
std::optional<TProtocol> readWithProfile(AnalysisState& s, const TProtocol& stored) {
    decodeIR_Buffer(s);
    TProtocol forced = stored;
    forced.Code = {};
    s.Protocols.push_back(forced);
    s.ProtocolIndex = static_cast<int>(s.Protocols.size()) - 1;
    decodeCode(s);
    const TProtocol got = s.Protocols.back();
    if (got.Bits != stored.Bits) return std::nullopt;
    if (stored.Header.Pulse != 0 && (!compareBitLength(s, lengthAt(s, 0), stored.Header.Pulse) ||
                                     !compareBitLength(s, lengthAt(s, 1), stored.Header.Space)))
        return std::nullopt;
    return got;
}

// The code the stored profile gives for the capture in `s` (analysed into
// `frame` when `decoded`); nothing when the profile does not take it.
std::optional<T6ByteArray> profileCode(AnalysisState& s, const TProtocol& stored, bool decoded, const TProtocol& frame) {
    if (stored.Modulation == UNKNOWN || stored.Modulation >= kModulationCount) return std::nullopt;
    const std::uint8_t keep = s.Tolerance;
    s.Tolerance = std::max<std::uint8_t>(s.Tolerance, stored.EPS);
    std::optional<T6ByteArray> code;
    if (decoded && sameProtocol(s, stored, frame))
        code = frame.Code;
    else if (auto read = readWithProfile(s, stored))
        code = read->Code;
    s.Tolerance = keep;
    if (code) return reportedCode(*code, stored.ToggleBit);
    return std::nullopt;
}

// The lengths after the first frame, from the next pulse on.
std::vector<std::uint8_t> furtherFrameTicks(const std::vector<std::uint8_t>& ticks, int firstFrame) {
    const std::size_t start = static_cast<std::size_t>(firstFrame + (firstFrame % 2));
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
        r.codingName = isUnlistedCoding(x.s, r.entry.Coding) ? std::string() : codingName(x.s, r.entry.Coding);
    }
    if (auto code = profileCode(x.s, stored, x.decoded, r.entry)) {
        r.profileDecodes = true;
        r.code = *code;
    }
    // The tables of the first frame as received (the analysis took the
    // separator out of them).
    decodeIR_Buffer(x.s);
    tables = {x.s.HeaderPulseLengths, x.s.HeaderSpaceLengths, x.s.PulseLengths, x.s.SpaceLengths};

    CaptureTables whole;
    storeCapture(whole, ticks);
    const int first = firstFrameLength(whole, kStartTolerance);
    if (first < storedLength(whole)) {
        const auto rest = furtherFrameTicks(ticks, first);
        r.furtherFrame = !rest.empty();
        if (!rest.empty()) {
            Scratch y;
            analyseInto(y, definitions, stored, rest);
            const TProtocol further = y.decoded ? newestEntry(y.s) : TProtocol{};
            r.furtherCode = profileCode(y.s, stored, y.decoded, further);
        }
    }
    return r;
}

// The clusters of one kind over all presses: each press's clusters (as the
// analysis built them for that capture) join the cluster of the others
// nearest to them, within three times the tolerance or 30 % of the longer
// length; farther apart they are lengths of their own.
std::vector<ClusterSpread> spreadOf(ClusterSpread::Kind kind, const std::vector<ADecode>& perPress, int tolerance) {
    std::vector<TByteArray> groups;
    auto mean = [](const TByteArray& g) { return static_cast<int>(makeAverage(g)); };
    for (const auto& table : perPress)
        for (const auto& cluster : table) {
            if (cluster.Buffer.empty()) continue;
            const int length = cluster.Laenge;
            TByteArray* best = nullptr;
            int bestDistance = 0;
            for (auto& g : groups) {
                const int d = std::abs(mean(g) - length);
                const int window = std::max(3 * tolerance, std::max(mean(g), length) * 3 / 10);
                if (d <= window && (!best || d < bestDistance)) {
                    best = &g;
                    bestDistance = d;
                }
            }
            if (!best) best = &groups.emplace_back();
            best->insert(best->end(), cluster.Buffer.begin(), cluster.Buffer.end());
        }
    std::vector<ClusterSpread> out;
    for (const auto& g : groups) {
        ClusterSpread c;
        c.kind = kind;
        c.length = mean(g);
        const auto [lo, hi] = std::minmax_element(g.begin(), g.end());
        c.shortest = *lo;
        c.longest = *hi;
        c.members = static_cast<int>(g.size());
        c.deviation = std::max(c.length - c.shortest, c.longest - c.length);
        c.verdict = c.deviation < tolerance    ? SpreadVerdict::Inside
                    : c.deviation == tolerance ? SpreadVerdict::AtEdge
                                               : SpreadVerdict::Outside;
        out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.length < b.length; });
    return out;
}

bool collides(const KnownCode& k, const T6ByteArray& code) { return actions::isAnyCode(k.code) || k.code == code; }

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

bool anyVerdict(const ProblemKeyReport& r, SpreadVerdict v) {
    return std::any_of(r.clusters.begin(), r.clusters.end(), [v](const auto& c) { return c.verdict == v; });
}

bool twoDifferentFrames(const ProblemKeyReport& r) {
    return std::any_of(r.presses.begin(), r.presses.end(), [](const PressResult& p) {
        return p.profileDecodes && p.furtherCode && *p.furtherCode != p.code;
    });
}

Advice chooseAdvice(const ProblemKeyReport& r) {
    if (r.presses.empty()) return Advice::NoPress;
    if (r.decodedCount == 0) return anyVerdict(r, SpreadVerdict::Outside) ? Advice::OutsideTolerance : Advice::NotDecoded;
    if (!r.profileStored) return Advice::NoProfile;
    if (anyVerdict(r, SpreadVerdict::Outside)) return Advice::OutsideTolerance;
    if (twoDifferentFrames(r)) return Advice::TwoFrames;
    if (r.profileCount == 0) return Advice::OtherProtocol;
    if (!r.stable) return Advice::Unstable;
    if (!r.collisions.empty()) return Advice::Collision;
    if (anyVerdict(r, SpreadVerdict::AtEdge)) return Advice::AtEdge;
    return Advice::Fine;
}

std::string collisionText(const KnownCode& k) {
    return tableName(k.table) + " (" + k.name + (actions::isAnyCode(k.code) ? ", jeder Code" : "") + ")";
}

std::string adviceText(const ProblemKeyReport& r) {
    const std::string tol = std::to_string(r.tolerance);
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

T6ByteArray reportedCode(T6ByteArray code, std::uint8_t toggleBit) {
    if (toggleBit != 0) setCodeBit(code, toggleBit, false);
    return code;
}

ProblemKeyReport analyseProblemKey(const AnalysisState& definitions, const TProtocol& stored,
                                   const std::vector<std::vector<std::uint8_t>>& captures,
                                   const std::vector<KnownCode>& known, const std::string& ownKey) {
    ProblemKeyReport r;
    r.profileStored = stored.Modulation != UNKNOWN && stored.Modulation < kModulationCount;
    if (r.profileStored) r.profileName = codingName(definitions, stored.Coding);
    std::array<std::vector<ADecode>, 4> perKind;
    int analysisTolerance = kStartTolerance;
    for (const auto& ticks : captures) {
        std::array<ADecode, 4> tables;
        r.presses.push_back(analysePress(definitions, stored, ticks, tables));
        for (int k = 0; k < 4; ++k) perKind[k].push_back(tables[k]);
        const auto& p = r.presses.back();
        if (p.decoded) analysisTolerance = std::max<int>(analysisTolerance, p.entry.EPS);
    }
    r.tolerance = r.profileStored && stored.EPS > 0 ? stored.EPS : analysisTolerance;
    for (int k = 0; k < 4; ++k) {
        auto spread = spreadOf(static_cast<ClusterSpread::Kind>(k), perKind[k], r.tolerance);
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
    }
    r.decodedAsName = mostFrequent(decodedAs).value_or(std::string());
    r.code = mostFrequent(codes);
    r.stable = !r.presses.empty() && r.profileCount == static_cast<int>(r.presses.size()) &&
               std::all_of(codes.begin(), codes.end(), [&](const auto& c) { return c == codes.front(); });
    if (r.code)
        for (const auto& k : known)
            if (!(k.table == KnownCode::Table::Lirc && k.name == ownKey) && collides(k, *r.code))
                r.collisions.push_back(k);
    r.advice = chooseAdvice(r);
    r.adviceText = adviceText(r);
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
    if (r.code)
        lines.push_back("Code: " + codeTextOf(*r.code) + (r.stable ? " (stabil)" : " (nicht stabil)"));
    else if (r.decodedCount == 0)
        lines.push_back("Code: nicht dekodierbar");
    else
        lines.push_back(r.profileStored ? "Code: das Profil erkennt die Taste nicht" : "Code: kein Profil gespeichert");
    for (int i = 0; i < n; ++i) {
        const auto& p = r.presses[static_cast<std::size_t>(i)];
        std::string line = "  Druck " + std::to_string(i + 1) + ": " + std::to_string(p.lengths) + " Längen, ";
        if (!p.decoded)
            line += p.annotation.failure ? "nicht dekodierbar: " + failureText(*p.annotation.failure)
                                         : std::string("nicht dekodierbar");
        else if (!r.profileStored)
            line += decodedName(p) + ", " + codeTextOf(p.entry.Code);
        else if (!p.profileDecodes)
            line += "anderes Protokoll (" + decodedName(p) + ")";
        else
            line += codeTextOf(p.code);
        if (p.furtherFrame)
            line += p.furtherCode ? ", zweiter Frame " + codeTextOf(*p.furtherCode) : ", zweiter Frame nicht erkannt";
        lines.push_back(line);
    }
    lines.push_back("Streuung der Längen (Toleranz " + std::to_string(r.tolerance) + " Ticks = " +
                    std::to_string(static_cast<int>(std::lround(r.tolerance * kTickMicroseconds))) + " µs):");
    for (const auto& c : r.clusters) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "  %-12s %3d Ticks (%5d µs): %3d..%3d, Streuung %2d Ticks (%4d µs), ±%d, %s",
                      clusterKindName(c.kind), c.length, static_cast<int>(std::lround(c.length * kTickMicroseconds)),
                      c.shortest, c.longest, c.longest - c.shortest,
                      static_cast<int>(std::lround((c.longest - c.shortest) * kTickMicroseconds)), c.deviation,
                      verdictName(c.verdict).c_str());
        lines.push_back(buf);
    }
    if (r.collisions.empty())
        lines.push_back(r.code ? "Kollision: keine" : "Kollision: nicht geprüft (kein Code)");
    for (const auto& k : r.collisions) lines.push_back("Kollision: " + collisionText(k));
    lines.push_back("Hinweis: " + r.adviceText);
    return lines;
}

}  // namespace rivo::remote
