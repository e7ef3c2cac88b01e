#include "analysis/SignalPicture.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "util/Text.h"

namespace rivo::analysis {
namespace {

constexpr std::array<const char*, 8> kPulseColours = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                                      "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};
constexpr std::array<const char*, 8> kSpaceColours = {"#aec7e8", "#ff9896", "#98df8a", "#c5b0d5",
                                                      "#ffbb78", "#9edae5", "#c49c94", "#f7b6d2"};

using namespace picture;

std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

double xOf(double micros) { return kLeft + micros * kPxPerMicro; }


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

void roleBand(std::ostringstream& out, const AnnotatedDuration& d) {
    if (!d.inFrame || d.role == DurationRole::Unused) return;
    out << "<rect class=\"role\" data-role=\"" << escapeXml(roleName(d.role)) << "\" x=\"" << num(xOf(d.startMicros))
        << "\" y=\"" << num(kRoleTop) << "\" width=\"" << num(std::max(d.micros * kPxPerMicro, 0.5))
        << "\" height=\"" << num(kRoleHeight) << "\" fill=\"" << roleColour(d.role) << "\"/>\n";
}

void bitsText(std::ostringstream& out, const AnnotatedDuration& d) {
    if (d.bits.empty()) return;
    out << "<text class=\"bits\" x=\"" << num(xOf(d.startMicros + d.micros / 2)) << "\" y=\"" << num(kBitsTop)
        << "\" text-anchor=\"middle\" font-size=\"10\">" << escapeXml(d.bits) << "</text>\n";
}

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

}  // namespace

double totalMicros(const AnnotatedAnalysis& a) {
    if (a.durations.empty()) return 0;
    const auto& last = a.durations.back();
    return last.startMicros + last.micros;
}

double axisStep(double pxPerMicro) {
    for (double step : {100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0, 50000.0})
        if (step * pxPerMicro >= 80) return step;
    return 100000.0;
}

std::string clusterColour(const LengthCluster& c) {
    const auto i = static_cast<std::size_t>(c.index) % kPulseColours.size();
    switch (c.kind) {
        case ClusterKind::HeaderPulse: return "#404040";
        case ClusterKind::HeaderSpace: return "#a0a0a0";
        case ClusterKind::Pulse: return kPulseColours[i];
        case ClusterKind::Space: return kSpaceColours[i];
    }
    return "#808080";
}

std::string durationColour(const AnnotatedAnalysis& a, const AnnotatedDuration& d) {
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
    const double width = xOf(total) + kLeft + 40;
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << num(width) << "\" height=\""
        << num(kHeight) << "\" font-family=\"sans-serif\">\n"
        << "<title>" << escapeXml(title) << "</title>\n"
        << "<text class=\"frame\" x=\"" << num(kLeft) << "\" y=\"20\" font-size=\"12\">" << escapeXml(frameSummary(a))
        << "</text>\n";
    for (const auto& d : a.durations) durationShape(out, a, d);
    for (const auto& d : a.durations) roleBand(out, d);
    for (const auto& d : a.durations) bitsText(out, d);
    failureMark(out, a);
    axis(out, total);
    out << "</svg>\n";
    return out.str();
}

}  // namespace rivo::analysis
