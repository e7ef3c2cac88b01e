// rivomatic-cli update-check and exchange upload|search|download: the
// update check of the help menu and the remote window's profile exchange.
#include <iostream>
#include <nlohmann/json.hpp>

#include "analysis/Definitions.h"
#include "app/DataFiles.h"
#include "app/UpdateCheck.h"
#include "cli/DeviceSession.h"
#include "cli/ProtocolJson.h"
#include "cli/ServerAccess.h"
#include "cli/WriteCheck.h"
#include "remote/ExchangeTexts.h"
#include "remote/ProfileExchange.h"
#include "remote/ProfileName.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolCheck.h"
#include "remote/SaveSequence.h"

namespace rivo::cli {
namespace {

// The connection tests that come before every request but the upload (whose
// own checks make them after the description's).
int checkServer(app::MakerServerClient& client, util::Prompter& prompter) {
    // The internet test runs before the host test, so an offline machine gets the no-internet
    // message rather than the unreachable one. Both fail with ServerUnavailable.
    if (!client.IsConnectedToInternet()) {
        prompter.message(remote::texts::kNoInternet, util::Icon::Error);
        return exitcode::ServerUnavailable;
    }
    if (!client.IsHostReachable()) {
        prompter.message(remote::texts::kServerUnreachable, util::Icon::Error);
        return exitcode::ServerUnavailable;
    }
    return exitcode::Ok;
}

// Tests the server, asks whether a newer program exists and reports the answer as JSON or text.
// Only in text mode, and only when a newer version exists, is the user asked whether to go on to
// the update.
int updateCheck(const GlobalOptions& options) {
    TerminalPrompter prompter(options.yes, std::cin, std::cerr);
    app::MakerServerClient client(serverSettings(options));
    // A terminal has no browser at hand: the address is what it can give.
    std::string shownPage;
    // The opener only records and prints the page address, and it reports success to the update
    // check.
    app::UpdateCheck check(client, prompter, [&](const std::string& url) {
        shownPage = url;
        if (!options.json) std::cout << "Download-Seite: " << url << "\n";
        return true;
    });
    if (int code = checkServer(client, prompter); code != exitcode::Ok) return code;
    auto newer = check.checkUpdate();
    // An empty answer means the check itself failed. This is told apart from a false answer, which
    // means the program is up to date.
    if (!newer) return exitcode::ServerUnavailable;
    if (options.json) {
        // JSON mode never asks. The download page address is included whether or not a newer
        // version exists.
        std::cout << nlohmann::json{{"newer", *newer}, {"download_page", app::downloadPageUrl(client)}}.dump() << "\n";
        return exitcode::Ok;
    }
    if (!*newer) {
        std::cout << app::texts::kUpToDate << "\n";
        return exitcode::Ok;
    }
    if (prompter.ask(app::texts::kUpdateAvailable, util::Buttons::YesNo, util::Icon::Question) == util::Button::Yes)
        check.Update1Click();
    return exitcode::Ok;
}

struct UploadArgs {
    std::string description, device, code;
};

// The device is opened without writesToDevice, so writing questions stay refused and an upload
// never initialises the device.
int upload(const GlobalOptions& options, const UploadArgs& args) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    // What goes to the server for others to load: read twice, so that a
    // reply lost or garbled on the way is never shared.
    std::string name;
    analysis::TProtocol p;
    // Any result but WriteCheck::Ok stops the upload with the exit code reportedExitCode gives for
    // that check.
    if (auto check = remote::readProfileTwice(dev, name, p); check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), check, false);
    if (p.Modulation == analysis::RAW) {
        session.prompter().message(remote::texts::kRawNotUploadable, util::Icon::Warning);
        return exitcode::Usage;
    }
    app::MakerServerClient client(serverSettings(options));
    // The description checks come first, as in the dialog; they return
    // before any request.
    bool stored = remote::uploadProfile(client.access(), session.prompter(),
                                        {args.description, args.device, args.code}, name, p,
                                        static_cast<std::uint8_t>(dev.FirmwareVersion));
    if (options.json) std::cout << nlohmann::json{{"stored", stored}}.dump() << "\n";
    if (stored) return exitcode::Ok;
    // A failed upload is sorted after the fact. An empty description, or one of six characters or
    // fewer such as "Remote", counts as a usage error, matching the description checks that return
    // before any request. Anything longer means the server did not store the profile.
    if (args.description.empty() || remote::characterCount(args.description) <= 6) return exitcode::Usage;
    return exitcode::ServerRefused;
}

// Lists the profiles the server returns for the search text, either as a JSON array of objects or
// as a tab-separated table under a header line.
int search(const GlobalOptions& options, const std::string& text) {
    TerminalPrompter prompter(options.yes, std::cin, std::cerr);
    app::MakerServerClient client(serverSettings(options));
    if (int code = checkServer(client, prompter); code != exitcode::Ok) return code;
    auto list = remote::fetchProfileList(client.access(), prompter, text);
    if (!list) return exitcode::ServerRefused;
    if (options.json) {
        auto rows = nlohmann::json::array();
        // Columns 0 to 2 are taken as description, device and code in that order, for JSON and
        // text alike.
        for (const auto& r : list->rows)
            rows.push_back({{"id", r.id}, {"description", r.columns[0]}, {"device", r.columns[1]}, {"code", r.columns[2]}});
        std::cout << rows.dump() << "\n";
        return exitcode::Ok;
    }
    // This note appears in text mode only. The JSON branch above prints the rows as they came.
    if (list->notFound) {
        std::cout << "Keine Profile gefunden.\n";
        return exitcode::Ok;
    }
    std::cout << "ID\tBezeichnung der Fernbedienung\tGerät\tCode-Nr.\n";
    for (const auto& r : list->rows)
        std::cout << r.id << "\t" << r.columns[0] << "\t" << r.columns[1] << "\t" << r.columns[2] << "\n";
    return exitcode::Ok;
}

// Opens the device for writing and tests the server. It then writes the downloaded profile to the
// device and prints what was read back from it.
int download(const GlobalOptions& options, long long id) {
    DeviceSession session(options);
    // This must come before open(), so that the connection may offer to initialise a blank device.
    session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    app::MakerServerClient client(serverSettings(options));
    // Here the server tests come after the device is opened, so a device failure is reported even
    // when the server is down.
    if (int code = checkServer(client, session.prompter()); code != exitcode::Ok) return code;
    // What the reply does not carry keeps the device's values: read twice,
    // as they go back to the device.
    analysis::AnalysisState state;
    if (auto check = remote::readProtocolTwice(dev, state.CurrentProtocol); check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), check, false);
    // The device's current protocol is handed in as the base that the reply is laid over.
    auto profile = remote::fetchProfile(client.access(), session.prompter(), id, state.CurrentProtocol);
    if (!profile) return exitcode::ServerRefused;
    state.CurrentProtocol = profile->protocol;
    remote::SaveSequence save(remote::deviceAccess(dev), state.CurrentProtocol);
    // A non-empty result from start() is an error text. It is shown, and the command ends with
    // ServerRefused before the sequence runs.
    if (auto error = save.start(profile->name)) {
        session.prompter().message(*error, util::Icon::Error);
        return exitcode::ServerRefused;
    }
    if (!options.json) std::cout << "Einstellungen werden gespeichert...\n";
    // Runs the sequence to its end through the device's waiter. The outcome is judged afterwards
    // by reportCheck, which is told whether the device is still connected.
    remote::runSaveSequence(save, dev.waiter());
    if (auto check = save.reportCheck(session.prompter(), dev.connected()); check != device::WriteCheck::Ok)
        return exitCodeOf(check);
    // The protocol shown is the one read back from the device, not the one downloaded.
    state.CurrentProtocol = save.readBackProtocol();
    // The definitions only serve to name the protocol and modulation, and their read result is
    // ignored. Without the file, describeProtocol runs with no definitions loaded.
    if (auto file = app::findProgramDataFile(analysis::kDefinitionsFileName))
        analysis::readProtocolDefinitions(state, *file);
    auto caption = remote::describeProtocol(state.CurrentProtocol, state);
    if (options.json) {
        // ordered_json keeps the keys in the order written here.
        std::cout << nlohmann::ordered_json{{"name", save.readBackName()},
                                            {"protocol_name", caption.protocolName},
                                            {"modulation_name", caption.modulationName},
                                            {"protocol", protocolJson(state.CurrentProtocol)}}
                         .dump()
                  << "\n";
    } else {
        std::cout << "Name:       " << save.readBackName() << "\nProtokoll:  " << caption.protocolName
                  << "\nModulation: " << caption.modulationName << "\n";
    }
    return exitcode::Ok;
}

struct ExchangeArgs {
    UploadArgs upload;
    std::string search;
    long long id = 0;
};

// The argument storage is held by a shared_ptr that the callbacks capture, so it outlives this
// registrar. options and exit are captured by reference and must outlive the parse.
const CommandRegistration exchangeReg(60, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto* update = app.add_subcommand("update-check", "beim Hersteller nach einer neueren Programmversion fragen");
    update->callback([&options, &exit] { exit.value = updateCheck(options); });

    auto args = std::make_shared<ExchangeArgs>();
    auto* exchange = app.add_subcommand("exchange", "Profile mit anderen Nutzern über den Hersteller-Server austauschen");
    // Exactly one of upload, search and download must follow exchange.
    exchange->require_subcommand(1);

    auto* up = exchange->add_subcommand("upload", "Profil des Geräts auf den Server hochladen");
    up->add_option("--description", args->upload.description, "Bezeichnung der Fernbedienung")->required();
    up->add_option("--device", args->upload.device, "Gerät bei Mehrfach-Fernbedienungen (TV, SAT, ...)");
    up->add_option("--code", args->upload.code, "Code-Nummer bei Universal-Fernbedienungen");
    up->callback([args, &options, &exit] { exit.value = upload(options, args->upload); });

    auto* find = exchange->add_subcommand("search", "Profile auf dem Server auflisten oder suchen");
    find->add_option("TEXT", args->search, "Suchtext (ohne: alle)");
    find->callback([args, &options, &exit] { exit.value = search(options, args->search); });

    auto* down = exchange->add_subcommand("download", "Profil vom Server laden und im Gerät speichern");
    down->add_option("ID", args->id, "ID aus \"exchange search\"")->required();
    down->callback([args, &options, &exit] { exit.value = download(options, args->id); });
});

}  // namespace
}  // namespace rivo::cli
