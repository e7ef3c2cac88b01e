/*
 * Decodes a capture with a stored profile rather than classifying it, and reports the first rule
 * the capture breaks. readWithProfile stores the ticks, cuts them to the first frame and builds
 * the length tables from the profile's own symbols, so the decoder only recognises the profile's
 * lengths. It then checks the header, runs decodeCode on a copy of the profile with a local
 * recorder, and checks the bi-phase halves, the bit count and the RC6 mode in that order. Any
 * failure returns early; only a frame that passes every check yields a code.
 */
#include "analysis/ProfileReading.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/AnalysisRecorder.h"
#include "analysis/Capture.h"
#include "analysis/DetectionStream.h"
#include "analysis/ModulationDetection.h"

namespace rivo::analysis {
namespace {

// Teach-in's starting tolerance, for a profile that carries none.
constexpr int kReadingFallbackTolerance = 2;

// The modulations whose halves halfMismatch checks after decoding.
bool biphaseFamily(std::uint8_t m) { return m == RC5 || m == RC6 || m == BIPHASE || m == SONAVIS; }

// The profile's lengths as the only groups: member-less entries, so that a
// lookup finds the stored length or nothing.
void storedLengthTables(AnalysisState& s, const TProtocol& p) {
    s.HeaderPulseLengths.clear();
    s.HeaderSpaceLengths.clear();
    // The header space goes in together with the pulse, even when it is 0.
    if (p.Header.Pulse != 0) {
        s.HeaderPulseLengths.push_back(TDecode{p.Header.Pulse, {}});
        s.HeaderSpaceLengths.push_back(TDecode{p.Header.Space, {}});
    }
    s.PulseLengths.clear();
    s.SpaceLengths.clear();
    for (int k = 0; k < 8; ++k) {
        InsertLengthToTable(s, s.PulseLengths, p.symbol(k).Pulse);
        InsertLengthToTable(s, s.SpaceLengths, p.symbol(k).Space);
    }
    // A profile whose symbols give no length still leaves one default entry, so neither table is
    // empty.
    for (ADecode* t : {&s.PulseLengths, &s.SpaceLengths})
        if (t->empty()) t->push_back(TDecode{});
}

AnalysisFailure lengthFailure(FailureRule rule, int pos, int measured, int expected, int tolerance) {
    AnalysisFailure f;
    f.rule = rule;
    f.position = pos;
    f.measured = measured;
    f.expected = expected;
    f.tolerance = tolerance;
    return f;
}

std::optional<AnalysisFailure> headerMismatch(const AnalysisState& s, const TProtocol& p) {
    if (p.Header.Pulse == 0) return std::nullopt;
    // Uses the session tolerance, which is the profile's EPS or the fallback of 2.
    if (!compareBitLength(s, lengthAt(s, 0), p.Header.Pulse))
        return lengthFailure(FailureRule::HeaderPulse, 0, lengthAt(s, 0), p.Header.Pulse, s.Tolerance);
    // A bi-phase profile keeps its header space less the first half bit
    // that runs into it; only the pulse is the header's own.
    const bool spaceIsOwn = p.Modulation != BIPHASE && p.Modulation != SONAVIS && p.Header.Space != 0;
    if (spaceIsOwn && !compareBitLength(s, lengthAt(s, 1), p.Header.Space))
        return lengthFailure(FailureRule::HeaderSpace, 1, lengthAt(s, 1), p.Header.Space, s.Tolerance);
    return std::nullopt;
}

// A bi-phase decoder only tells a short half from any other: every half
// must be one of the profile's (short, long, and with RC6 the trailer bit's
// short-plus-long).
std::optional<AnalysisFailure> halfMismatch(const AnalysisState& s, const TProtocol& p) {
    // With a header, data starts after its pulse and space; even positions are pulses.
    const int start = p.Header.Pulse != 0 ? 2 : 0;
    for (int pos = start, n = storedLength(s); pos < n; ++pos) {
        const bool pulse = pos % 2 == 0;
        const int shortHalf = pulse ? p.Zero.Pulse : p.Zero.Space, longHalf = pulse ? p.One.Pulse : p.One.Space;
        std::vector<int> allowed{shortHalf, longHalf};
        // For example, a zero pulse of 10 and a one pulse of 21 also allow 31.
        if (p.Modulation == RC6) allowed.push_back(shortHalf + longHalf);
        const int len = lengthAt(s, pos);
        int nearest = 0;
        bool fits = false;
        for (int a : allowed) {
            if (a == 0) continue;
            fits = fits || compareBitLength(s, len, a);
            // The nearest allowed length becomes the failure's expected value: a length of 25
            // against 10, 21 and 31 reports 21.
            if (nearest == 0 || std::abs(a - len) < std::abs(nearest - len)) nearest = a;
        }
        if (!fits) return lengthFailure(FailureRule::UnmatchedLength, pos, len, nearest, s.Tolerance);
    }
    return std::nullopt;
}

}  // namespace

bool isStoredProfile(const TProtocol& stored) {
    // Both UNKNOWN and out-of-range values reject the profile.
    return stored.Modulation != UNKNOWN && stored.Modulation < kModulationCount;
}

int profileTolerance(const TProtocol& stored) { return stored.EPS != 0 ? stored.EPS : kReadingFallbackTolerance; }

ProfileReading readWithProfile(const TProtocol& stored, std::span<const std::uint8_t> ticks) {
    ProfileReading out;
    out.tolerance = profileTolerance(stored);
    // out.tolerance is filled in even for a rejected profile, which leaves accepted false.
    if (!isStoredProfile(stored)) return out;
    AnalysisState s;
    // Clamped because the session tolerance is a byte.
    s.Tolerance = static_cast<std::uint8_t>(std::min(out.tolerance, 255));
    s.RawMode = stored.Modulation == RAW;
    storeCapture(s, ticks);
    cutToFirstFrame(s);
    storedLengthTables(s, stored);
    // A header mismatch stops the reading before any decoding.
    if (auto f = headerMismatch(s, stored)) {
        out.failure = f;
        return out;
    }
    AnalysisRecorder recorder;
    s.Recorder = &recorder;
    s.Protocols.assign(1, stored);
    // The code is cleared so that only the decoder fills it.
    s.Protocols[0].Code = {};
    s.ProtocolIndex = 0;
    decodeCode(s);
    // Reset before the local recorder goes out of scope.
    s.Recorder = nullptr;
    const TProtocol& got = s.Protocols[0];
    out.bits = got.Bits;
    // A failure the decoder recorded takes precedence over the later checks.
    if (recorder.failure()) {
        out.failure = recorder.failure();
        return out;
    }
    if (biphaseFamily(stored.Modulation))
        if (auto f = halfMismatch(s, stored)) {
            out.failure = f;
            return out;
        }
    if (got.Bits != stored.Bits) {
        AnalysisFailure f;
        f.rule = FailureRule::Bits;
        f.countRule = true;
        f.measured = got.Bits;
        f.expected = stored.Bits;
        // Fewer bits than stored counts as a truncated frame.
        out.truncated = got.Bits < stored.Bits;
        out.failure = f;
        return out;
    }
    // A stored mode of 255 skips the mode comparison.
    if (stored.Modulation == RC6 && stored.Mode != 255 && got.Mode != stored.Mode) {
        AnalysisFailure f;
        f.rule = FailureRule::Field;
        f.countRule = true;
        f.measured = got.Mode;
        f.expected = stored.Mode;
        f.detail = "RC6-Mode";
        out.failure = f;
        return out;
    }
    out.accepted = true;
    out.code = got.Code;
    return out;
}

}  // namespace rivo::analysis
