// rivomatic-cli profile show|save|load|rename and repeat: the remote
// window's profile functions in the terminal.
#include <iostream>
#include <nlohmann/json.hpp>

#include "analysis/Definitions.h"
#include "app/DataFiles.h"
#include "cli/DeviceSession.h"
#include "cli/WriteCheck.h"
#include "cli/ProtocolJson.h"
#include "remote/ProfileFile.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolCheck.h"
#include "remote/RepeatSettings.h"
#include "remote/SaveSequence.h"
#include "util/Text.h"

namespace rivo::cli {
namespace {

// readProfile fills the name and protocol; readDefinitions adds the definitions afterwards.
struct DeviceProfile {
    std::string name;
    analysis::AnalysisState state;  // CurrentProtocol and the definitions for the captions
};

// The definitions are only needed for the protocol's display name; without
// the file the captions say "unbekannt".
void readDefinitions(analysis::AnalysisState& state) {
    if (auto file = app::findProgramDataFile(analysis::kDefinitionsFileName))
        analysis::readProtocolDefinitions(state, *file);
}

// Prints the profile as one JSON line or as text; the text lists the fields protocolJson produces,
// in its order, so a field added there shows up here too.
void printProfile(const GlobalOptions& options, const std::string& name, const analysis::AnalysisState& state) {
    const auto& p = state.CurrentProtocol;
    auto caption = remote::describeProtocol(p, state);
    if (options.json) {
        nlohmann::ordered_json j{{"name", name},
                                 {"protocol_name", caption.protocolName},
                                 {"modulation_name", caption.modulationName},
                                 {"protocol", protocolJson(p)}};
        std::cout << j.dump() << "\n";
        return;
    }
    std::cout << "Name:            " << name << "\n"
              << "Protokoll:       " << caption.protocolName << "\n"
              << "Modulation:      " << caption.modulationName << "\n"
              << "Felder:\n";
    auto fields = protocolJson(p);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Pulse/Space objects from bitJson print as "pulse / space", strings as they are, and
        // every other field is read as an int.
        std::string value = it->is_object() ? std::to_string((*it)["Pulse"].get<int>()) + " / " +
                                                   std::to_string((*it)["Space"].get<int>())
                            : it->is_string() ? it->get<std::string>()
                                              : std::to_string(it->get<int>());
        std::string key = "  " + it.key() + ":";
        // Pads the label to 19 characters so values line up, keeping at least one space after a
        // longer label: "  Bits:" (7 characters) becomes 19, a 20-character label becomes 21.
        key.resize(std::max<std::size_t>(key.size() + 1, 19), ' ');
        std::cout << key << value << "\n";
    }
}

// Reads the name, then the protocol, without checking either; callers ask the session afterwards
// whether the device was lost.
void readProfile(device::Device& dev, DeviceProfile& out) {
    auto access = remote::deviceAccess(dev);
    out.name = remote::getConfigNameFromDevice(access);
    remote::getProtocolFromDevice(access, out.state.CurrentProtocol);
}

// Reading only: the session is opened without writesToDevice, and a device lost during the read
// ends the command before anything is printed.
int showProfile(const GlobalOptions& options) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    DeviceProfile profile;
    readProfile(session.device(), profile);
    if (int code = session.lostOr(exitcode::Ok); code != exitcode::Ok) return code;
    readDefinitions(profile.state);
    printProfile(options, profile.name, profile.state);
    return exitcode::Ok;
}

}  // namespace

namespace {

// A failed read reports the message that came with it and maps the read check to the exit code; an
// error after a good read concerns the file and gives kFileError. With --json nothing is printed
// on success.
int saveProfile(const GlobalOptions& options, const std::string& file) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    auto saved = remote::saveDeviceProfile(dev, file);
    if (saved.read != device::WriteCheck::Ok) {
        session.prompter().message(*saved.error, util::Icon::Error);
        return exitCodeOf(saved.read);
    }
    if (saved.error) {
        session.prompter().message(*saved.error, util::Icon::Error);
        return kFileError;
    }
    if (!options.json) std::cout << "Profil \"" << saved.name << "\" gespeichert in " << file << "\n";
    return exitcode::Ok;
}

// Reads the device's protocol twice as the base, lays the file over it, runs the timed save
// sequence and prints what the device reads back, not what was sent. A refusal at start gives
// kRefused with kNothingWritten appended; a failed save check gives the check's exit code.
int loadProfile(const GlobalOptions& options, const std::string& file) {
    DeviceSession session(options);
    // Called before open in each command here that may write; repeat calls it only when a value is
    // given.
    session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    auto fw = static_cast<std::uint8_t>(dev.FirmwareVersion);
    // What the file does not carry keeps the device's values, as in the window,
    // whose protocol always holds what it last read from the device: read
    // twice, as they go back to the device.
    DeviceProfile profile;
    if (auto check = remote::readProtocolTwice(dev, profile.state.CurrentProtocol); check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), check, false);
    auto loaded = remote::loadProfileFile(file, profile.state.CurrentProtocol, fw);
    if (!loaded.ok) {
        session.prompter().message(loaded.error, util::Icon::Error);
        return kFileError;
    }
    profile.state.CurrentProtocol = loaded.protocol;
    remote::SaveSequence save(remote::deviceAccess(dev), profile.state.CurrentProtocol);
    // start returns an error text when it refuses; the command then ends before the save sequence
    // runs.
    if (auto error = save.start(loaded.name)) {
        session.prompter().message(*error + remote::kNothingWritten, util::Icon::Error);
        return kRefused;
    }
    if (!options.json) std::cout << "Einstellungen werden gespeichert...\n";
    remote::runSaveSequence(save, dev.waiter());
    if (auto check = save.reportCheck(session.prompter(), dev.connected()); check != device::WriteCheck::Ok)
        return exitCodeOf(check);
    // Shown values come from the read-back, so the output reflects what the device holds after the
    // save.
    profile.state.CurrentProtocol = save.readBackProtocol();
    readDefinitions(profile.state);
    printProfile(options, save.readBackName(), profile.state);
    return exitcode::Ok;
}

int renameProfile(const GlobalOptions& options, const std::string& name) {
    DeviceSession session(options);
    session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    // renameProfileChecked either refuses the name, giving kRefused with a warning, or writes and
    // checks it; the printed name is renamed.stored, not the argument.
    auto renamed = remote::renameProfileChecked(dev, name, dev.waiter());
    if (renamed.refused) {
        session.prompter().message(*renamed.refused, util::Icon::Warning);
        return kRefused;
    }
    if (renamed.check != device::WriteCheck::Ok) return reportedExitCode(session.prompter(), renamed.check, false);
    if (options.json)
        std::cout << nlohmann::json{{"name", renamed.stored}}.dump() << "\n";
    else
        std::cout << "Name: " << renamed.stored << "\n";
    return exitcode::Ok;
}

// Without --delay or --interval this only shows the current values. Firmware that cannot store
// repeat values gives Unsupported; otherwise a missing value takes its current text, and the
// protocol is stored only when applyRepeatSettings reports Changed.
int repeatSettings(const GlobalOptions& options, const std::optional<std::string>& delay,
                   const std::optional<std::string>& interval) {
    DeviceSession session(options);
    if (delay || interval) session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    if (!remote::firmwareStoresRepeat(static_cast<std::uint8_t>(dev.FirmwareVersion))) {
        session.err() << "Die Tasten-Wiederholung kann erst ab Firmware 2.1 eingestellt werden.\n";
        return exitcode::Unsupported;
    }
    analysis::TProtocol p;
    if (auto check = remote::readProtocolTwice(dev, p); check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), check, false);
    // A value not given keeps what the dialog would show for it.
    auto shown = remote::repeatSettingsTexts(p);
    // Example: --delay 500 alone with the interval shown as "100" applies ("500", "100"); an
    // Invalid outcome warns and gives kRefused.
    auto result = remote::applyRepeatSettings(p, delay.value_or(shown.delay), interval.value_or(shown.interval));
    using Outcome = remote::RepeatResult::Outcome;
    if (result.outcome == Outcome::Invalid) {
        session.prompter().message(result.message, util::Icon::Warning);
        return kRefused;
    }
    if (result.outcome == Outcome::Changed) {
        if (auto check = remote::storeProtocolChecked(dev, p); check != device::WriteCheck::Ok)
            return reportedExitCode(session.prompter(), check, false);
    }
    // Checked also when nothing was written, so a device lost during the reads prints no values.
    if (int code = session.lostOr(exitcode::Ok); code != exitcode::Ok) return code;
    auto now = remote::repeatSettingsTexts(p);
    if (options.json) {
        // The texts are turned back into integers for JSON; changed says whether a store happened.
        std::cout << nlohmann::json{{"delay_ms", std::stoi(now.delay)},
                                    {"interval_ms", std::stoi(now.interval)},
                                    {"changed", result.outcome == Outcome::Changed}}
                         .dump()
                  << "\n";
    } else {
        std::cout << "Wartezeit bis zur ersten Wiederholung: " << now.delay << " ms\n"
                  << "Wiederholungs-Intervall:               " << now.interval << " ms\n";
        // Said only when a value was given and the outcome is Unchanged; a plain query prints just
        // the values.
        if (result.outcome == Outcome::Unchanged && (delay || interval)) std::cout << "Keine Änderung.\n";
    }
    return exitcode::Ok;
}

// One instance shared by all subcommands below; each callback reads only its own fields.
struct ProfileArgs {
    std::string saveFile, loadFile, newName;
    std::optional<std::string> delay, interval;
};

// profile requires exactly one of show, save, load or rename; repeat is registered on the
// top-level app, not under profile.
const CommandRegistration profileReg(30, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto args = std::make_shared<ProfileArgs>();
    auto* profile = app.add_subcommand("profile", "Fernbedienungs-Profil des Geräts zeigen, sichern, laden, umbenennen");
    profile->require_subcommand(1);

    auto* show = profile->add_subcommand("show", "Name, Protokoll und alle Felder des Profils zeigen");
    show->callback([&options, &exit] { exit.value = showProfile(options); });

    auto* save = profile->add_subcommand("save", "Profil des Geräts als Datei (*.rcc) speichern");
    save->add_option("FILE", args->saveFile, "Profildatei")->required();
    save->callback([args, &options, &exit] { exit.value = saveProfile(options, args->saveFile); });

    auto* load = profile->add_subcommand("load", "Profildatei laden und im Gerät speichern");
    load->add_option("FILE", args->loadFile, "Profildatei")->required();
    load->callback([args, &options, &exit] { exit.value = loadProfile(options, args->loadFile); });

    auto* rename = profile->add_subcommand("rename", "Profil im Gerät umbenennen (max. 16 Zeichen)");
    rename->add_option("NAME", args->newName, "neuer Name")->required();
    rename->callback([args, &options, &exit] { exit.value = renameProfile(options, args->newName); });

    auto* repeat = app.add_subcommand("repeat", "Tasten-Wiederholung einstellen (ab Firmware 2.1)");
    repeat->add_option("--delay", args->delay, "Wartezeit bis zur ersten Wiederholung in ms (0 bis 2500)");
    repeat->add_option("--interval", args->interval, "Wiederholungs-Intervall in ms (0 bis 2500)");
    repeat->callback(
        [args, &options, &exit] { exit.value = repeatSettings(options, args->delay, args->interval); });
});

}  // namespace
}  // namespace rivo::cli
