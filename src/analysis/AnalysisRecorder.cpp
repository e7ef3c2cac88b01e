#include "analysis/AnalysisRecorder.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "analysis/Capture.h"

namespace rivo::analysis {
namespace {

// The group a length falls into: the shortest member-holding entry it matches.
const TDecode* groupOf(const AnalysisState& s, const ADecode& table, int length) {
    const TDecode* best = nullptr;
    for (const TDecode& e : table)
        if (!e.Buffer.empty() && compareBitLength(s, length, e.Laenge) && (!best || e.Laenge < best->Laenge))
            best = &e;
    return best;
}

// The member-holding entry nearest to `length`, other than `self`; with
// `anyGroup` also entries without members (lengths taken over from the
// previous frame or a stored profile), which a lookup can find as well.
const TDecode* nearestOther(const ADecode& table, int length, const TDecode* self, bool anyGroup = false) {
    const TDecode* best = nullptr;
    for (const TDecode& e : table) {
        if (&e == self || e.Laenge == 0 || (e.Buffer.empty() && !anyGroup)) continue;
        if (!best || std::abs(e.Laenge - length) < std::abs(best->Laenge - length)) best = &e;
    }
    return best;
}

bool hasHeader(const AnalysisState& s) { return !s.HeaderPulseLengths.empty(); }

std::string usedLengthsText(const ADecode& table) {
    std::string out;
    for (const TDecode& e : table) {
        if (e.Laenge == 0) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(e.Laenge);
    }
    return out.empty() ? "keine" : out;
}

std::string tablesText(const AnalysisState& s) {
    return "Puls-Längen: " + usedLengthsText(s.PulseLengths) + " / Pausen-Längen: " + usedLengthsText(s.SpaceLengths);
}

struct Outlier {
    AnalysisFailure failure;
    std::size_t members = 0;
};

std::optional<Outlier> outlierOf(const AnalysisState& s, bool pulses) {
    const ADecode& table = pulses ? s.PulseLengths : s.SpaceLengths;
    std::size_t largest = 0;
    for (const TDecode& e : table) largest = std::max(largest, e.Buffer.size());
    constexpr std::size_t kLoneMembers = 2;
    std::optional<Outlier> best;
    const int n = storedLength(s);
    for (int pos = pulses ? 0 : 1; pos < n; pos += 2) {
        if (pos < 2 && hasHeader(s)) continue;
        const int length = lengthAt(s, pos);
        const TDecode* own = groupOf(s, table, length);
        if (!own || own->Buffer.size() > kLoneMembers || own->Buffer.size() >= largest) continue;
        const TDecode* other = nearestOther(table, length, own);
        if (!other) continue;
        const int distance = std::abs(length - other->Laenge);
        if (best && (own->Buffer.size() > best->members ||
                     (own->Buffer.size() == best->members && distance <= std::abs(best->failure.deviation()))))
            continue;
        Outlier o;
        o.members = own->Buffer.size();
        o.failure.position = pos;
        o.failure.measured = length;
        o.failure.expected = other->Laenge;
        o.failure.tolerance = s.Tolerance;
        best = o;
    }
    return best;
}

}  // namespace

std::optional<AnalysisFailure> findOutlier(const AnalysisState& s, bool pulses) {
    auto o = outlierOf(s, pulses);
    if (!o) return std::nullopt;
    return o->failure;
}

void AnalysisRecorder::beginDecode(int length) {
    durations_.assign(static_cast<std::size_t>(std::max(length, 0)), RecordedDuration{});
    beyond_.clear();
    origin_.clear();
    failure_.reset();
}

int AnalysisRecorder::translate(int pos) const {
    if (origin_.empty()) return pos;
    return pos >= 0 && pos < static_cast<int>(origin_.size()) ? origin_[static_cast<std::size_t>(pos)] : -1;
}

void AnalysisRecorder::role(int pos, DurationRole r) {
    pos = translate(pos);
    if (pos < 0 || pos >= static_cast<int>(durations_.size())) return;
    durations_[static_cast<std::size_t>(pos)].role = r;
}

std::string* AnalysisRecorder::bitsAt(int pos, DurationRole r) {
    const int at = translate(pos);
    if (at >= 0 && at < static_cast<int>(durations_.size())) {
        RecordedDuration& d = durations_[static_cast<std::size_t>(at)];
        d.role = r;
        return &d.bits;
    }
    // A rewritten copy's positions past its map, or the capture's past its
    // stored lengths: the decoder read on beyond the frame.
    const int end = origin_.empty() ? static_cast<int>(durations_.size()) : static_cast<int>(origin_.size());
    return pos >= end ? &beyond_ : nullptr;
}

void AnalysisRecorder::bits(int pos, unsigned value, int width, DurationRole r) {
    std::string* out = bitsAt(pos, r);
    if (!out) return;
    // Bits above the value's width are 0; shifting by them is not defined.
    constexpr int kValueBits = 32;
    for (int b = width - 1; b >= 0; --b) *out += b < kValueBits && ((value >> b) & 1u) ? '1' : '0';
}

void AnalysisRecorder::run(int pos, bool bit, int count, DurationRole r) {
    std::string* out = bitsAt(pos, r);
    if (out && count > 0) out->append(static_cast<std::size_t>(count), bit ? '1' : '0');
}

namespace {
bool pulseKind(ClusterKind k) { return k == ClusterKind::HeaderPulse || k == ClusterKind::Pulse; }
}  // namespace

void AnalysisRecorder::group(int pos, ClusterKind kind, int length) {
    pos = translate(pos);
    if (pos < 0 || pos >= static_cast<int>(durations_.size())) return;
    if (pulseKind(kind) != (pos % 2 == 0)) return;
    durations_[static_cast<std::size_t>(pos)].group = RecordedGroup{kind, length};
}

void AnalysisRecorder::fail(AnalysisFailure f) {
    if (!failure_) failure_ = std::move(f);
}

void AnalysisRecorder::unmatchedLength(const AnalysisState& s, const ADecode& table, int pos, int length) {
    AnalysisFailure f;
    f.rule = FailureRule::UnmatchedLength;
    f.position = translate(pos);
    f.measured = length;
    const TDecode* near = nearestOther(table, f.measured, nullptr, true);
    f.expected = near ? near->Laenge : 0;
    f.tolerance = s.Tolerance;
    f.detail = tablesText(s);
    // A decoder that reads one symbol on past the frame reads what the
    // buffer still holds there (the device does not clear it).
    if (f.position >= static_cast<int>(durations_.size()))
        f.detail += "; gelesen nach dem Ende der Aufzeichnung, ein Rest einer früheren im Puffer";
    fail(std::move(f));
}

void AnalysisRecorder::modulationUnknown(const AnalysisState& s) {
    durations_.assign(static_cast<std::size_t>(storedLength(s)), RecordedDuration{});
    beyond_.clear();
    auto pulse = outlierOf(s, true), space = outlierOf(s, false);
    std::optional<Outlier> pick = pulse;
    if (space && (!pick || space->members < pick->members ||
                  (space->members == pick->members &&
                   std::abs(space->failure.deviation()) > std::abs(pick->failure.deviation()))))
        pick = space;
    AnalysisFailure f = pick ? pick->failure : AnalysisFailure{};
    f.rule = FailureRule::Modulation;
    f.inferred = f.position >= 0;
    decoded_ = false;
    f.tolerance = s.Tolerance;
    f.detail = tablesText(s);
    failure_ = std::move(f);
}

void AnalysisRecorder::beginMatching() {
    best_.reset();
    candidate_ = nullptr;
}

namespace {

// The group a lookup in the table gives a length: the shortest entry whose
// length it matches, as the decoders look lengths up.
int lookedUpGroup(const AnalysisState& s, const ADecode& table, int length) {
    int best = -1;
    for (const TDecode& e : table)
        if (compareBitLength(s, length, e.Laenge) && (best < 0 || e.Laenge < best)) best = e.Laenge;
    return best;
}

}  // namespace

int AnalysisRecorder::separatorPosition(const AnalysisState& s, int separator) const {
    for (std::size_t pos = 0; pos < durations_.size(); ++pos)
        if (durations_[pos].role == DurationRole::Separator) return static_cast<int>(pos);
    const int n = storedLength(s);
    for (int pos = (hasHeader(s) ? 3 : 1); pos < n; pos += 2)
        if (compareBitLength(s, lengthAt(s, pos), separator)) return pos;
    return -1;
}

int AnalysisRecorder::memberFarthestFrom(const AnalysisState& s, ClusterKind kind, int length, int expected) const {
    int best = -1;
    const auto consider = [&](int pos) {
        if (best < 0 || std::abs(lengthAt(s, pos) - expected) > std::abs(lengthAt(s, best) - expected)) best = pos;
    };
    bool decided = false;
    for (std::size_t pos = 0; pos < durations_.size(); ++pos) {
        const auto& g = durations_[pos].group;
        if (!g || g->kind != kind) continue;
        decided = true;
        if (g->length == length) consider(static_cast<int>(pos));
    }
    if (decided) return best;
    // The decoder read no length of this kind (the pulses of a pulse-distance
    // frame): the members are the lengths a lookup puts in the group.
    const bool pulses = pulseKind(kind);
    const ADecode& table = pulses ? s.PulseLengths : s.SpaceLengths;
    const int n = storedLength(s);
    for (int pos = (hasHeader(s) ? 2 : 0) + (pulses ? 0 : 1); pos < n; pos += 2)
        if (lookedUpGroup(s, table, lengthAt(s, pos)) == length) consider(pos);
    return best;
}

void AnalysisRecorder::templateMismatch(const AnalysisState& s, const TProtocol& decoded, FailureRule rule,
                                        int score, int reached, int measured, int expected, bool countRule) {
    Mismatch m;
    m.score = score;
    m.reached = reached;
    m.distance = std::abs(measured - expected);
    AnalysisFailure& f = m.failure;
    f.rule = rule;
    f.measured = measured;
    f.expected = expected;
    f.countRule = countRule;
    f.tolerance = countRule ? 0 : s.Tolerance;
    if (candidate_) f.definition = candidate_->Protocolname;
    switch (rule) {
        case FailureRule::Bits:
            // A missing or extra bit can be anywhere; the frame's end is where it shows.
            f.position = storedLength(s) - 1;
            f.inferred = true;
            break;
        case FailureRule::HeaderPulse: f.position = 0; break;
        case FailureRule::HeaderSpace: f.position = 1; break;
        case FailureRule::Separator:
            f.position = decoded.Separator ? separatorPosition(s, decoded.Separator) : -1;
            if (f.position >= 0) f.measured = lengthAt(s, f.position);
            break;
        case FailureRule::SymbolPulse:
        case FailureRule::SymbolSpace: {
            // The definition was held against the group's mean; the length
            // named is the member the decoder put in that group that lies
            // farthest from what the definition wants.
            const ClusterKind kind = rule == FailureRule::SymbolPulse ? ClusterKind::Pulse : ClusterKind::Space;
            f.position = memberFarthestFrom(s, kind, measured, expected);
            if (f.position >= 0) {
                f.measured = lengthAt(s, f.position);
                f.detail = "Gruppe " + std::to_string(measured) + " Ticks";
            }
            break;
        }
        case FailureRule::SymbolCount: {
            // An extra symbol length is a length that stands out: name it.
            const bool pulses = decoded.Modulation == PWM;
            if (auto o = findOutlier(s, pulses); o) {
                f.detail = "Symbolanzahl " + std::to_string(measured) + " statt " + std::to_string(expected);
                f.position = o->position;
                f.measured = o->measured;
                f.expected = o->expected;
                f.tolerance = s.Tolerance;
                f.countRule = false;
                f.inferred = true;
            }
            break;
        }
        default: break;
    }
    // The closest definition: the most checks passed, then the furthest
    // check reached, then the smallest miss; the first in the file on a tie.
    if (best_) {
        const auto rank = [](const Mismatch& x) { return std::make_tuple(x.score, x.reached, -x.distance); };
        if (rank(*best_) >= rank(m)) return;
    }
    best_ = std::move(m);
}

void AnalysisRecorder::codingResult(const AnalysisState& s, const TProtocol& decoded, bool listed) {
    decoded_ = true;
    if (listed) return;
    if (best_) {
        fail(best_->failure);
        return;
    }
    AnalysisFailure f;
    f.rule = FailureRule::NoDefinition;
    f.detail = std::string("keine Definition für ") + modulationName(decoded.Modulation);
    f.tolerance = s.Tolerance;
    fail(std::move(f));
}

}  // namespace rivo::analysis
