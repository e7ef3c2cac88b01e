#pragma once
// What the analysis decides about one capture, written down while it
// decides it: which role each length plays, which bits it gave, and where
// and why the analysis gave up. The analysis reports to a recorder only when
// one is attached to the session (AnalysisState::Recorder); without one every
// report is a skipped null test.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// The length tables a length can be looked up in.
enum class ClusterKind : std::uint8_t { HeaderPulse, HeaderSpace, Pulse, Space };

// What a length of the capture is to the decoder.
enum class DurationRole : std::uint8_t {
    Unused,     // not read by the decoder (after the frame, or a family without a per-length walk)
    Header,     // header pulse or space (with RC6 also start and mode bits)
    BitCell,    // part of a data bit
    Separator,  // the long space that splits a frame
    Trailer,    // after the last data bit (stop pulse, end of the frame)
};

// The rule the analysis stopped at.
enum class FailureRule : std::uint8_t {
    None,
    Modulation,       // no modulation's shape fits the length tables
    UnmatchedLength,  // a length fits none of the frame's length groups
    Bits,             // bit count differs from every definition of the modulation
    HeaderPulse,
    HeaderSpace,
    Separator,
    SymbolCount,      // more or fewer symbol lengths than the definition has
    SymbolPulse,
    SymbolSpace,
    Field,            // toggle bit, pre-data bits, mode or NRC17 flag
    NoDefinition,     // the definitions file has none of this modulation
};

struct AnalysisFailure {
    FailureRule rule = FailureRule::None;
    int position = -1;        // capture position of the length at fault; -1 when no single length is
    // The position is the analysis' best guess, not a length it rejected:
    // a missing bit or a length that stands out of its table could be
    // anywhere the rule cannot see.
    bool inferred = false;
    bool countRule = false;   // measured/expected are counts (bits, symbols), not ticks
    int measured = 0;
    int expected = 0;         // the nearest length (or count) the rule accepts
    int tolerance = 0;        // ticks allowed either side; 0 for counts
    std::string definition;   // the definition the frame came closest to; empty when none
    std::string detail;       // what the rule saw, in German
    int deviation() const { return measured - expected; }
};

// The length group a decoder took a length for: the table it looked in and
// the representative length (Laenge) of the entry it chose.
struct RecordedGroup {
    ClusterKind kind = ClusterKind::Pulse;
    int length = 0;
};

struct RecordedDuration {
    DurationRole role = DurationRole::Unused;
    std::string bits;  // bit values this length decided, in reading order
    std::optional<RecordedGroup> group;  // empty where the decoder chose none
};

class AnalysisRecorder {
public:
    // A decoder starts over: per-length roles and bits are cleared.
    void beginDecode(int length);
    // Decoders that work on a rewritten copy of the capture name where each
    // of its positions came from; empty = positions are the capture's own.
    void setPositionMap(std::vector<int> origin) { origin_ = std::move(origin); }
    void role(int pos, DurationRole role);
    // `width` bits of `value`, most significant first, decided by the length at pos.
    void bits(int pos, unsigned value, int width, DurationRole role = DurationRole::BitCell);
    // `count` equal bits (a bit-serial run can be longer than any integer).
    void run(int pos, bool bit, int count, DurationRole role = DurationRole::BitCell);
    // The decoder read the length at pos as a member of this group. A group
    // of the other kind than the position's (a rewritten copy maps a space
    // onto the pulse it came from) is not the position's own and is ignored.
    void group(int pos, ClusterKind kind, int length);

    // A length the decoder looked up in a table that has no group for it.
    void unmatchedLength(const AnalysisState& s, const ADecode& table, int pos, int length);
    // No modulation fits: the length that stands out of the tables is taken as the cause.
    void modulationUnknown(const AnalysisState& s);

    // Definition matching: one round per search over the definitions.
    void beginMatching();
    void candidate(const TCoding& coding) { candidate_ = &coding; }
    // The current candidate failed at `rule`: `score` checks had passed,
    // and it was the `reached`-th check of the definition's order (checks
    // of fields the definition leaves open count too).
    void templateMismatch(const AnalysisState& s, const TProtocol& decoded, FailureRule rule, int score,
                          int reached, int measured, int expected, bool countRule);
    // The frame's final coding: listed or not. Unlisted turns the best
    // mismatch of the last round into the failure.
    void codingResult(const AnalysisState& s, const TProtocol& decoded, bool listed);
    // The frame was matched but then not taken (a known protocol with a
    // length it does not have): not decoded, and the matching's failure is why.
    void frameRefused() { decoded_ = false; }

    const std::vector<RecordedDuration>& durations() const { return durations_; }
    // Bits a decoder read past the frame's last length (a walk that runs
    // on where lengths read as 0), in reading order.
    const std::string& bitsBeyondEnd() const { return beyond_; }
    const std::optional<AnalysisFailure>& failure() const { return failure_; }
    // The outcome of the last recognition of the frame: empty before any,
    // false when no modulation fitted. Teach-in may analyse a frame again
    // (a restart with it as the first frame); this is the last word.
    std::optional<bool> decoded() const { return decoded_; }

private:
    int translate(int pos) const;
    void fail(AnalysisFailure f);
    // The position of a member of the decoded group `length` of this kind
    // farthest from `expected`; -1 when the decoder chose none.
    int memberFarthestFrom(const AnalysisState& s, ClusterKind kind, int length, int expected) const;
    // Where the separator of the decoded frame lies.
    int separatorPosition(const AnalysisState& s, int separator) const;

    // Where bits decided at `pos` go: its duration, or past the end.
    std::string* bitsAt(int pos, DurationRole role);

    std::vector<RecordedDuration> durations_;
    std::string beyond_;
    std::vector<int> origin_;
    std::optional<AnalysisFailure> failure_;
    std::optional<bool> decoded_;
    const TCoding* candidate_ = nullptr;
    struct Mismatch {
        AnalysisFailure failure;
        int score = -1;
        int reached = 0;
        int distance = 0;
    };
    std::optional<Mismatch> best_;
};

// Where a length stands out of its table: the member of the group with the
// fewest members (ties: the farthest from its neighbour group), measured
// against the nearest other group. Header positions are skipped when the
// capture has a header. std::nullopt when every group has company.
std::optional<AnalysisFailure> findOutlier(const AnalysisState& s, bool pulses);

}  // namespace rivo::analysis
