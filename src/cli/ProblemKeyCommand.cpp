// rivomatic-cli problem-key: one key pressed several times through the
// receiver's raw capture, and what the analysis tells about it. `toggle`:
// the toggle-bit calculator over codes given on the command line.
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/DefinitionsLoader.h"
#include "cli/DeviceSession.h"
#include "cli/WriteCheck.h"
#include "lirc/LircFile.h"
#include "remote/ProblemKeySession.h"
#include "remote/ProfileFile.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolCheck.h"
#include "remote/ToggleCalculator.h"
#include "util/Text.h"

namespace rivo::cli {
namespace {

// No key press came within the time-out.
constexpr int kNoPress = 1;
// Reading a profile file for its mask and toggle bit: the firmware only
// decides how the repeat bytes are read, which the calculator does not use.
constexpr std::uint8_t kProfileFirmware = 33;

// Filled by the problem-key options registered below; presses starts at
// remote::kDefaultProblemPresses and the parser keeps it within 1 to remote::kMaxProblemPresses.
struct ProblemKeyOptions {
    int presses = remote::kDefaultProblemPresses;
    std::string lircFile;
    std::string key;
    std::string definitions;
    // Zero or less means no time-out: the capture loop only checks the time when this is above
    // zero.
    double timeoutSeconds = 0;
};

// Flattens the report for --json, with keys kept in the order they are set here. A missing code
// gives an empty string rather than null, so "code" is always a string.
nlohmann::ordered_json reportJson(const remote::ProblemKeyReport& r) {
    nlohmann::ordered_json j;
    j["presses"] = r.presses.size();
    j["decoded"] = r.decodedCount;
    j["profile_decodes"] = r.profileCount;
    j["profile_stored"] = r.profileStored;
    j["profile_name"] = r.profileName;
    j["decoded_as"] = r.decodedAsName;
    j["stable"] = r.stable;
    j["code"] = r.code ? util::codeText(*r.code) : "";
    j["tolerance"] = r.tolerance;
    j["clusters"] = nlohmann::json::array();
    // Each cluster carries its spread in ticks and in microseconds: with shortest 10 and longest
    // 13 the spread is 3 ticks and 3 * analysis::kTickMicroseconds microseconds.
    for (const auto& c : r.clusters)
        j["clusters"].push_back({{"kind", analysis::clusterKindName(c.kind)},
                                 {"ticks", c.length},
                                 {"shortest", c.shortest},
                                 {"longest", c.longest},
                                 {"members", c.members},
                                 {"spread_ticks", c.longest - c.shortest},
                                 {"spread_us", (c.longest - c.shortest) * analysis::kTickMicroseconds},
                                 {"deviation", c.deviation},
                                 {"verdict", remote::verdictName(c.verdict)}});
    j["codes"] = nlohmann::json::array();
    j["failures"] = nlohmann::json::array();
    // codes and failures get one entry per press in the same order, with an empty string when a
    // press did not decode with the profile or had no failure, so index i of both arrays describes
    // press i.
    for (const auto& p : r.presses) {
        j["codes"].push_back(p.profileDecodes ? util::codeText(p.code) : "");
        j["failures"].push_back(p.annotation.failure ? analysis::failureText(*p.annotation.failure) : "");
    }
    j["collisions"] = nlohmann::json::array();
    for (const auto& k : r.collisions)
        j["collisions"].push_back({{"table", remote::tableName(k.table)}, {"name", k.name}, {"code", util::codeText(k.code)}});
    j["advice"] = r.adviceText;
    return j;
}

// Loads the definitions and the optional lircd.conf before opening the device, reads the device
// data, captures presses until the capture ends or the time-out strikes, and only then analyses.
// Returns kNoPress when nothing came, the session's lost-device code when device or capture went
// away, else Ok.
int runProblemKey(const GlobalOptions& options, const ProblemKeyOptions& o) {
    analysis::AnalysisState defs;
    if (int code = loadDefinitions(defs, o.definitions); code != exitcode::Ok) return code;
    lirc::LircDocument doc;
    DeviceSession session(options);
    // The file is read while the session is still closed, so an unreadable file ends with Usage
    // before the port is touched; the session's prompter answers any question the reader asks.
    if (!o.lircFile.empty() && !lirc::readFromFile(doc, o.lircFile, session.prompter())) return exitcode::Usage;
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    defs.FirmwareVersion = static_cast<std::uint8_t>(dev.FirmwareVersion);

    auto data = remote::readProblemKeyDeviceData(dev, session.prompter());
    // Without the whole device data no capture starts; session.lostOr chooses the exit code, with
    // NotTaken as the alternative it is given.
    if (!data.whole) return session.lostOr(exitcode::NotTaken);
    // Collisions are checked against the device's known codes and the lircd.conf's codes together.
    const auto fromFile = remote::knownCodesOf(doc);
    data.known.insert(data.known.end(), fromFile.begin(), fromFile.end());

    remote::PortCaptureLink link(dev.port(), dev.ComHandle);
    remote::ProblemKeyCapture capture(link, o.presses, data.stored);
    std::cerr << "Drücken Sie jetzt " << capture.wanted() << " Mal dieselbe Taste, jeweils kurz.\n";
    using clock = std::chrono::steady_clock;
    // last moves to each new press, so the time-out counts from the most recent press, or from
    // here while none has come.
    auto last = clock::now();
    int seen = 0;
    // tick returns the delay until it wants to run again, or an empty value, which ends the loop;
    // the delay is handed to the device's waiter below.
    while (auto next = capture.tick()) {
        if (capture.captured() != seen) {
            seen = capture.captured();
            last = clock::now();
            std::cerr << "  Druck " << seen << " von " << capture.wanted() << " empfangen\n";
        }
        // Example: with --timeout 5 and the last press at 10 s, the first tick after 15 s stops
        // the capture and the presses so far are analysed.
        if (o.timeoutSeconds > 0 && std::chrono::duration<double>(clock::now() - last).count() > o.timeoutSeconds) {
            capture.stop();
            break;
        }
        dev.waiter().waitMs(static_cast<unsigned>(next->count()));
    }
    // A press counted in the tick that ended the loop has not been printed yet.
    if (capture.captured() > seen) std::cerr << "  Druck " << capture.captured() << " von " << capture.wanted() << " empfangen\n";
    if (!dev.connected() || capture.lost()) {
        // A verdict on the presses that came would read as one on all of them.
        std::cerr << "Es wird nichts ausgewertet: " << capture.captured() << " von " << capture.wanted()
                  << " Tastendrücken kamen an.\n";
        return session.deviceLost();
    }
    // Nothing to analyse: kNoPress (1) tells this apart from a device error.
    if (capture.captured() == 0) {
        std::cerr << "Es wurde keine Taste empfangen.\n";
        return kNoPress;
    }
    // The key name is passed so that, as --key describes, the key's own lircd.conf code does not
    // count as a collision.
    const auto report = remote::analyseProblemKey(defs, data.stored, capture.captures(), data.known, o.key);
    if (options.json)
        std::cout << reportJson(report).dump() << "\n";
    else
        for (const auto& line : remote::problemKeyLines(report)) std::cout << line << "\n";
    return exitcode::Ok;
}

struct ToggleOptions {
    std::vector<std::string> codes;
    std::string profileFile;
};

// Parses the codes first, so bad input fails with Usage before any file or device is opened; then
// takes mask and toggle bit from a profile file or from the receiver and runs the calculator.
int runToggle(const GlobalOptions& options, const ToggleOptions& o) {
    const auto parsed = remote::parseToggleCodes(o.codes);
    if (parsed.error) {
        std::cerr << *parsed.error << "\n";
        return exitcode::Usage;
    }
    // The protocol whose mask and toggle bit the codes are seen with: a
    // profile file, else the one the receiver holds.
    analysis::TProtocol protocol;
    if (!o.profileFile.empty()) {
        // The default-constructed protocol is the base the file is read onto, with
        // kProfileFirmware for the repeat bytes; the loaded protocol then replaces it.
        auto loaded = remote::loadProfileFile(o.profileFile, protocol, kProfileFirmware);
        if (!loaded.ok) {
            std::cerr << loaded.error << "\n";
            return exitcode::Usage;
        }
        protocol = loaded.protocol;
    } else {
        // The session exists only in this branch, so --profile needs no receiver.
        DeviceSession session(options);
        if (int code = session.open(); code != exitcode::Ok) return code;
        // Read twice: a garbled mask would give a wrong verdict.
        if (auto check = remote::readProtocolTwice(session.device(), protocol); check != device::WriteCheck::Ok)
            return reportedExitCode(session.prompter(), check, false);
    }
    const auto c = remote::calculateToggle(parsed.codes, protocol);
    if (options.json) {
        nlohmann::ordered_json j;
        j["differing_bits"] = c.differingBits;
        j["toggle_bit"] = c.toggleBit;
        j["used_toggle_bit"] = c.usedToggleBit;
        j["system_mask"] = util::codeText(c.systemMask);
        j["system_code"] = util::codeText(c.systemCode);
        j["reported"] = nlohmann::json::array();
        for (const auto& r : c.reported) j["reported"].push_back(util::codeText(r));
        j["one_code"] = c.oneReportedCode;
        std::cout << j.dump() << "\n";
    } else {
        for (const auto& line : remote::toggleReportLines(c)) std::cout << line << "\n";
    }
    return exitcode::Ok;
}

// Options live in shared_ptrs captured by the callbacks, so they outlive this lambda until the
// parser runs a callback; options and exit are captured by reference and must outlive the parse.
const CommandRegistration problemKeyReg(45, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto o = std::make_shared<ProblemKeyOptions>();
    auto* cmd = app.add_subcommand("problem-key", "eine Taste mehrmals drücken und untersuchen, warum sie Probleme macht");
    cmd->add_option("--presses", o->presses, "so oft wird die Taste gedrückt (Vorgabe 10)")
        ->check(CLI::Range(1, remote::kMaxProblemPresses));
    cmd->add_option("--lirc", o->lircFile, "lircd.conf, deren Codes auf Kollisionen geprüft werden");
    cmd->add_option("--key", o->key, "Name der Taste in der lircd.conf (ihr eigener Code zählt nicht als Kollision)");
    cmd->add_option("--definitions", o->definitions, "Datei mit den Protokoll-Definitionen");
    cmd->add_option("--timeout", o->timeoutSeconds, "auswerten, wenn so viele Sekunden kein Tastendruck kommt");
    cmd->callback([&options, &exit, o] { exit.value = runProblemKey(options, *o); });

    auto t = std::make_shared<ToggleOptions>();
    auto* toggle = app.add_subcommand("toggle", "ToggleBit-Rechner: Codes derselben Taste vergleichen");
    toggle->add_option("CODE", t->codes, "zwei oder mehr Codes (je 12 Hex-Ziffern)")->required();
    toggle->add_option("--profile", t->profileFile, "Profildatei (*.rcc) statt des Profils im Gerät");
    toggle->callback([&options, &exit, t] { exit.value = runToggle(options, *t); });
});

}  // namespace
}  // namespace rivo::cli
