// rivomatic-cli accuracy [FOLDER...]: would teach-in learn these remotes?
// Every file of recorded key presses in a folder (one JSON object per line
// with "key" and "ticks", one file per remote) runs through the teach-in
// engine's protocol detection; per remote: stored or not, which protocol,
// and whether keys a receiver tells apart give codes of their own. Per
// folder (and, on request, per group of remotes) the figures: frames
// decoded, remotes stored, remotes in which no two keys a receiver tells
// apart get one code (and, stricter, in which every such key is also read),
// and keys given another key's code.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "analysis/CaptureFile.h"
#include "analysis/DetectionStream.h"
#include "cli/Commands.h"
#include "cli/DefinitionsLoader.h"
#include "cli/DeviceSession.h"
#include "remote/TeachScore.h"
#include "util/Text.h"

namespace rivo::cli {
namespace {

namespace fs = std::filesystem;

// Filled by the accuracy subcommand's options; an empty folders list is replaced by the default
// folder before runAccuracy.
struct AccuracyOptions {
    std::vector<std::string> folders;
    std::string definitions;
    bool summaryOnly = false;
    // 0: no groups; 1: by the first folder level (device kind), 2: by the
    // second (maker).
    int groupLevel = 0;
};

// A remote is judged for storing when it has this many keys with captures
// of their own: fewer keys cannot show the code's structure.
constexpr int kKeysForStoring = 4;

// The separator goes only between entries: {"A", "B"} with ", " gives "A, B".
std::string joined(const std::vector<std::string>& keys, const char* sep) {
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : sep) + k;
    return out;
}

// The four figures over a set of remotes.
struct Tally {
    int remotes = 0;
    int frames = 0, framesDecoded = 0;
    int storable = 0, stored = 0, storedRaw = 0;
    int withPairs = 0, apart = 0, allRead = 0;
    int falseKeys = 0, falseRemotes = 0, falseKeysRaw = 0;

    // storable, stored and storedRaw count only remotes with at least kKeysForStoring different
    // keys, so a stored remote with 3 keys adds nothing to stored. withPairs, apart and allRead
    // count only remotes with a distinguishable pair, and falseKeysRaw adds a remote's false keys
    // only when it was stored in RAW mode.
    void add(const remote::RemoteScore& r) {
        ++remotes;
        frames += r.frames;
        framesDecoded += r.framesDecoded;
        if (r.differentKeys >= kKeysForStoring) {
            ++storable;
            stored += r.stored;
            storedRaw += r.raw;
        }
        if (r.distinguishablePairs > 0) {
            ++withPairs;
            apart += r.distinguishableApart();
            allRead += r.distinguishableAllRead();
        }
        falseKeys += static_cast<int>(r.falseDecodes.size());
        falseRemotes += !r.falseDecodes.empty();
        if (r.raw) falseKeysRaw += static_cast<int>(r.falseDecodes.size());
    }

    // ordered_json keeps the keys in the order written here in the output.
    nlohmann::ordered_json json() const {
        nlohmann::ordered_json j;
        j["remotes"] = remotes;
        j["frames"] = frames;
        j["frames_decoded"] = framesDecoded;
        j["remotes_with_4_keys"] = storable;
        j["stored"] = stored;
        j["stored_raw"] = storedRaw;
        j["remotes_with_distinguishable_keys"] = withPairs;
        j["keys_apart"] = apart;
        j["keys_apart_all_read"] = allRead;
        j["false_decode_keys"] = falseKeys;
        j["false_decode_remotes"] = falseRemotes;
        j["false_decode_keys_raw"] = falseKeysRaw;
        return j;
    }
};

// Zero when the whole is zero, instead of dividing by it; 3 of 4 gives 75.0.
double percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

void printTally(const Tally& t) {
    // Counts are padded to five places so the columns line up across tallies.
    std::printf("  dekodierte Frames:                     %5d von %5d (%.1f %%)\n", t.framesDecoded, t.frames,
                percent(t.framesDecoded, t.frames));
    std::printf("  gespeichert (mind. %d Tasten):          %5d von %5d (%.1f %%), davon im RAW-Modus: %d\n",
                kKeysForStoring, t.stored, t.storable, percent(t.stored, t.storable), t.storedRaw);
    std::printf("  unterscheidbare Tasten getrennt:       %5d von %5d (%.1f %%)\n", t.apart, t.withPairs,
                percent(t.apart, t.withPairs));
    std::printf("    davon jede dieser Tasten lesbar:     %5d von %5d (%.1f %%)\n", t.allRead, t.withPairs,
                percent(t.allRead, t.withPairs));
    std::printf("  falsch dekodiert (Code einer anderen Taste): %d Tasten in %d Fernbedienungen, davon im RAW-Modus: %d Tasten\n",
                t.falseKeys, t.falseRemotes, t.falseKeysRaw);
}

void printRemote(const std::string& name, const remote::RemoteScore& r) {
    // The name is left-aligned in 70 columns so the results line up.
    std::printf("%-70s ", name.c_str());
    if (!r.stored) {
        std::printf("nicht gespeichert (%d Tastendrücke, %d nicht dekodierbar)\n", r.presses, r.undecoded);
        return;
    }
    // For RAW mode the cause is shown: the frame-too-long advice, or else keys that share a code.
    if (r.raw)
        std::printf("RAW-Modus nach %d Tastendrücken (%s), %d Tasten%s\n", r.presses,
                    r.rawAdvice == analysis::kFrameTooLongAdvice ? "Signal länger als die Aufzeichnung"
                                                                 : "gleicher Code für verschiedene Tasten",
                    r.keys, r.keysApart() ? ", alle unterscheidbar" : "");
    else
        std::printf("%s (%s, %d Bits), %d Tasten%s\n",
                    r.protocolName.empty() ? "ohne Definition" : r.protocolName.c_str(),
                    analysis::modulationName(r.protocol.Modulation), r.protocol.Bits, r.keys,
                    r.keysApart() ? ", alle unterscheidbar" : "");
    if (!r.unreadKeys.empty()) std::printf("    nicht lesbar: %s\n", joined(r.unreadKeys, ", ").c_str());
    for (const auto& group : r.sameCode) std::printf("    gleicher Code: %s\n", joined(group, " = ").c_str());
    if (!r.falseDecodes.empty())
        std::printf("    falsch dekodiert: %s\n", joined(r.falseDecodes, ", ").c_str());
}

// Protocol, modulation and bits are null for a remote that was not stored, and the two keys_apart
// fields are null when it has no distinguishable pair, the same remotes Tally leaves out of those
// figures.
nlohmann::ordered_json remoteJson(const std::string& folder, const std::string& name, const remote::RemoteScore& r) {
    nlohmann::ordered_json j;
    j["folder"] = folder;
    j["remote"] = name;
    j["presses"] = r.presses;
    j["undecoded"] = r.undecoded;
    j["frames"] = r.frames;
    j["frames_decoded"] = r.framesDecoded;
    j["stored"] = r.stored;
    j["raw"] = r.raw;
    j["protocol"] = r.stored ? nlohmann::ordered_json(r.protocolName) : nullptr;
    j["modulation"] = r.stored ? nlohmann::ordered_json(r.protocol.Modulation) : nullptr;
    j["bits"] = r.stored ? nlohmann::ordered_json(r.protocol.Bits) : nullptr;
    j["keys"] = r.keys;
    j["different_keys"] = r.differentKeys;
    j["all_keys_apart"] = r.keysApart();
    j["distinguishable_pairs"] = r.distinguishablePairs;
    j["pairs_apart"] = r.pairsApart;
    j["pairs_mixed"] = r.pairsMixed;
    j["pairs_unread"] = r.pairsUnread;
    j["keys_apart"] = r.distinguishablePairs > 0 ? nlohmann::ordered_json(r.distinguishableApart()) : nullptr;
    j["keys_apart_all_read"] =
        r.distinguishablePairs > 0 ? nlohmann::ordered_json(r.distinguishableAllRead()) : nullptr;
    j["unread_keys"] = r.unreadKeys;
    j["same_code"] = r.sameCode;
    j["false_decodes"] = r.falseDecodes;
    return j;
}

// The group a remote belongs to: a level of its path inside the folder.
std::string groupOf(const fs::path& relative, int level) {
    // Walks the directories of the relative path, not the file name. With level 2,
    // tv/maker/remote.jsonl yields maker; a file directly in the folder, or with too few levels,
    // yields (ohne).
    int i = 0;
    for (const auto& part : relative.parent_path()) {
        if (++i == level) return part.generic_string();
    }
    return "(ohne)";
}

std::vector<fs::path> remoteFiles(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // An error from the iterator ends the walk quietly with the files found so far. The list is
    // sorted so the output order does not depend on directory order.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".jsonl") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// One remote's presses; malformed lines are reported and counted.
std::vector<remote::RecordedPress> readPresses(const fs::path& file, int& malformed) {
    std::vector<remote::RecordedPress> presses;
    for (const auto& line : analysis::readCaptureFile(file.string()).lines) {
        // A bad line is reported as file:line: error on stderr and counted, and the remaining
        // lines are still used.
        if (!line.error.empty()) {
            std::cerr << file.string() << ":" << line.lineNumber << ": " << line.error << "\n";
            ++malformed;
            continue;
        }
        // A press without a key name gets Zeile N as its key, so each such line counts as a key of
        // its own.
        presses.push_back({line.key.empty() ? "Zeile " + std::to_string(line.lineNumber) : line.key, line.ticks});
    }
    return presses;
}

int runAccuracy(const AccuracyOptions& o, bool json) {
    analysis::AnalysisState s;
    // A failed definitions load ends the command with the loader's code before any folder is read.
    if (int code = loadDefinitions(s, o.definitions); code != exitcode::Ok) return code;
    std::error_code ec;
    // Every folder is checked before any is scored, so a wrong name gives a usage error and no
    // partial report.
    for (const auto& folder : o.folders) {
        if (!fs::is_directory(folder, ec)) {
            std::cerr << "Kein Ordner: " << folder << "\n";
            return exitcode::Usage;
        }
    }
    // Counted over all folders; any malformed line makes the exit code 1 even though the report is
    // complete.
    int malformed = 0;
    for (const auto& folder : o.folders) {
        Tally total;
        std::map<std::string, Tally> groups;
        for (const auto& file : remoteFiles(folder)) {
            const auto presses = readPresses(file, malformed);
            const fs::path relative = fs::relative(file, folder, ec);
            const std::string name = relative.generic_string();
            const remote::RemoteScore r = remote::scoreRemote(s, presses);
            total.add(r);
            // Totals and groups are tallied even with --summary; only the per-remote lines are
            // skipped.
            if (o.groupLevel > 0) groups[groupOf(relative, o.groupLevel)].add(r);
            if (o.summaryOnly) continue;
            if (json)
                std::cout << remoteJson(folder, name, r).dump() << "\n";
            else
                printRemote(name, r);
        }
        // JSON output is one object per line: the remote lines, then one per group in name order
        // from the map, then the folder summary marked with summary true.
        if (json) {
            for (const auto& [group, t] : groups) {
                nlohmann::ordered_json j{{"folder", folder}, {"group", group}};
                j.update(t.json());
                std::cout << j.dump() << "\n";
            }
            nlohmann::ordered_json j{{"folder", folder}, {"summary", true}};
            j.update(total.json());
            std::cout << j.dump() << "\n";
            continue;
        }
        // Text output gives each group's figures before the folder's total.
        for (const auto& [group, t] : groups) {
            std::printf("\n%s / %s: %d Fernbedienungen\n", folder.c_str(), group.c_str(), t.remotes);
            printTally(t);
        }
        std::printf("\n%s: %d Fernbedienungen\n", folder.c_str(), total.remotes);
        printTally(total);
    }
    std::cout.flush();
    return malformed > 0 ? 1 : 0;
}

// The registration adds the subcommand; opts is shared so the callback, which runs after parsing,
// keeps the options alive.
const CommandRegistration accuracyReg(61, [](CLI::App& app, GlobalOptions& global, ExitCode& exit) {
    auto opts = std::make_shared<AccuracyOptions>();
    auto* cmd = app.add_subcommand(
        "accuracy", "Aufgezeichnete Fernbedienungen bewerten: würde das Anlernen ein Protokoll speichern?");
    cmd->add_option("FOLDER", opts->folders,
                    "Ordner mit einer .jsonl-Datei je Fernbedienung (Vorgabe: ../shared/corpus/dev)");
    cmd->add_option("--definitions", opts->definitions, "Protokoll-Definitionen (Vorgabe: protocols.def des Programms)")
        ->type_name("FILE");
    cmd->add_flag("--summary", opts->summaryOnly, "Nur die Zahlen je Ordner (und Gruppe) ausgeben");
    // Range(0, 2) rejects other levels at parsing.
    cmd->add_option("--group", opts->groupLevel,
                    "Zahlen auch je Gruppe: 1 = erste Ordnerebene (Geräteart), 2 = zweite (Hersteller)")
        ->check(CLI::Range(0, 2));
    cmd->callback([opts, &global, &exit] {
        // Without folders the default is taken relative to the current directory.
        if (opts->folders.empty()) opts->folders.push_back("../shared/corpus/dev");
        exit.value = runAccuracy(*opts, global.json);
    });
});

}  // namespace
}  // namespace rivo::cli
