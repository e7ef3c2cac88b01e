#include "analysis/CodingMatch.h"

#include <algorithm>
#include <utility>

#include "analysis/AnalysisRecorder.h"
#include "analysis/Capture.h"
#include "analysis/Definitions.h"

namespace rivo::analysis {
namespace {

// How much longer a receiver measured the marks than a template gives them
// (and the spaces shorter): the difference of the short pulses, when it
// lies within what receivers do; else 0, and the lengths are compared as
// they are.
int stretchAgainst(const TProtocol& d, const TProtocol& t) {
    if (t.Zero.Pulse == 0 || d.Zero.Pulse == 0) return 0;
    const int delta = d.Zero.Pulse - t.Zero.Pulse;
    return delta >= kMinStretch && delta <= kMaxStretch ? delta : 0;
}

// Applies the template's checks in order; false at the first failing one,
// which an attached recorder is told about. Pulses are compared less the
// receiver's stretch, spaces plus it.
class Scorer {
public:
    Scorer(const AnalysisState& s, const TProtocol& decoded, int stretch = 0)
        : s_(s), decoded_(decoded), stretch_(stretch), spaceStretch_(stretch) {}
    Scorer(const AnalysisState& s, const TProtocol& decoded, int markStretch, int spaceStretch)
        : s_(s), decoded_(decoded), stretch_(markStretch), spaceStretch_(spaceStretch) {}
    // A counted field that must be equal.
    bool equal(FailureRule rule, int tmpl, int value) { return check(rule, tmpl, value, tmpl == value, true); }
    bool pulse(FailureRule rule, int tmpl, int value) {
        return check(rule, tmpl, value, compareBitLength(s_, value - stretch_, tmpl), false);
    }
    bool space(FailureRule rule, int tmpl, int value) {
        return check(rule, tmpl, value, compareBitLength(s_, value + spaceStretch_, tmpl), false);
    }
    // A header length as measured or less the stretch, within the tolerance
    // or 3 % of its length: a receiver's error on a long mark or space grows
    // with its length (3 % keeps the 8.5 ms and 9 ms header marks apart).
    // A remote that sends its marks long (marks stretched, spaces as
    // measured) sends its header space long as well, by up to 5 % (NEC's
    // 4.5 ms as 4.7 ms).
    bool header(FailureRule rule, int tmpl, int value, bool isPulse) {
        const bool longMarks = stretch_ > 0 && spaceStretch_ == 0;
        const int percent = !isPulse && longMarks ? 5 : 3;
        const int tolerance = std::max<int>(s_.Tolerance, tmpl * percent / 100);
        const int asSent = isPulse ? value - stretch_ : value + spaceStretch_;
        return check(rule, tmpl, value,
                     compareBitLength(value, tmpl, tolerance) || compareBitLength(asSent, tmpl, tolerance), false);
    }
    int score() const { return score_; }
    // A check that adds nothing to the score failed; always 0.
    int fail(FailureRule rule, int tmpl, int value) {
        ++reached_;
        if (s_.Recorder) s_.Recorder->templateMismatch(s_, decoded_, rule, score_, reached_, value, tmpl, true);
        return 0;
    }

private:
    bool check(FailureRule rule, int tmpl, int value, bool ok, bool count) {
        ++reached_;
        if (tmpl == 0) return true;
        if (!ok) {
            if (s_.Recorder) s_.Recorder->templateMismatch(s_, decoded_, rule, score_, reached_, value, tmpl, count);
            return false;
        }
        ++score_;
        return true;
    }
    const AnalysisState& s_;
    const TProtocol& decoded_;
    int stretch_ = 0;
    int spaceStretch_ = 0;
    int score_ = 0;
    int reached_ = 0;
};

// Symbol classes a record names: one past the highest symbol with a length.
int symbolClasses(const TProtocol& p) {
    for (int k = 7; k >= 0; --k)
        if (p.symbol(k).Pulse != 0 || p.symbol(k).Space != 0) return k + 1;
    return 0;
}

bool isMerged(std::uint8_t coding) { return coding == kCodingRC6MCE; }

// RC6 and MCE remotes send both codings; such frames belong together.
bool rc6AndMce(std::uint8_t older, std::uint8_t newer) {
    return (newer == kCodingRC6 && (older == kCodingMCE || isMerged(older))) ||
           (newer == kCodingMCE && (older == kCodingRC6 || isMerged(older)));
}

bool sameHeader(const AnalysisState& s, const TProtocol& a, const TProtocol& b) {
    if (compareBitLength(s, a.Header.Pulse, b.Header.Pulse) &&
        compareBitLength(s, a.Header.Space, b.Header.Space))
        return true;
    // A frame whose "header" lengths are ordinary data lengths of the capture.
    return getBitByLength(s, s.PulseLengths, b.Header.Pulse) != 255 &&
           getBitByLength(s, s.SpaceLengths, b.Header.Space) != 255;
}

bool sameModulation(const AnalysisState& s, const TProtocol& a, const TProtocol& b) {
    if (a.Modulation == b.Modulation) {
        if (a.Modulation == PDM) return compareBitLength(s, a.Zero.Pulse, b.Zero.Pulse);
        if (a.Modulation == PWM) return compareBitLength(s, a.Zero.Space, b.Zero.Space);
        // Bit-serial frames of one bit time (the header and bit count agree
        // already): one a listed protocol, the other not, differ only by a
        // header at the edge of the listed length.
        if (a.Modulation == SERIAL) return compareBitLength(s, a.Zero.Pulse, b.Zero.Pulse);
        return false;
    }
    if (a.Modulation == PDM && b.Modulation == PWDM) return findPulseLengthInCoding(s, a.Zero.Pulse, b) != 255;
    if (a.Modulation == PWDM && b.Modulation == PDM) return findPulseLengthInCoding(s, b.Zero.Pulse, a) != 255;
    if (a.Modulation == PWM && b.Modulation == PWDM) return findSpaceLengthInCoding(s, a.Zero.Space, b) != 255;
    if (a.Modulation == PWDM && b.Modulation == PWM) return findSpaceLengthInCoding(s, b.Zero.Space, a) != 255;
    return false;
}

void addLength(const AnalysisState& s, TByteArray& list, std::uint8_t length) {
    if (!isBitlengthInArray(s, length, list)) list.push_back(length);
}

}  // namespace

namespace {

// Codes whose spaces alone carry the data are sent by many makers' chips
// with marks longer than the protocol's (NEC's 560 us mark as 650 to 700 us)
// while the spaces keep their lengths: receivers of such codes time the
// spaces only. Marks longer by up to a receiver's stretch, spaces as
// measured, fit such a template too.
bool longMarksOnly(const TProtocol& t, int stretch) {
    return (t.Modulation == PDM || t.Modulation == SERIAL) && stretch > 0;
}

int scoreWithStretch(const AnalysisState& s, const TProtocol& d, const TProtocol& t, int stretch,
                     int spaceStretch) {
    using R = FailureRule;
    Scorer sc(s, d, stretch, spaceStretch);
    if (!sc.equal(R::Field, t.Modulation, d.Modulation)) return 0;
    if (t.NRC17 != 0 && d.NRC17 == 0) return sc.fail(R::Field, t.NRC17, d.NRC17);
    if (!sc.equal(R::Bits, t.Bits, d.Bits)) return 0;
    if (!sc.header(R::HeaderPulse, t.Header.Pulse, d.Header.Pulse, true) ||
        !sc.header(R::HeaderSpace, t.Header.Space, d.Header.Space, false))
        return 0;
    if (!sc.equal(R::Separator, t.Separator, d.Separator) || !sc.equal(R::Field, t.ToggleBit, d.ToggleBit) ||
        !sc.equal(R::Field, t.preDataBits, d.preDataBits) || !sc.equal(R::SymbolCount, t.CodeCount, d.CodeCount))
        return 0;
    for (int k = 0; k < 8; ++k) {
        if (!sc.pulse(R::SymbolPulse, t.symbol(k).Pulse, d.symbol(k).Pulse) ||
            !sc.space(R::SymbolSpace, t.symbol(k).Space, d.symbol(k).Space))
            return 0;
    }
    // A symbol length the definition does not name would be read as bits
    // the protocol does not have: the frame does not fit it.
    if (symbolClasses(t) > 0 && symbolClasses(d) > symbolClasses(t))
        return sc.fail(R::SymbolCount, symbolClasses(t), symbolClasses(d));
    if (t.Mode != 255 && t.Mode != d.Mode) return sc.fail(R::Field, t.Mode, d.Mode);
    return sc.score();
}

}  // namespace

// Compared as measured, and with the receiver's stretch taken off: a frame
// that fits as measured keeps fitting.
int compareCodingWithTemplate(const AnalysisState& s, const TProtocol& d, const TProtocol& t) {
    // The first checks, before anything else: most templates fail here.
    if (t.Modulation != 0 && t.Modulation != d.Modulation) return 0;
    if (t.Bits != 0 && t.Bits != d.Bits) {
        if (s.Recorder) s.Recorder->templateMismatch(s, d, FailureRule::Bits, t.Modulation != 0, 2, d.Bits, t.Bits, true);
        return 0;
    }
    // A template that fits scores every field it checks, so a fit as
    // measured cannot be bettered.
    const int asMeasured = scoreWithStretch(s, d, t, 0, 0);
    if (asMeasured > 0) return asMeasured;
    const int stretch = stretchAgainst(d, t);
    if (stretch == 0) return 0;
    if (const int stretched = scoreWithStretch(s, d, t, stretch, stretch); stretched > 0) return stretched;
    return longMarksOnly(t, stretch) ? scoreWithStretch(s, d, t, stretch, 0) : 0;
}

namespace {

// Members of the capture's cluster whose length is `length`; 0 when none.
std::size_t membersOf(const ADecode& table, int length) {
    for (const TDecode& e : table)
        if (e.Laenge == length) return e.Buffer.size();
    return 0;
}

// A stray length: it matches none of the definition's lengths of its kind
// and stands alone in the capture (one or two members).
constexpr std::size_t kStrayMembers = 2;

// The frame's lengths of one kind that the definition names (kept, in
// `kept`), and whether every other one is a stray length.
bool keepNamedLengths(const AnalysisState& s, const ADecode& table, TByteArray& kept, bool pulses,
                      const TProtocol& d, const TProtocol& t, int stretch, int& strays) {
    for (int k = 0; k < 8; ++k) {
        const int v = pulses ? d.symbol(k).Pulse : d.symbol(k).Space;
        if (v == 0) continue;
        const int asSent = pulses ? v - stretch : v + stretch;
        bool named = false;
        for (int j = 0; j < 8 && !named; ++j) {
            const int tv = pulses ? t.symbol(j).Pulse : t.symbol(j).Space;
            named = tv != 0 && (compareBitLength(s, v, tv) || compareBitLength(s, asSent, tv));
        }
        if (named) {
            kept.push_back(static_cast<std::uint8_t>(v));
        } else {
            const std::size_t members = membersOf(table, v);
            if (members == 0 || members > kStrayMembers) return false;
            ++strays;
        }
    }
    return true;
}

}  // namespace

bool strayLengthOfListedProtocol(AnalysisState& s, const TProtocol& p) {
    for (const auto& coding : s.Codings) {
        const TProtocol& t = coding.Protocol;
        if (t.Modulation != p.Modulation || isCatchAll(t) || symbolClasses(t) == 0) continue;
        TByteArray pulses, spaces;
        int strays = 0;
        const int stretch = stretchAgainst(p, t);
        if (!keepNamedLengths(s, s.PulseLengths, pulses, true, p, t, stretch, strays) ||
            !keepNamedLengths(s, s.SpaceLengths, spaces, false, p, t, stretch, strays) || strays == 0)
            continue;
        TProtocol trimmed = p;
        for (std::size_t k = 0; k < 8; ++k) {
            trimmed.symbol(static_cast<int>(k)).Pulse = k < pulses.size() ? pulses[k] : 0;
            trimmed.symbol(static_cast<int>(k)).Space = k < spaces.size() ? spaces[k] : 0;
        }
        trimmed.CodeCount = static_cast<std::uint8_t>(std::max(pulses.size(), spaces.size()));
        // Only a trial: the frame's own matching is what a recorder keeps.
        AnalysisRecorder* recorder = std::exchange(s.Recorder, nullptr);
        const int score = compareCodingWithTemplate(s, trimmed, t);
        s.Recorder = recorder;
        if (score > 0) return true;
    }
    return false;
}

bool isCatchAll(const TProtocol& t) {
    if (t.Modulation == 0 || t.Bits != 0 || t.Header.Pulse != 0 || t.Header.Space != 0 || t.Separator != 0 ||
        t.ToggleBit != 0 || t.preDataBits != 0 || t.CodeCount != 0 || t.NRC17 != 0)
        return false;
    for (int k = 0; k < 8; ++k)
        if (t.symbol(k).Pulse != 0 || t.symbol(k).Space != 0) return false;
    return true;
}

std::uint8_t catchAllCoding(const AnalysisState& s, std::uint8_t modulation) {
    for (const auto& coding : s.Codings)
        if (coding.Protocol.Modulation == modulation && isCatchAll(coding.Protocol)) return coding.Nummer;
    return 0;
}

bool isUnlistedCoding(const AnalysisState& s, std::uint8_t coding) {
    if (coding == 0) return true;
    // Numbers double as positions.
    if (coding < s.Codings.size() && s.Codings[coding].Nummer == coding) return isCatchAll(s.Codings[coding].Protocol);
    for (const auto& c : s.Codings)
        if (c.Nummer == coding) return isCatchAll(c.Protocol);
    return false;
}

std::uint8_t calcCoding(const AnalysisState& s, const TProtocol& p) {
    s.log("Suche passendes Coding in den Templates...");
    if (s.Recorder) s.Recorder->beginMatching();
    int best = 0, own = 0;
    std::uint8_t result = 0;
    for (const auto& coding : s.Codings) {
        // A template of another modulation scores 0: not worth scoring.
        if (coding.Protocol.Modulation != 0 && coding.Protocol.Modulation != p.Modulation &&
            coding.Nummer != p.Coding)
            continue;
        // A catch-all only steps in when nothing else fits.
        if (isCatchAll(coding.Protocol)) continue;
        if (s.Recorder) s.Recorder->candidate(coding);
        int score = compareCodingWithTemplate(s, p, coding.Protocol);
        if (coding.Nummer == p.Coding) own = score;
        if (score > best) {
            best = score;
            result = coding.Nummer;
        }
    }
    if (own > 0 && own > best - 2) result = p.Coding;
    if (result == 0) result = catchAllCoding(s, p.Modulation);
    if (result > 0 && s.Log != nullptr) {
        // Coding numbers double as positions in the definitions.
        const std::string& name =
            result < s.Codings.size() ? s.Codings[result].Protocolname : std::string();
        s.log([&] { return "Passendes Coding in den Templates gefunden: " + name; });
    }
    return result;
}

namespace {

// A trial: whether the frame fits the given listed coding too. Only the
// frame's own matching is what a recorder keeps.
bool fitsCoding(AnalysisState& s, const TProtocol& p, std::uint8_t coding) {
    const auto k = static_cast<std::size_t>(getCodingIndex(s, coding));
    if (k >= s.Codings.size()) return false;
    AnalysisRecorder* recorder = std::exchange(s.Recorder, nullptr);
    const int score = compareCodingWithTemplate(s, p, s.Codings[k].Protocol);
    s.Recorder = recorder;
    return score > 0;
}

}  // namespace

bool compareCoding(AnalysisState& s, const TProtocol& a, TProtocol& b) {
    if (!compareBitLength(s, a.Bits, b.Bits)) return false;
    if (a.Coding != b.Coding) {
        if (rc6AndMce(a.Coding, b.Coding)) {
            b.Coding = kCodingRC6MCE;
            return true;
        }
        if (!sameHeader(s, a, b) || !sameModulation(s, a, b)) return false;
    }
    combineCodings(s, a, b);
    b.Coding = calcCoding(s, b);
    // A run keeps its listed protocol while its frames agree: a frame that
    // fits it, or fits no listed protocol at all (a header length at the
    // edge of the tolerance), is read as that protocol, even where another
    // listed one fits it as well or better; else the run flips between two
    // codings with the receiver's swing of the header and never ends.
    if (a.Modulation == b.Modulation && b.Coding != a.Coding && !isUnlistedCoding(s, a.Coding) &&
        (isUnlistedCoding(s, b.Coding) || fitsCoding(s, b, a.Coding)))
        b.Coding = a.Coding;
    return true;
}

std::uint8_t findPulseLengthInCoding(const AnalysisState& s, int length, const TProtocol& p) {
    for (int k = 0; k < 8; ++k)
        if (compareBitLength(s, length, p.symbol(k).Pulse)) return static_cast<std::uint8_t>(k);
    return 255;
}

std::uint8_t findSpaceLengthInCoding(const AnalysisState& s, int length, const TProtocol& p) {
    for (int k = 0; k < 8; ++k)
        if (compareBitLength(s, length, p.symbol(k).Space)) return static_cast<std::uint8_t>(k);
    return 255;
}

bool isBitlengthInArray(const AnalysisState& s, int length, const TByteArray& values) {
    if (length == 0) return true;
    return std::any_of(values.begin(), values.end(),
                       [&](std::uint8_t v) { return compareBitLength(s, length, v); });
}

void combineCodings(const AnalysisState& s, const TProtocol& a, TProtocol& b) {
    if (a.Modulation == PWDM) b.Modulation = PWDM;
    TByteArray pulses, spaces;
    for (const TProtocol* p : {&a, static_cast<const TProtocol*>(&b)}) {
        for (int k = 0; k < 8; ++k) {
            addLength(s, pulses, p->symbol(k).Pulse);
            addLength(s, spaces, p->symbol(k).Space);
        }
    }
    sortArray(pulses);
    sortArray(spaces);
    // Pulse and space of a symbol are set together, so CodeCount ends as
    // the longer of the two lists (at most eight symbols).
    for (std::size_t k = 0; k < 8; ++k) {
        TBit& sym = b.symbol(static_cast<int>(k));
        sym.Pulse = k < pulses.size() ? pulses[k] : 0;
        sym.Space = k < spaces.size() ? spaces[k] : 0;
        if (k < pulses.size() || k < spaces.size()) b.CodeCount = static_cast<std::uint8_t>(k + 1);
    }
}

void clearProtocolArray(AnalysisState& s) {
    if (s.Protocols.empty()) return;
    int newest = std::clamp(s.ProtocolIndex, 0, static_cast<int>(s.Protocols.size()) - 1);
    const TProtocol src = s.Protocols[newest];
    TProtocol& dst = s.Protocols[0];
    dst.Modulation = src.Modulation;
    dst.Bits = src.Bits;
    dst.Header = src.Header;
    dst.Coding = src.Coding;
    dst.Separator = src.Separator;
    dst.ToggleBit = src.ToggleBit;
    dst.preDataBits = src.preDataBits;
    dst.CodeCount = src.CodeCount;
    dst.EPS = src.EPS;
    dst.Code = src.Code;
    s.ProtocolIndex = 0;
    s.Protocols.resize(1);
}

}  // namespace rivo::analysis
