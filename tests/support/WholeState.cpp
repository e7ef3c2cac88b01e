#include "WholeState.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "util/AtomicFile.h"

namespace rivo::test::sweep {

namespace fs = std::filesystem;

Json simWholeState(const SimProcess& sim) {
    Json j = Json::parse(sim.control("state"));
    // The runtime part is dropped so that before and after snapshots compare only stored state.
    j.erase("runtime");
    return j;
}

std::vector<std::string> simHistoryNames(const SimProcess& sim) {
    return Json::parse(sim.control("history")).get<std::vector<std::string>>();
}

void prepareSimState(SimProcess& sim, const std::function<void(Json&)>& prepare) {
    if (!prepare) return;
    sim.stop();
    Json j = Json::parse(*util::readWholeFile(sim.stateFile()));
    prepare(j);
    if (util::writeFileAtomically(sim.stateFile(), j.dump())) throw std::runtime_error("state file not written");
    sim.restart();
}

std::string RunNames::apply(std::string text) const {
    for (const auto& [what, with] : replacements) {
        // An empty pattern would match at every position and never advance, so it is skipped.
        if (what.empty()) continue;
        // The search resumes after the inserted text, so a replacement that contains its own
        // pattern is not replaced again: "/t/a/x" with "/t/a" replaced by "<run>" becomes
        // "<run>/x", and the next search starts at 5.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
            text.replace(at, what.size(), with);
    }
    return text;
}

void addFolder(FileSet& set, const std::string& label, const std::string& folder, const RunNames& names) {
    std::error_code ec;
    // A folder that cannot be opened or walked ends the walk without an error, keeping the entries
    // gathered so far.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = label + "/" + fs::relative(it->path(), folder).string();
        // Symlinks are recorded by their target, not followed; directories and other types add no
        // entry.
        if (it->is_symlink()) {
            set[rel] = "-> " + names.apply(fs::read_symlink(it->path()).string());
        } else if (it->is_regular_file()) {
            set[rel] = names.apply(util::readWholeFile(it->path().string()).value_or("<unreadable>"));
        }
    }
}

Json comparableState(const Json& state, const Json& before) {
    Json s = state;
    Json& c = s["clock"];
    const Json& b = before["clock"];
    const bool untouched = c["set_at"] == b["set_at"] && c["offset_seconds"] == b["offset_seconds"];
    // Both clock fields must hold numbers, or get throws.
    const long long offset = c["offset_seconds"].get<long long>();
    const long long setAt = c["set_at"].get<long long>();
    c.erase("set_at");
    c.erase("offset_seconds");
    // Set to the host's time, the device's clock differs from it by the
    // moments the task took; set to a given time, set_at + offset is that
    // time exactly.
    if (untouched)
        c["set"] = "as before";
    else
        c["set"] = std::llabs(offset) <= 120 ? Json("to the host's time") : Json(setAt + offset);
    return s;
}

std::string stateDifference(const Json& a, const Json& b) {
    if (!a.is_object() || !b.is_object()) return a.dump().substr(0, 300) + "\n  vs " + b.dump().substr(0, 300);
    std::string out;
    std::set<std::string> keys;
    for (auto it = a.begin(); it != a.end(); ++it) keys.insert(it.key());
    for (auto it = b.begin(); it != b.end(); ++it) keys.insert(it.key());
    for (const auto& k : keys) {
        // A key missing on one side shows as null, so it counts as equal to an explicit null on
        // the other.
        Json va = a.contains(k) ? a[k] : Json(), vb = b.contains(k) ? b[k] : Json();
        if (va != vb) out += "  " + k + ": " + va.dump().substr(0, 200) + "\n    vs " + vb.dump().substr(0, 200) + "\n";
    }
    return out;
}

std::string fileDifference(const FileSet& got, const FileSet& want) {
    std::string out;
    std::set<std::string> keys;
    for (const auto& [k, v] : got) keys.insert(k);
    for (const auto& [k, v] : want) keys.insert(k);
    for (const auto& k : keys) {
        auto g = got.find(k), w = want.find(k);
        std::string gv = g == got.end() ? "<none>" : g->second.substr(0, 120);
        std::string wv = w == want.end() ? "<none>" : w->second.substr(0, 120);
        if (g == got.end() || w == want.end() || g->second != w->second) out += "  " + k + ": " + gv + "\n    vs " + wv + "\n";
    }
    return out;
}

}  // namespace rivo::test::sweep
