// rivomatic-cli accuracy [FOLDER]: would teach-in learn these remotes? Every
// file of recorded key presses in the folder (one JSON object per line with
// "key" and "ticks", one file per remote) runs through the teach-in engine's
// protocol detection; per remote: stored or not, which protocol, and whether
// every key gives a code of its own.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "analysis/CaptureFile.h"
#include "cli/Commands.h"
#include "cli/DefinitionsLoader.h"
#include "cli/DeviceSession.h"
#include "remote/TeachScore.h"
#include "util/Text.h"

namespace rivo::cli {
namespace {

namespace fs = std::filesystem;

struct AccuracyOptions {
    std::string folder = "../shared/corpus/dev";
    std::string definitions;
};

std::string joined(const std::vector<std::string>& keys, const char* sep) {
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : sep) + k;
    return out;
}

int runAccuracy(const AccuracyOptions& o, bool json) {
    analysis::AnalysisState s;
    if (int code = loadDefinitions(s, o.definitions); code != exitcode::Ok) return code;
    std::error_code ec;
    if (!fs::is_directory(o.folder, ec)) {
        std::cerr << "Kein Ordner: " << o.folder << "\n";
        return exitcode::Usage;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(o.folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".jsonl") files.push_back(it->path());
    std::sort(files.begin(), files.end());

    int remotes = 0, stored = 0, apart = 0, malformed = 0;
    for (const auto& file : files) {
        const auto captures = analysis::readCaptureFile(file.string());
        std::vector<remote::RecordedPress> presses;
        for (const auto& line : captures.lines) {
            if (!line.error.empty()) {
                std::cerr << file.string() << ":" << line.lineNumber << ": " << line.error << "\n";
                ++malformed;
                continue;
            }
            presses.push_back({line.key.empty() ? "Zeile " + std::to_string(line.lineNumber) : line.key,
                               line.ticks});
        }
        const std::string name = fs::relative(file, o.folder, ec).generic_string();
        const remote::RemoteScore r = remote::scoreRemote(s, presses);
        ++remotes;
        stored += r.stored;
        apart += r.keysApart();
        if (json) {
            nlohmann::ordered_json j;
            j["remote"] = name;
            j["presses"] = r.presses;
            j["undecoded"] = r.undecoded;
            j["stored"] = r.stored;
            j["protocol"] = r.stored ? nlohmann::ordered_json(r.protocolName) : nullptr;
            j["modulation"] = r.stored ? nlohmann::ordered_json(r.protocol.Modulation) : nullptr;
            j["bits"] = r.stored ? nlohmann::ordered_json(r.protocol.Bits) : nullptr;
            j["keys"] = r.keys;
            j["keys_apart"] = r.keysApart();
            j["unread_keys"] = r.unreadKeys;
            j["same_code"] = r.sameCode;
            std::cout << j.dump() << "\n";
            continue;
        }
        std::printf("%-70s ", name.c_str());
        if (!r.stored) {
            std::printf("nicht gespeichert (%d Tastendrücke, %d nicht dekodierbar)\n", r.presses, r.undecoded);
            continue;
        }
        std::printf("%s (%s, %d Bits), %d Tasten%s\n", r.protocolName.empty() ? "ohne Definition" : r.protocolName.c_str(),
                    analysis::modulationName(r.protocol.Modulation), r.protocol.Bits, r.keys,
                    r.keysApart() ? ", alle unterscheidbar" : "");
        if (!r.unreadKeys.empty()) std::printf("    nicht lesbar: %s\n", joined(r.unreadKeys, ", ").c_str());
        for (const auto& group : r.sameCode) std::printf("    gleicher Code: %s\n", joined(group, " = ").c_str());
    }
    if (json) {
        nlohmann::ordered_json j;
        j["summary"] = true;
        j["remotes"] = remotes;
        j["stored"] = stored;
        j["keys_apart"] = apart;
        std::cout << j.dump() << "\n";
    } else {
        std::printf("\n%d Fernbedienungen: %d gespeichert, davon %d mit allen Tasten unterscheidbar.\n", remotes,
                    stored, apart);
    }
    std::cout.flush();
    return malformed > 0 ? 1 : 0;
}

const CommandRegistration accuracyReg(61, [](CLI::App& app, GlobalOptions& global, ExitCode& exit) {
    auto opts = std::make_shared<AccuracyOptions>();
    auto* cmd = app.add_subcommand(
        "accuracy", "Aufgezeichnete Fernbedienungen bewerten: würde das Anlernen ein Protokoll speichern?");
    cmd->add_option("FOLDER", opts->folder, "Ordner mit einer .jsonl-Datei je Fernbedienung (Vorgabe: ../shared/corpus/dev)");
    cmd->add_option("--definitions", opts->definitions, "Protokoll-Definitionen (Vorgabe: protocols.def des Programms)")
        ->type_name("FILE");
    cmd->callback([opts, &global, &exit] { exit.value = runAccuracy(*opts, global.json); });
});

}  // namespace
}  // namespace rivo::cli
