#include "analysis/Capture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "analysis/CaptureRepair.h"

namespace rivo::analysis {

std::uint8_t lengthAt(const CaptureTables& cap, int pos) {
    return pos >= 0 && pos < kStoredLengths ? cap.IR_Buffer[static_cast<std::size_t>(pos)] : 0;
}

int storedLength(const CaptureTables& cap) {
    return std::clamp(cap.IR_BufferLength, 0, kStoredLengths);
}

void removeStoredLengths(CaptureTables& cap, int from, int count) {
    const int n = storedLength(cap);
    if (from < 0 || count <= 0 || from + count > n) return;
    std::copy(cap.IR_Buffer.begin() + from + count, cap.IR_Buffer.begin() + n, cap.IR_Buffer.begin() + from);
    std::fill(cap.IR_Buffer.begin() + n - count, cap.IR_Buffer.end(), 0);
    cap.IR_BufferLength = n - count;
}

int medianLength(const CaptureTables& cap, int first, int end) {
    std::array<std::uint8_t, kStoredLengths / 2> values{};
    std::size_t count = 0;
    for (int i = std::max(first, 0); i < std::min(end, storedLength(cap)); i += 2) values[count++] = lengthAt(cap, i);
    if (count == 0) return 0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(values.begin(), middle, values.begin() + static_cast<std::ptrdiff_t>(count));
    return *middle;
}

bool compareBitLength(int a, int b, int tolerance) {
    return b - tolerance <= a && a <= b + tolerance;
}

bool compareBitLength(const AnalysisState& s, int a, int b) {
    return compareBitLength(a, b, s.Tolerance);
}

void clearDecoder(CaptureTables& cap) {
    for (ADecode* t : {&cap.HeaderPulseLengths, &cap.HeaderSpaceLengths, &cap.PulseLengths,
                       &cap.SpaceLengths})
        *t = ADecode{TDecode{}};
}

int DecodeFindPosition(const AnalysisState& s, const ADecode& table, std::uint8_t length) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Laenge == 0 || compareBitLength(s, length, table[i].Laenge))
            return static_cast<int>(i) + 1;
    return 0;
}

std::uint8_t makeAverage(const TByteArray& values) {
    if (values.empty()) return 0;
    long sum = 0;
    for (std::uint8_t v : values) sum += v;
    const long n = static_cast<long>(values.size());
    // Trunc(sum / n + 0.5) without floating point.
    return static_cast<std::uint8_t>((2 * sum + n) / (2 * n));
}

void DecodeInsertToBuffer(ADecode& table, std::uint8_t length, int index) {
    if (index < 0 || index >= static_cast<int>(table.size())) return;
    TDecode& entry = table[static_cast<std::size_t>(index)];
    // A capture holds up to 128 lengths: grow once, not member by member.
    if (entry.Buffer.capacity() < kStoredLengths / 2) entry.Buffer.reserve(kStoredLengths / 2);
    entry.Buffer.push_back(length);
    entry.Laenge = makeAverage(entry.Buffer);
}

void DecodeBits(const AnalysisState& s, ADecode& table, std::uint8_t length) {
    const int p = DecodeFindPosition(s, table, length);
    if (p > 0)
        DecodeInsertToBuffer(table, length, p - 1);
    else
        table.push_back(TDecode{length, {length}});
}

void InsertLengthToTable(const AnalysisState& s, ADecode& table, std::uint8_t length) {
    if (length == 0 || DecodeFindPosition(s, table, length) != 0) return;
    table.push_back(TDecode{length, {}});
}

void sortArray(TByteArray& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t j = i + 1; j < values.size(); ++j)
            if (values[j] < values[i]) std::swap(values[i], values[j]);
}

std::uint8_t getSortedBitLength(const ADecode& table, int n) {
    if (n < 0 || n >= static_cast<int>(table.size())) return 0;
    // The n-th smallest without sorting a copy: the length that has at most
    // n entries below it and more than n at or below it.
    for (const TDecode& e : table) {
        int below = 0, atOrBelow = 0;
        for (const TDecode& o : table) {
            below += o.Laenge < e.Laenge;
            atOrBelow += o.Laenge <= e.Laenge;
        }
        if (below <= n && n < atOrBelow) return e.Laenge;
    }
    return 0;
}

std::uint8_t getBitByLength(const AnalysisState& s, const ADecode& table, std::uint8_t length) {
    // The smallest matching length; its sorted index is the number of
    // entries below it (equal lengths share the first index).
    int best = -1;
    for (const TDecode& e : table)
        if (compareBitLength(s, length, e.Laenge) && (best < 0 || e.Laenge < best)) best = e.Laenge;
    if (best < 0) return 255;
    int below = 0;
    for (const TDecode& e : table) below += e.Laenge < best;
    return static_cast<std::uint8_t>(std::min(below, 254));
}

std::uint8_t calcEPS(const ADecode& table) {
    int eps = 0;
    for (const TDecode& e : table) {
        if (e.Buffer.empty()) continue;
        const auto [lo, hi] = std::minmax_element(e.Buffer.begin(), e.Buffer.end());
        eps = std::max(eps, *hi - *lo);
    }
    return static_cast<std::uint8_t>(eps);
}

namespace {

int clustersWithMembers(const ADecode& table) {
    return static_cast<int>(std::count_if(table.begin(), table.end(), [](const TDecode& e) { return !e.Buffer.empty(); }));
}

// The length matches a cluster, or lies among its members (give or take
// twice the tolerance): a jittered first length of a frame without header
// can miss a cluster's mean by more than the tolerance.
bool occursInTable(const AnalysisState& s, const ADecode& table, std::uint8_t length) {
    if (getBitByLength(s, table, length) != 255) return true;
    for (const TDecode& e : table) {
        if (e.Buffer.empty()) continue;
        const auto [lo, hi] = std::minmax_element(e.Buffer.begin(), e.Buffer.end());
        if (length + 2 * s.Tolerance >= *lo && length <= *hi + 2 * s.Tolerance) return true;
    }
    return false;
}

// Each table joined with the other in view. The spaces go first, against
// the pulses as they would be once their jitter is joined (one pulse length
// means the spaces carry the data); then the pulses against the spaces.
void joinTables(AnalysisState& s) {
    if (clustersWithMembers(s.PulseLengths) > 1) {
        ADecode pulses = s.PulseLengths;
        joinSplitClusters(s, pulses);
        joinSplitClusters(s, s.SpaceLengths, &pulses);
    } else {
        joinSplitClusters(s, s.SpaceLengths, &s.PulseLengths);
    }
    joinSplitClusters(s, s.PulseLengths, &s.SpaceLengths);
}

}  // namespace

int periodJitter(const AnalysisState& s, int period) { return std::max(2 * s.Tolerance, period / 8); }

int constantBitPeriod(const AnalysisState& s, int first) {
    constexpr int kMinSymbols = 4;
    const int n = storedLength(s);
    int period = 0, symbols = 0;
    for (int i = first; i + 1 < n; i += 2) {
        const int sum = lengthAt(s, i) + lengthAt(s, i + 1);
        if (period == 0) period = sum;
        if (std::abs(sum - period) > periodJitter(s, period)) return 0;
        ++symbols;
    }
    return symbols >= kMinSymbols ? period : 0;
}

void decodeIR_Buffer(AnalysisState& s) {
    clearDecoder(s);
    const std::uint8_t headerPulse = lengthAt(s, 0);
    const std::uint8_t headerSpace = lengthAt(s, 1);
    DecodeBits(s, s.HeaderPulseLengths, headerPulse);
    DecodeBits(s, s.HeaderSpaceLengths, headerSpace);
    const int n = storedLength(s);
    for (int i = 2; i < n; ++i)
        DecodeBits(s, i % 2 == 0 ? s.PulseLengths : s.SpaceLengths, lengthAt(s, i));
    joinTables(s);
    // A first pair whose lengths both occur as data lengths is data, not a
    // header; so is one whose space is the long half of a bi-phase frame
    // whose later spaces all happen to be short.
    const auto twice = [&](int length, int half) {
        return half > 0 && std::abs(length - 2 * half) <= std::max<int>(s.Tolerance, half / 4);
    };
    const int shortSpace = getSortedBitLength(s.SpaceLengths, 0);
    const bool longHalf = s.SpaceLengths.size() == 1 && twice(headerSpace, shortSpace);
    // The same for the pulse: the long half of a bi-phase frame (its spaces
    // short and long halves) whose later pulses all happen to be short.
    const bool longPulseHalf = s.PulseLengths.size() == 1 && s.SpaceLengths.size() == 2 &&
                               twice(headerPulse, getSortedBitLength(s.PulseLengths, 0)) &&
                               twice(getSortedBitLength(s.SpaceLengths, 1), shortSpace);
    // So is one that lasts the constant bit period of the data, with a pulse
    // the data uses: a pulse-width code whose first bit is a one while the
    // only other one is the last bit, whose space the capture does not hold.
    const int period = constantBitPeriod(s, 2);
    const bool oneBit = period > 0 && std::abs(headerPulse + headerSpace - period) <= periodJitter(s, period);
    if ((longPulseHalf || occursInTable(s, s.PulseLengths, headerPulse)) &&
        (longHalf || oneBit || occursInTable(s, s.SpaceLengths, headerSpace))) {
        DecodeBits(s, s.PulseLengths, headerPulse);
        DecodeBits(s, s.SpaceLengths, headerSpace);
        s.HeaderPulseLengths.clear();
        s.HeaderSpaceLengths.clear();
        joinTables(s);
    }
    dropClosingMark(s);
}

void joinSplitClusters(const AnalysisState&, ADecode& table, const ADecode* other) {
    // The jitter of a receiver, not the session's tolerance: a tolerance
    // raised for a noisy remote must not let the symbol lengths run together.
    constexpr int kJoinTolerance = 2;
    const bool otherVaries = other == nullptr || clustersWithMembers(*other) > 1;
    // Ascending by length; placeholders and member-less entries stay as they are.
    bool joined = true;
    while (joined) {
        joined = false;
        for (std::size_t a = 0; a < table.size() && !joined; ++a) {
            const TDecode& lo = table[a];
            if (lo.Buffer.empty()) continue;
            const int loMax = *std::max_element(lo.Buffer.begin(), lo.Buffer.end());
            // The cluster right above `lo`.
            std::size_t next = table.size();
            for (std::size_t b = 0; b < table.size(); ++b) {
                if (b == a || table[b].Buffer.empty() || table[b].Laenge < lo.Laenge) continue;
                if (table[b].Laenge == lo.Laenge && b < a) continue;
                if (next == table.size() || table[b].Laenge < table[next].Laenge) next = b;
            }
            if (next == table.size()) continue;
            const TDecode& hi = table[next];
            const int hiMin = *std::min_element(hi.Buffer.begin(), hi.Buffer.end());
            // Members of one symbol length scatter by twice the jitter.
            if (hiMin - loMax > 2 * kJoinTolerance) continue;
            const int apart = hi.Laenge - lo.Laenge;
            if (10 * apart > 3 * hi.Laenge && apart > 2 * kJoinTolerance) continue;
            // When the other table has one length only, this table's last two
            // lengths are the frame's symbols, however close.
            if (!otherVaries && clustersWithMembers(table) == 2) continue;
            TDecode merged;
            merged.Buffer = lo.Buffer;
            merged.Buffer.insert(merged.Buffer.end(), hi.Buffer.begin(), hi.Buffer.end());
            merged.Laenge = makeAverage(merged.Buffer);
            // The merged cluster keeps the earlier position in creation order.
            const std::size_t keep = std::min(a, next), drop = std::max(a, next);
            table[keep] = std::move(merged);
            table.erase(table.begin() + static_cast<std::ptrdiff_t>(drop));
            joined = true;
        }
    }
}

namespace {

// Spaces within the tolerance of the header space, or of 10 % of it, are
// separators of the same frame.
bool nearHeaderSpace(int space, int headerSpace, int tolerance) {
    return headerSpace > 0 && std::abs(space - headerSpace) <= std::max(tolerance, headerSpace / 10);
}

// The mark after a pause at `pos` is not the capture's first mark again:
// the pause lies inside one message of several blocks (an air
// conditioner's), not between a frame and its repetition. The capture's
// first mark may be measured short by a quarter. (The space after it is not
// compared: a short header space jitters by more than a quarter.)
bool continuesFrame(const CaptureTables& cap, int pos, int tolerance) {
    if (pos + 1 >= storedLength(cap)) return false;
    const int first = lengthAt(cap, 0);
    return std::abs(lengthAt(cap, pos) - first) > std::max(tolerance, first / 4);
}

// The pair at a pulse `pulse` and a space `space` repeats the capture's
// header. The capture's first mark is often measured short while the
// receiver's gain settles: a repeated header may be longer by a quarter. A
// bi-phase frame sent again at once joins the halves beside the header: the
// repeated header pulse carries the last pulse half of the frame before it,
// and the first header space (or the repeated one) the first space half of
// the frame after it.
bool repeatsHeader(int pulse, int space, int headerPulse, int headerSpace, int shortPulse, int shortSpace,
                   int tolerance) {
    const auto near = [&](int length, int expected) { return std::abs(length - expected) <= std::max(tolerance, expected / 8); };
    const bool pulseFits = pulse - headerPulse <= std::max(tolerance, headerPulse / 4) &&
                           headerPulse - pulse <= std::max(tolerance, headerPulse / 8);
    const bool spaceFits = std::abs(space - headerSpace) <= std::max(tolerance, headerSpace / 4);
    if (shortPulse == 255 || shortSpace == 255) return pulseFits && spaceFits;
    return (pulseFits || near(pulse, headerPulse + shortPulse)) &&
           (spaceFits || near(space, headerSpace - shortSpace) || near(space, headerSpace + shortSpace));
}

// The pulse at `pos` is a repeated frame's header mark that the receiver
// clamped to its ceiling of 255 ticks (10.8 ms): far longer than every mark
// before it, so no data symbol, and followed by the space that followed the
// capture's first mark. The first mark itself is not compared: the receiver
// measures the first mark of a capture short while its gain settles, a long
// one sometimes down to a tick or two, and a clamped mark says nothing of
// its true length anyway. The header space must be one: 2.1 ms at least and
// half again as long as every space before it.
bool clampedRepeatHeader(const CaptureTables& cap, int pos, int maxPulse, int maxSpace, int tolerance) {
    constexpr int kClamped = 255;
    constexpr int kMinHeaderSpace = 50;
    if (pos + 1 >= storedLength(cap) || lengthAt(cap, pos) != kClamped) return false;
    const int headerSpace = lengthAt(cap, 1);
    return maxPulse > 0 && kClamped >= 3 * maxPulse && headerSpace >= kMinHeaderSpace &&
           2 * headerSpace >= 3 * maxSpace &&
           std::abs(lengthAt(cap, pos + 1) - headerSpace) <= std::max(tolerance, headerSpace / 4);
}

}  // namespace

int firstFrameLength(const CaptureTables& cap, int tolerance) {
    // A frame shorter than this is no frame of its own: a header and two symbols.
    constexpr int kMinFrame = 6;
    // A pause that ends a frame: at least 6.3 ms (longer than the separators
    // of known protocols, 5 ms) and two and a half times every space before it.
    constexpr int kMinPause = 150;
    // A header pulse that can start a repetition: 2.1 ms, longer than the
    // long half of a bi-phase bit however much a receiver stretches it.
    constexpr int kMinHeaderPulse = 50;
    const int n = storedLength(cap);
    const int headerPulse = lengthAt(cap, 0), headerSpace = lengthAt(cap, 1);
    int maxPulse = 0, maxSpace = 0, maxSymbol = 0, minPulse = 255, minSpace = 255;
    for (int i = 2; i + 1 < n; i += 2) {
        maxPulse = std::max<int>(maxPulse, lengthAt(cap, i));
        minPulse = std::min<int>(minPulse, lengthAt(cap, i));
        const int space = lengthAt(cap, i + 1), next = lengthAt(cap, i + 2);
        if (i + 1 >= kMinFrame && i + 2 < n) {
            // The next pulse repeats the header: the frame ends after this space
            // when it is an ordinary space, before it when it is the pause.
            // The capture's first mark is often measured short while the
            // receiver's gain settles: a repeated header may be longer by a
            // quarter.
            // A header lasts longer than a symbol by a quarter at least; a
            // first pair no longer than the symbols after it is a symbol
            // itself (a pulse-width code of constant bit period whose long
            // pulse opens the frame), and its recurrence no repetition.
            const bool header = headerPulse >= kMinHeaderPulse && 2 * headerPulse >= 3 * maxPulse &&
                                4 * (headerPulse + headerSpace) > 5 * maxSymbol &&
                                repeatsHeader(next, lengthAt(cap, i + 3), headerPulse, headerSpace, minPulse, minSpace, tolerance);
            const bool ordinarySpace = maxSpace > 0 && space <= maxSpace + tolerance;
            if (header || clampedRepeatHeader(cap, i + 2, maxPulse, std::max(maxSpace, space), tolerance))
                return ordinarySpace ? i + 2 : i + 1;
            if (space >= kMinPause && 2 * space > 5 * maxSpace && !nearHeaderSpace(space, headerSpace, tolerance) &&
                !continuesFrame(cap, i + 2, tolerance))
                return i + 1;
        }
        maxSpace = std::max(maxSpace, space);
        minSpace = std::min(minSpace, space);
        maxSymbol = std::max(maxSymbol, lengthAt(cap, i) + space);
    }
    return n;
}

bool dropLeadingGlitch(CaptureTables& cap) {
    // A frame has a header or a mark and two symbols after the glitch.
    constexpr int kMinLengths = 8;
    const int n = storedLength(cap);
    if (n < kMinLengths || cap.IR_BufferLength > kStoredLengths) return false;
    int minPulse = 255, maxSpace = 0;
    for (int i = 2; i < n; ++i) {
        if (i % 2 == 0) minPulse = std::min<int>(minPulse, lengthAt(cap, i));
        else maxSpace = std::max<int>(maxSpace, lengthAt(cap, i));
    }
    // Shorter than 60 % of every mark, and half again as long as every space.
    if (10 * lengthAt(cap, 0) >= 6 * minPulse || 2 * lengthAt(cap, 1) <= 3 * maxSpace) return false;
    removeStoredLengths(cap, 0, 2);
    return true;
}

bool cutToFirstFrame(AnalysisState& s) {
    const int n = storedLength(s);
    const int frame = firstFrameLength(s, s.Tolerance);
    if (frame >= n) return false;
    std::fill(s.IR_Buffer.begin() + frame, s.IR_Buffer.end(), 0);
    s.IR_BufferLength = frame;
    return true;
}

bool capturesDistinguishable(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::size_t from) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = from; i < n; ++i) {
        const int d = std::abs(a[i] - b[i]);
        if (d > 4 && 10 * d > 3 * std::max(a[i], b[i])) return true;
    }
    return false;
}

void popIR_Buffer(CaptureTables& cap, int index) {
    if (index < 0 || index > kStoredLengths - 2) return;
    std::move(cap.IR_Buffer.begin() + index + 1, cap.IR_Buffer.end(), cap.IR_Buffer.begin() + index);
}

int countFrameLength(const CaptureTables& cap) {
    int sum = 0;
    for (int i = 0, n = storedLength(cap); i < n; ++i) sum += lengthAt(cap, i);
    return sum;
}

namespace {
template <std::size_t N>
void shiftLeft(std::array<std::uint8_t, N>& bytes, int bit) {
    int carry = bit != 0 ? 1 : 0;
    for (std::uint8_t& b : bytes) {
        const int out = b >> 7;
        b = static_cast<std::uint8_t>((b << 1) | carry);
        carry = out;
    }
}
}  // namespace

void shiftBuffer(T6ByteArray& code, int bit) { shiftLeft(code, bit); }

void shiftRawBuffer(T32ByteArray& image, int bit) { shiftLeft(image, bit); }

bool compareRawArray(const T32ByteArray& a, const T32ByteArray& b) { return a == b; }

bool compareByteInRawBuffer(const AnalysisState& s, int position) {
    if (position < 0 || position >= 32) return false;
    const auto p = static_cast<std::size_t>(position);
    for (std::size_t i = 0; i < 4; ++i)
        if (s.RawFrames[i][p] != s.RawFrames[i + 1][p]) return false;
    return true;
}

std::uint8_t countRawByteCount(const AnalysisState& s) {
    int highest = 0;
    for (std::size_t f = 0; f < 5; ++f)
        for (int b = 0; b < 32; ++b)
            if (s.RawFrames[f][static_cast<std::size_t>(b)] != 0) highest = std::max(highest, b);
    return static_cast<std::uint8_t>(highest + 1);
}

int biphaseHalves(const AnalysisState& s, const CaptureTables& cap, int start) {
    const int p0 = getSortedBitLength(cap.PulseLengths, 0), p1 = getSortedBitLength(cap.PulseLengths, 1);
    const int s0 = getSortedBitLength(cap.SpaceLengths, 0), s1 = getSortedBitLength(cap.SpaceLengths, 1);
    int halves = 0;
    for (int i = start, n = storedLength(cap); i < n; ++i) {
        const int len = lengthAt(cap, i);
        const int shortLen = i % 2 == 0 ? p0 : s0, longLen = i % 2 == 0 ? p1 : s1;
        halves += compareBitLength(s, len, shortLen) ? 1 : compareBitLength(s, len, longLen) ? 2 : 3;
    }
    return halves;
}

int getBiphaseBitcount(const AnalysisState& s, const CaptureTables& cap, int type) {
    if (type == kBiphaseRC5) return (biphaseHalves(s, cap, 0) + 2) / 2;
    if (type == kBiphaseSonavis) return (biphaseHalves(s, cap, 0) + 1) / 2;
    return (biphaseHalves(s, cap, 2) + 1) / 2;
}

}  // namespace rivo::analysis
