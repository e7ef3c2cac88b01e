// rivomatic-cli backup|restore|reset and settings show|set: the configuration
// window and the other-settings window in the terminal.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/DeviceSession.h"
#include "cli/WriteCheck.h"
#include "maintenance/CheckedReset.h"
#include "maintenance/ConfigTransfer.h"
#include "maintenance/OtherSettings.h"
#include "util/Text.h"

namespace rivo::cli {
namespace {

using maintenance::ConfigTransfer;

// The device did not take or give the whole configuration.
constexpr int kConfigTransferFailed = 13;

// Asked before a restore; --yes skips it.
inline constexpr const char* kRestoreQuestion =
    "Die Konfiguration des Geräts wird durch die Konfiguration aus der Datei ersetzt.\nFortfahren?";

// Overwriting the device's configuration needs a yes that was given: --yes
// or a typed answer. An empty or closed input is no consent here, unlike
// the other questions, whose default answers are harmless.
bool confirmed(const GlobalOptions& options, DeviceSession& session, const char* question) {
    if (options.yes) return true;
    session.err() << terminalText(question) << "\n  [j] Ja\n  [n] Nein (Vorgabe)\n> " << std::flush;
    std::string answer;
    // End of input or a read error leaves the answer empty, which counts as no.
    if (!std::getline(std::cin, answer)) answer.clear();
    answer = util::trim(answer);
    session.err() << answer << "\n";
    // Only these five spellings consent; "y", "yes" or anything else cancels.
    return answer == "j" || answer == "J" || answer == "ja" || answer == "Ja" || answer == "1";
}

// Runs a sequence with a progress line on a terminal.
bool runWithProgress(ConfigTransfer& t, DeviceSession& session, bool json) {
    // The progress line rewrites itself with "\r". It is drawn only when stderr is a terminal and
    // JSON output is off, so logs and pipes get no partial lines.
    bool show = !json && ::isatty(STDERR_FILENO);
    auto texts = ConfigTransfer::panelTexts(t.kind());
    // runToEnd drives the transfer to its end and calls the lambda with each percentage.
    bool done = maintenance::runToEnd(t, session.device().waiter(), session.prompter(), [&](int progress) {
        if (show) session.err() << "\r" << texts.title << ": " << progress << " %" << std::flush;
    });
    if (show) session.err() << "\n";
    if (done) session.prompter().message(texts.finished, util::Icon::Information);
    return done;
}

// In JSON mode the object is printed for failures as well, with "ok": false and the number of
// blocks that got through.
int result(DeviceSession& session, const ConfigTransfer& t, bool done, const GlobalOptions& options,
           const std::string& file = {}) {
    if (options.json) {
        nlohmann::ordered_json j{{"ok", done}, {"blocks", t.blocksDone()}};
        if (!file.empty()) j["file"] = file;
        std::cout << j.dump() << "\n";
    }
    if (done) return exitcode::Ok;
    // Only a transfer that may have left part of a write on the device reports a partial write.
    if (t.mayHoldPartialWrite()) device::reportPartialWrite(session.prompter());
    // A backup that received all kConfigBlocks but still failed gives kFileError; every other
    // failure gives kConfigTransferFailed. E.g. a backup with blocksDone == kConfigBlocks gives
    // kFileError, while any failed restore gives 13. lostOr puts the lost-device code first.
    return session.lostOr(t.kind() == ConfigTransfer::Kind::Backup && t.blocksDone() == maintenance::kConfigBlocks
                              ? kFileError
                              : kConfigTransferFailed);
}

// A backup only reads from the device, so unlike restore and reset it does not call
// writesToDevice.
int backup(const GlobalOptions& options, const std::string& file) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    auto t = ConfigTransfer::backup(session.device(), file);
    bool done = runWithProgress(t, session, options.json);
    return result(session, t, done, options, file);
}

int restore(const GlobalOptions& options, const std::string& file) {
    DeviceSession session(options);
    session.writesToDevice();
    // The file is checked whole before the device is touched.
    auto parsed = maintenance::readConfigFile(file);
    if (auto* why = std::get_if<std::string>(&parsed)) {
        session.prompter().message(*why, util::Icon::Error);
        return kFileError;
    }
    if (int code = session.open(); code != exitcode::Ok) return code;
    // The question is asked only after a device was found, so a missing device never asks for
    // consent first.
    if (!confirmed(options, session, kRestoreQuestion)) {
        session.err() << "Abgebrochen.\n";
        return kCancelled;
    }
    // The file's contents are fitted to the connected device's firmware version before writing.
    auto image = maintenance::imageForDevice(std::get<maintenance::ConfigFile>(parsed), session.device().FirmwareVersion);
    auto t = ConfigTransfer::restore(session.device(), image);
    bool done = runWithProgress(t, session, options.json);
    return result(session, t, done, options);
}

int reset(const GlobalOptions& options) {
    DeviceSession session(options);
    session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    if (!confirmed(options, session, maintenance::kResetQuestion)) {
        session.err() << "Abgebrochen.\n";
        return kCancelled;
    }
    auto checked = maintenance::checkedReset(session.device());
    // The transfer from checkedReset is used only when its check is Ok.
    if (checked.check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), checked.check, false, kConfigTransferFailed);
    bool done = runWithProgress(*checked.transfer, session, options.json);
    return result(session, *checked.transfer, done, options);
}

void printSettings(const GlobalOptions& options, std::uint8_t byte) {
    auto s = maintenance::decodeOtherSettings(byte);
    if (options.json) {
        nlohmann::ordered_json j{{"power_restore", s.powerRestore}, {"flash", maintenance::ledFlashName(s.flash)}};
        std::cout << j.dump() << "\n";
        return;
    }
    // Any LedFlash value other than Green or Red prints as "Nein".
    const char* flash = s.flash == maintenance::LedFlash::Green ? "Grün"
                        : s.flash == maintenance::LedFlash::Red ? "Rot"
                                                                : "Nein";
    std::cout << "PC nach Strom-Unterbrechung einschalten:       " << (s.powerRestore ? "ja" : "nein") << "\n"
              << "LED blinkt bei jedem Tastendruck:              " << flash << "\n";
}

struct SettingsArgs {
    std::optional<std::string> power, flash;
    std::string file;
};

// A null change shows the settings. A non-null change writes the decoded byte back with only the
// options given replaced, so an option left out keeps the device's value.
int settings(const GlobalOptions& options, const SettingsArgs* change) {
    DeviceSession session(options);
    if (change) session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    // Read twice: a byte lost or garbled on the way would otherwise be
    // written back as the settings the user did not change.
    auto read = maintenance::readOtherSettingsTwice(dev);
    if (read.check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), read.check, false, kConfigTransferFailed);
    std::uint8_t byte = read.byte;
    if (change) {
        auto s = maintenance::decodeOtherSettings(byte);
        // --power-restore is limited to "on" or "off" by IsMember.
        if (change->power) s.powerRestore = *change->power == "on";
        if (change->flash)
            s.flash = *change->flash == "green" ? maintenance::LedFlash::Green
                      : *change->flash == "red" ? maintenance::LedFlash::Red
                                                : maintenance::LedFlash::None;
        // Both the new encoded byte and the byte read before are passed to
        // writeOtherSettingsChecked.
        auto check = maintenance::writeOtherSettingsChecked(dev, maintenance::encodeOtherSettings(s), byte);
        if (check != device::WriteCheck::Ok) return reportedExitCode(session.prompter(), check, false);
    }
    printSettings(options, byte);
    return exitcode::Ok;
}

// One SettingsArgs serves all four subcommands: FILE for backup and restore, and the two options
// for settings set.
const CommandRegistration maintenanceReg(70, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto a = std::make_shared<SettingsArgs>();
    auto* b = app.add_subcommand("backup", "Konfiguration des Geräts in eine Datei (*.cfg) sichern");
    b->add_option("FILE", a->file, "Sicherungsdatei")->required();
    b->callback([a, &options, &exit] { exit.value = backup(options, a->file); });
    auto* r = app.add_subcommand("restore", "Konfiguration aus einer Datei (*.cfg) wiederherstellen");
    r->add_option("FILE", a->file, "Sicherungsdatei")->required();
    r->callback([a, &options, &exit] { exit.value = restore(options, a->file); });
    auto* z = app.add_subcommand("reset", "Konfiguration auf die Standard-Einstellungen zurücksetzen");
    z->callback([&options, &exit] { exit.value = reset(options); });

    auto* s = app.add_subcommand("settings", "sonstige Einstellungen zeigen und ändern");
    s->require_subcommand(1);
    auto* show = s->add_subcommand("show", "PC-Einschalten nach Stromausfall und LED-Blinken zeigen");
    // nullptr selects show mode in settings().
    show->callback([&options, &exit] { exit.value = settings(options, nullptr); });
    auto* set = s->add_subcommand("set", "sonstige Einstellungen ändern");
    set->add_option("--power-restore", a->power, "PC nach Strom-Unterbrechung einschalten")
        ->check(CLI::IsMember({"on", "off"}));
    set->add_option("--flash", a->flash, "LED blinkt bei jedem Tastendruck")
        ->check(CLI::IsMember({"none", "green", "red"}));
    // a.get() stays valid because the callback holds its own copy of the shared_ptr.
    set->callback([a, &options, &exit] { exit.value = settings(options, a.get()); });
});

}  // namespace
}  // namespace rivo::cli
