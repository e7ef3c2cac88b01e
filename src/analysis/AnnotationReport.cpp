/*
 * Turns an annotated analysis into two reports: a fixed-width text table with German headings, and
 * an ordered JSON object whose keys keep their insertion order. explanationText writes a heading
 * row, one row per measured length, then the decoded bits, any bits read past the last length, and
 * the failure. annotationJson writes the clusters, then the lengths, then the decode results and
 * the failure. Both reports read the analysis and never change it.
 */
#include "analysis/AnnotationReport.h"

#include <cmath>
#include <cstdio>

namespace rivo::analysis {
namespace {

// Text label of a length's cluster: its kind name, 1-based index and tick length, so index 0 of 24
// ticks reads "<kind> 1 (24)". A negative or out-of-range cluster reads "-".
std::string clusterLabel(const AnnotatedAnalysis& a, int cluster) {
    if (cluster < 0 || cluster >= static_cast<int>(a.clusters.size())) return "-";
    const LengthCluster& c = a.clusters[static_cast<std::size_t>(cluster)];
    return std::string(clusterKindName(c.kind)) + " " + std::to_string(c.index + 1) + " (" +
           std::to_string(c.length) + ")";
}

nlohmann::ordered_json failureJson(const AnalysisFailure& f) {
    nlohmann::ordered_json j;
    j["rule"] = ruleId(f.rule);
    j["rule_name"] = ruleName(f.rule);
    // A negative position is written as null, not as a number.
    j["position"] = f.position >= 0 ? nlohmann::ordered_json(f.position) : nlohmann::ordered_json(nullptr);
    j["position_inferred"] = f.inferred;
    // Count rules compare counts, all others compare ticks, so this unit says how to read
    // measured, expected, deviation and tolerance.
    j["unit"] = f.countRule ? "count" : "ticks";
    j["measured"] = f.measured;
    j["expected"] = f.expected;
    j["deviation"] = f.deviation();
    j["tolerance"] = f.tolerance;
    j["definition"] = f.definition;
    j["text"] = failureText(f);
    return j;
}

}  // namespace

std::string explanationText(const AnnotatedAnalysis& a, const std::string& indent) {
    std::string out;
    char line[160];
    // The heading uses the same column widths as the rows below, so the columns line up.
    std::snprintf(line, sizeof line, "%s%4s  %-5s %5s %7s  %-22s %-12s %s\n", indent.c_str(), "Pos", "Art", "Ticks",
                  "µs", "Gruppe", "Rolle", "Bits");
    out += line;
    for (const auto& d : a.durations) {
        std::snprintf(line, sizeof line, "%s%4d  %-5s %5d %7ld  %-22s %-12s %s\n", indent.c_str(), d.position,
                      d.mark ? "Puls" : "Pause", d.ticks, std::lround(d.micros), clusterLabel(a, d.cluster).c_str(),
                      d.inFrame ? roleName(d.role) : "nach Frame", d.bits.c_str());
        out += line;
    }
    // The bits line appears only when decoding succeeded; empty bits print "-".
    if (a.decoded) out += indent + "Bits: " + (a.bits.empty() ? "-" : a.bits) + "\n";
    if (!a.bitsBeyondEnd.empty()) out += indent + "Nach der letzten Länge gelesen: " + a.bitsBeyondEnd + "\n";
    if (a.failure) out += indent + "Fehler: " + failureText(*a.failure) + "\n";
    return out;
}

nlohmann::ordered_json annotationJson(const AnnotatedAnalysis& a) {
    nlohmann::ordered_json j;
    j["announced"] = a.announced;
    j["tolerance"] = a.tolerance;
    auto& clusters = j["clusters"] = nlohmann::ordered_json::array();
    for (const auto& c : a.clusters)
        clusters.push_back({{"kind", clusterKindId(c.kind)}, {"index", c.index}, {"ticks", c.length},
                            {"members", c.members}, {"min", c.minimum}, {"max", c.maximum}});
    auto& durations = j["durations"] = nlohmann::ordered_json::array();
    for (const auto& d : a.durations) {
        nlohmann::ordered_json e;
        e["position"] = d.position;
        e["kind"] = d.mark ? "mark" : "space";
        e["ticks"] = d.ticks;
        e["us"] = std::lround(d.micros);
        e["start_us"] = std::lround(d.startMicros);
        // A cluster is an index into the "clusters" array above, which has the same order as
        // a.clusters; an unassigned length gets null.
        e["cluster"] = d.cluster >= 0 ? nlohmann::ordered_json(d.cluster) : nlohmann::ordered_json(nullptr);
        e["cluster_decided"] = d.decided;
        e["role"] = d.inFrame ? roleId(d.role) : "after_frame";
        e["bits"] = d.bits;
        durations.push_back(std::move(e));
    }
    j["decoded"] = a.decoded;
    j["listed"] = a.listed;
    j["bits"] = a.bits;
    j["bits_beyond_end"] = a.bitsBeyondEnd;
    // No failure gives null.
    j["failure"] = a.failure ? failureJson(*a.failure) : nlohmann::ordered_json(nullptr);
    return j;
}

}  // namespace rivo::analysis
