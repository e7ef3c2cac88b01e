/*
 * Renders one annotated capture as a standalone SVG document and holds the colour, scale and
 * summary helpers that the signal window draws with too. signalSvg builds the body first: every
 * duration's shape, then every role band, then every bit label, then the failure frame, the time
 * axis and the legend. The legend's bottom edge sets the document height, so the XML header and
 * the <svg> element are written only after the body is complete. All coordinates come from the
 * picture constants at zoom 1 and are written with one decimal place, and all text passes through
 * escapeXml.
 */
#include "analysis/SignalPicture.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "util/Text.h"

namespace rivo::analysis {
namespace {

// Pulse and space palettes are indexed alike, so pulse group i and space group i get the same
// position in their palettes.
constexpr std::array<const char*, 8> kPulseColours = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                                      "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};
constexpr std::array<const char*, 8> kSpaceColours = {"#aec7e8", "#ff9896", "#98df8a", "#c5b0d5",
                                                      "#ffbb78", "#9edae5", "#c49c94", "#f7b6d2"};

using namespace picture;

// The character starting at text[i] if it is well-formed UTF-8 and one
// XML allows; its length in `len`. Returns false for anything else.
bool xmlCharAt(const std::string& text, std::size_t i, std::size_t& len) {
    // Precondition: i < text.size(). Continuation bytes are read only after the length check
    // below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    std::uint32_t cp = 0;
    // The lead byte sets the sequence length and its payload bits. Lead bytes 0xC0, 0xC1 and 0xF5
    // and above fall to the else branch, so two-byte overlong forms and lead bytes above U+10FFFF
    // never pass.
    if (b0 < 0x80) {
        len = 1;
        cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is rejected rather than read past the end.
    if (i + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits. Example: "\xC3\xA9" gives (0x03 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates, beyond U+10FFFF, and what XML 1.0 forbids.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    // Below U+0020, only tab, line feed and carriage return are allowed.
    if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
    return !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
}

// Text for an XML document: markup characters escaped, and every byte that
// is no allowed UTF-8 character (a file name from a file system in another
// encoding) shown as U+FFFD, so the document stays well-formed.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        // An invalid byte becomes U+FFFD and the scan moves on by one byte only, so the bytes
        // after it are checked again as possible lead bytes. A lone Latin-1 byte 0xE9 therefore
        // yields one U+FFFD.
        if (!xmlCharAt(text, i, len)) {
            out += "\xEF\xBF\xBD";
            i += 1;
            continue;
        }
        // The markup characters are all ASCII, so these cases are reached only when len is 1.
        // Every other character is copied with all of its bytes.
        switch (text[i]) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.append(text, i, len);
        }
        i += len;
    }
    return out;
}

// One decimal place, for example 12.345 becomes "12.3". All SVG coordinates and sizes go through
// this.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Example at zoom 1: a duration starting at 560 µs sits at 20 + 560 × 0.02 = 31.2 px.
double xOf(double micros) { return kLeft + micros * kPxPerMicro; }


// A pulse fills the whole mark row, y 40 to 80. A space is a 4 px bar at the bottom of that row, y
// 76 to 80. Widths never drop below 0.5 px, so a zero-length duration still shows. Durations
// outside the frame are drawn at opacity 0.35. The data-* attributes carry the position, the ticks
// and the rounded µs, and the <title> carries the hover text.
void durationShape(std::ostringstream& out, const AnnotatedAnalysis& a, const AnnotatedDuration& d) {
    const double x = xOf(d.startMicros), w = std::max(d.micros * kPxPerMicro, 0.5);
    const double y = d.mark ? kTop : kTop + kMarkHeight - kSpaceHeight;
    const double h = d.mark ? kMarkHeight : kSpaceHeight;
    out << "<rect class=\"" << (d.mark ? "mark" : "space") << "\" x=\"" << num(x) << "\" y=\"" << num(y)
        << "\" width=\"" << num(w) << "\" height=\"" << num(h) << "\" fill=\"" << durationColour(a, d)
        << "\" data-position=\"" << d.position << "\" data-ticks=\"" << d.ticks << "\" data-us=\""
        << std::lround(d.micros) << "\"" << (d.inFrame ? "" : " opacity=\"0.35\"") << "><title>"
        << escapeXml(durationText(a, d)) << "</title></rect>\n";
}

// Drawn only for in-frame durations that have a role: a band 8 px high at y 90, under the same x
// span as the shape.
void roleBand(std::ostringstream& out, const AnnotatedDuration& d) {
    if (!d.inFrame || d.role == DurationRole::Unused) return;
    out << "<rect class=\"role\" data-role=\"" << escapeXml(roleName(d.role)) << "\" x=\"" << num(xOf(d.startMicros))
        << "\" y=\"" << num(kRoleTop) << "\" width=\"" << num(std::max(d.micros * kPxPerMicro, 0.5))
        << "\" height=\"" << num(kRoleHeight) << "\" fill=\"" << roleColour(d.role) << "\"/>\n";
}

// Centred on the middle of the duration, at y 116.
void bitsText(std::ostringstream& out, const AnnotatedDuration& d) {
    if (d.bits.empty()) return;
    out << "<text class=\"bits\" x=\"" << num(xOf(d.startMicros + d.micros / 2)) << "\" y=\"" << num(kBitsTop)
        << "\" text-anchor=\"middle\" font-size=\"10\">" << escapeXml(d.bits) << "</text>\n";
}

// The frame reaches 3 px past the duration on each side and spans y 34 to 104, enclosing both the
// mark row and the role band. A failure position outside the durations draws nothing.
void failureMark(std::ostringstream& out, const AnnotatedAnalysis& a) {
    if (!a.failure) return;
    const int pos = a.failure->position;
    if (pos >= 0 && pos < static_cast<int>(a.durations.size())) {
        const auto& d = a.durations[static_cast<std::size_t>(pos)];
        out << "<rect class=\"failure\" x=\"" << num(xOf(d.startMicros) - 3) << "\" y=\"" << num(kTop - 6)
            << "\" width=\"" << num(d.micros * kPxPerMicro + 6) << "\" height=\"" << num(kRoleTop + kRoleHeight - kTop + 12)
            << "\" fill=\"none\" stroke=\"#d00000\" stroke-width=\"2\"/>\n";
    }
}

// At zoom 1, axisStep(0.02) gives 5000 µs, so ticks fall at 0, 5000, 10000 µs and so on, up to the
// capture's end.
void axis(std::ostringstream& out, double total) {
    const double step = axisStep(kPxPerMicro);
    out << "<line class=\"axis\" x1=\"" << num(kLeft) << "\" y1=\"" << num(kAxisTop) << "\" x2=\"" << num(xOf(total))
        << "\" y2=\"" << num(kAxisTop) << "\" stroke=\"#555\"/>\n";
    for (double t = 0; t <= total; t += step) {
        out << "<line x1=\"" << num(xOf(t)) << "\" y1=\"" << num(kAxisTop) << "\" x2=\"" << num(xOf(t)) << "\" y2=\""
            << num(kAxisTop + 5) << "\" stroke=\"#555\"/><text class=\"axis-label\" x=\"" << num(xOf(t))
            << "\" y=\"" << num(kAxisTop + 17) << "\" font-size=\"10\">" << std::lround(t) << " µs</text>\n";
    }
}

// What the colours mean: one swatch per length group, per role and for the
// failure mark, in rows beneath the axis.
double legend(std::ostringstream& out, const AnnotatedAnalysis& a) {
    // outline marks the failure entry: it is drawn as an unfilled square stroked like the failure
    // frame, instead of a filled swatch.
    struct Entry {
        std::string colour, label;
        bool outline = false;
    };
    std::vector<Entry> entries;
    for (const auto& c : a.clusters)
        entries.push_back({clusterColour(c), std::string(clusterKindName(c.kind)) + " " + std::to_string(c.index + 1) +
                                                 " (" + std::to_string(c.length) + " Ticks)"});
    // The four roles are always listed, so the legend has at least four entries and the loop
    // always sets y.
    for (DurationRole r : {DurationRole::Header, DurationRole::BitCell, DurationRole::Separator, DurationRole::Trailer})
        entries.push_back({roleColour(r), std::string("Rolle: ") + roleName(r)});
    if (a.failure) entries.push_back({"#d00000", "Fehlerstelle", true});
    constexpr double kEntryWidth = 190, kRowHeight = 16;
    const double top = kAxisTop + 32;
    out << "<g class=\"legend\">\n";
    double y = top;
    // Four entries per row, 190 px apart, in 16 px rows starting at y 172. Example: 10 entries
    // fill rows 0 to 2, the last at y 204, and the function returns 204 + 16 + 8 = 228.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double x = kLeft + static_cast<double>(i % 4) * kEntryWidth;
        y = top + static_cast<double>(i / 4) * kRowHeight;
        const Entry& e = entries[i];
        out << "<rect x=\"" << num(x) << "\" y=\"" << num(y) << "\" width=\"12\" height=\"10\" "
            << (e.outline ? "fill=\"none\" stroke=\"" + e.colour + "\" stroke-width=\"2\""
                          : "fill=\"" + e.colour + "\"")
            << "/><text x=\"" << num(x + 16) << "\" y=\"" << num(y + 9) << "\" font-size=\"10\">" << escapeXml(e.label)
            << "</text>\n";
    }
    out << "</g>\n";
    // The bottom of the legend plus an 8 px margin, which signalSvg uses as the document height
    // when it exceeds kHeight.
    return y + kRowHeight + 8;
}

}  // namespace

// The end of the last duration, taken as the length of the capture; 0 for an empty capture.
double totalMicros(const AnnotatedAnalysis& a) {
    if (a.durations.empty()) return 0;
    const auto& last = a.durations.back();
    return last.startMicros + last.micros;
}

// The first step whose ticks are at least 80 px apart. Example: at 0.02 px/µs, 2000 µs gives 40 px
// and 5000 µs gives 100 px, so the step is 5000 µs. At zoom 1/8 (0.0025 px/µs) it is 50000 µs.
double axisStep(double pxPerMicro) {
    for (double step : {100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0, 50000.0})
        if (step * pxPerMicro >= 80) return step;
    return 100000.0;
}

std::string clusterColour(const LengthCluster& c) {
    // The group index wraps at eight, so groups 9 and up repeat the colours of groups 1 and up.
    const auto i = static_cast<std::size_t>(c.index) % kPulseColours.size();
    switch (c.kind) {
        case ClusterKind::HeaderPulse: return "#404040";
        case ClusterKind::HeaderSpace: return "#a0a0a0";
        case ClusterKind::Pulse: return kPulseColours[i];
        case ClusterKind::Space: return kSpaceColours[i];
    }
    // Reached only for a kind value outside the four handled cases.
    return "#808080";
}

std::string durationColour(const AnnotatedAnalysis& a, const AnnotatedDuration& d) {
    // A cluster index outside the list, such as -1 for no group, gets one fixed colour for marks
    // and another for spaces.
    if (d.cluster < 0 || d.cluster >= static_cast<int>(a.clusters.size())) return d.mark ? "#808080" : "#d0d0d0";
    return clusterColour(a.clusters[static_cast<std::size_t>(d.cluster)]);
}

std::string roleColour(DurationRole role) {
    switch (role) {
        case DurationRole::Header: return "#6a3d9a";
        case DurationRole::BitCell: return "#33a02c";
        case DurationRole::Separator: return "#ff7f00";
        case DurationRole::Trailer: return "#b15928";
        case DurationRole::Unused: break;
    }
    return "#cccccc";
}

// When the capture is decoded, the line reads modulation, definition name (or a placeholder when
// there is none), bit count, code, and then the bits if any. The failure text, when wanted, comes
// after a dash in either case.
std::string frameSummary(const AnnotatedAnalysis& a, bool withFailure) {
    std::string out;
    if (a.decoded) {
        out = std::string(modulationName(a.frame.Modulation)) + ", " +
              (a.codingName.empty() ? std::string("ohne Definition") : a.codingName) + ", " +
              std::to_string(a.frame.Bits) + " Bits, Code " + util::codeText(a.frame.Code);
        if (!a.bits.empty()) out += ", Bits " + a.bits;
    } else {
        out = "nicht dekodierbar";
    }
    if (withFailure && a.failure) out += " – " + failureText(*a.failure);
    return out;
}

std::string signalSvg(const AnnotatedAnalysis& a, const std::string& title) {
    const double total = totalMicros(a);
    // Wide enough for the signal and for a row of the legend.
    const double width = std::max(xOf(total) + kLeft + 40, kLeft + 4 * 190.0);
    std::ostringstream body;
    body << "<title>" << escapeXml(title) << "</title>\n"
         << "<text class=\"frame\" x=\"" << num(kLeft) << "\" y=\"20\" font-size=\"12\">"
         << escapeXml(frameSummary(a)) << "</text>\n";
    for (const auto& d : a.durations) durationShape(body, a, d);
    for (const auto& d : a.durations) roleBand(body, d);
    for (const auto& d : a.durations) bitsText(body, d);
    failureMark(body, a);
    axis(body, total);
    // The body is finished before the header is written, because the height is known only after
    // the legend has been laid out.
    const double height = std::max(kHeight, legend(body, a));
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << num(width) << "\" height=\""
        << num(height) << "\" viewBox=\"0 0 " << num(width) << " " << num(height)
        << "\" font-family=\"sans-serif\">\n"
        << body.str() << "</svg>\n";
    return out.str();
}

}  // namespace rivo::analysis
