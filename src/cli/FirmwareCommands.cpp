// rivomatic-cli firmware list|changelog|install: the firmware window in the
// terminal.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/MakerServer.h"
#include "app/UpdateCheck.h"
#include "cli/DeviceSession.h"
#include "cli/ServerAccess.h"
#include "maintenance/FirmwareInstall.h"
#include "maintenance/FirmwareList.h"
#include "maintenance/FirmwareTexts.h"
#include "maintenance/FirmwareTransfer.h"
#include "maintenance/IntelHex.h"
#include "util/FileRead.h"

namespace rivo::cli {
namespace {

namespace mt = maintenance;

// These three codes are added to the shared ones; 12 has the same value as kFileError.
constexpr int kImageFileError = 12;  // the image file cannot be read
constexpr int kImageRefused = 15;    // the image failed the check; the device was not touched
constexpr int kFirmwareTransferFailed = 16;  // the transfer or the restart failed

// An image file is a few tens of kilobytes; anything far larger is no image.
// The device's whole program memory (32 KB) as HEX text, even at one data
// byte a record, stays below 500 KB.
constexpr util::FileLimit kImageFileLimit{1u << 20, "ein Firmware-Abbild"};

// Each call builds a new client from serverSettings(options), held on the heap.
std::unique_ptr<app::MakerServerClient> serverClient(const GlobalOptions& options) {
    return std::make_unique<app::MakerServerClient>(serverSettings(options));
}

// The two tests the main window makes before it opens the firmware window.
int checkServer(util::ServerAccess& server) {
    // No internet is reported before an unreachable host, and both end with ServerUnavailable.
    if (!server.connected()) {
        std::cerr << util::texts::kNoInternet << "\n";
        return exitcode::ServerUnavailable;
    }
    if (!server.reachable()) {
        std::cerr << util::texts::kServerUnreachable << "\n";
        return exitcode::ServerUnavailable;
    }
    return exitcode::Ok;
}

// Opens the device for the firmware commands: a device waiting in update
// mode is welcome, and its hardware version is read from there.
int openForFirmware(DeviceSession& session, const GlobalOptions& options) {
    // This must precede open(), which would otherwise end with UpdateMode for a device waiting in
    // update mode.
    session.acceptUpdateMode();
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    // Re-detection after each restart looks where the device was found.
    if (!options.port.empty()) dev.portCandidates = [port = options.port] { return std::vector<std::string>{port}; };
    // The hardware version is identified only after the connection succeeds, whether the normal
    // firmware or update mode answered.
    mt::identifyDeviceVersion(dev);
    return exitcode::Ok;
}

struct FirmwareArgs {
    // The value is -1 until an ID is given. The install callback tells given from not given by the
    // option count, not by this value.
    int id = -1;
    std::string file;
    std::string version;
    std::string hardware;  // the hardware version a file's image is for; empty = ask
};

// Reads the file under kImageFileLimit. On failure, the reader's message, or a generic one naming
// the path, goes to err and the result is empty.
std::optional<std::string> readImageFile(const std::string& path, std::ostream& err) {
    auto read = util::readFileBounded(path, kImageFileLimit);
    if (!read.ok()) {
        err << read.messageOr(path + ": die Datei kann nicht gelesen werden.") << "\n";
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// The progress as the window's panel shows it: a bar redrawn in place on a
// terminal, one line per change otherwise (logs, pipes).
class ProgressPrinter {
public:
    // Whether stderr is a terminal decides the style, whatever stream is passed in.
    explicit ProgressPrinter(std::ostream& out) : out_(out), terminal_(isatty(STDERR_FILENO)) {}
    ~ProgressPrinter() { finish(); }

    void show(const std::string& label, int progress) {
        // Repeated calls with the same label and value print nothing, so the transfer loop may
        // report every step.
        if (label == label_ && progress == progress_) return;
        if (terminal_) {
            // A new label moves to a fresh line, leaving the previous bar finished above it.
            if (label != label_ && !label_.empty()) out_ << "\n";
            constexpr int kWidth = 30;
            // progress is taken as 0 to 100: 50 fills 15 of the 30 cells, and 100 fills all of
            // them.
            int filled = progress * kWidth / 100;
            out_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                 << std::string(static_cast<std::size_t>(kWidth - filled), '-') << "] ";
            char pct[8];
            // The number is right-aligned in three places, so 7 prints as "  7 %" and the bar
            // keeps its width.
            std::snprintf(pct, sizeof pct, "%3d %%", progress);
            out_ << pct << "  " << label << std::flush;
            // The bar line is left without a newline, and open_ records that finish() must close
            // it.
            open_ = true;
        } else {
            out_ << progress << " % " << label << "\n";
        }
        label_ = label;
        progress_ = progress;
    }
    // Before any other output, so that it does not land inside the bar.
    void finish() {
        if (open_) out_ << "\n" << std::flush;
        open_ = false;
    }

private:
    std::ostream& out_;
    bool terminal_;
    bool open_ = false;
    std::string label_;
    // -1 matches no progress value from 0 to 100, so the first show() always prints.
    int progress_ = -1;
};

// Sends the image with the bar on the session's error stream and reports the installed version on
// success. Any failure returns kFirmwareTransferFailed.
int runTransfer(DeviceSession& session, const mt::HexImage& image, int newVersion) {
    device::Device& dev = session.device();
    ProgressPrinter progress(session.err());
    mt::FirmwareTransfer transfer(dev, session.prompter());
    transfer.setLog([&](const std::string& line) {
        // Notes end the open bar first, so each note stands on its own line.
        progress.finish();
        session.err() << "Hinweis: " << line << "\n";
    });
    transfer.start(image, newVersion);
    mt::runFirmwareTransfer(transfer, dev.waiter(), [&](const mt::FirmwareTransfer& t) {
        // Only active or succeeded transfers are drawn, so a failed one leaves its last drawn
        // state as it was.
        if (t.active() || t.succeeded()) progress.show(t.label(), t.progress());
    });
    progress.finish();
    if (!transfer.succeeded()) return kFirmwareTransferFailed;
    // The version printed is the one the transfer reports as installed, not newVersion.
    session.err() << "Firmware " << mt::firmwareVersionText(static_cast<std::uint8_t>(transfer.installedVersion()))
                  << " ist installiert.\n";
    return exitcode::Ok;
}

// The answer to the hardware check as an exit code; Ok when the install may go on.
int hardwareExit(mt::HardwareCheck check) {
    switch (check) {
        case mt::HardwareCheck::Fits: return exitcode::Ok;
        case mt::HardwareCheck::Refused: return kImageRefused;
        case mt::HardwareCheck::Declined: return kCancelled;
    }
    // A value outside the three cases counts as cancelled.
    return kCancelled;
}

// Everything that can be checked without the device is checked first: both version texts, the file
// read and the whole HEX parse. A bad argument or image therefore never opens the device.
int installFromFile(const GlobalOptions& options, const FirmwareArgs& args) {
    auto version = mt::parseVersionText(args.version);
    if (!version) {
        std::cerr << "--version: erwartet wird Haupt- und Unterversion, etwa 2.1.\n";
        return exitcode::Usage;
    }
    // An empty --hardware leaves this unset, which by the field's rule means the hardware version
    // is asked for rather than given.
    std::optional<int> hardware;
    if (!args.hardware.empty()) {
        auto parsed = mt::parseVersionText(args.hardware);
        if (!parsed) {
            std::cerr << "--hardware: erwartet wird Haupt- und Unterversion, etwa 1.2.\n";
            return exitcode::Usage;
        }
        hardware = *parsed;
    }
    auto text = readImageFile(args.file, std::cerr);
    if (!text) return kImageFileError;
    // Checked whole before anything is sent to the device.
    auto parsed = mt::parseHexImage(*text);
    if (!parsed.ok()) {
        std::cerr << terminalText(parsed.error) << "\n";
        return kImageRefused;
    }
    DeviceSession session(options);
    // This comes before the open, so that a blank device may be offered for initialisation.
    session.writesToDevice();
    if (int code = openForFirmware(session, options); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    // The confirmations run in order: hardware, then install, then power button. Any refusal ends
    // the command before anything is sent to the device.
    if (int code = hardwareExit(mt::confirmHardware(hardware, dev, session.prompter())); code != exitcode::Ok)
        return code;
    // The file's version goes in with a software requirement of 0 and no server address.
    if (!mt::confirmInstall({*version, 0}, dev, session.prompter(), app::SoftwareVersion, "")) return kCancelled;
    if (!mt::confirmPowerButton(dev, session.prompter())) return kCancelled;
    return runTransfer(session, parsed.image, *version);
}

// The server's list for the connected device: the connection tests first,
// then the device, then the request.
struct DeviceListing {
    // The client is kept beside the access taken from it, so both live as long as the listing.
    std::unique_ptr<app::MakerServerClient> client;
    util::ServerAccess server;
    mt::FirmwareListResult list;
};

int listForDevice(const GlobalOptions& options, DeviceSession& session, DeviceListing& out) {
    out.client = serverClient(options);
    out.server = out.client->access();
    // The server tests run before the device is opened, so an offline machine fails without
    // touching the device.
    if (int code = checkServer(out.server); code != exitcode::Ok) return code;
    if (int code = openForFirmware(session, options); code != exitcode::Ok) return code;
    // The list is requested for the connected device's hardware version.
    out.list = mt::fetchFirmwareList(out.server.fetch, session.device().DeviceVersion);
    if (!out.list.ok()) {
        std::cerr << terminalText(out.list.error) << "\n";
        // requestFailed separates a failed request (ServerUnavailable) from any other listing
        // error (ServerRefused).
        return out.list.requestFailed ? exitcode::ServerUnavailable : exitcode::ServerRefused;
    }
    return exitcode::Ok;
}

int listFirmware(const GlobalOptions& options) {
    DeviceSession session(options);
    DeviceListing listing;
    if (int code = listForDevice(options, session, listing); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    const auto& list = listing.list;
    // This is the position of the entry matching the installed firmware. Each row's index is
    // compared with it below to mark that row.
    auto installed = mt::installedEntry(list.FirmwareList, dev.FirmwareVersion);
    if (options.json) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < list.FirmwareList.size(); ++i) {
            const auto& e = list.FirmwareList[i];
            entries.push_back({{"id", e.id},
                               {"version", mt::firmwareVersionText(e.FVersion)},
                               {"FVersion", e.FVersion},
                               {"HVersion", e.HVersion},
                               {"SVersion", e.SVersion},
                               {"installed", installed == i}});
        }
        // hardware_version is the raw DeviceVersion number, while installed_version is the
        // formatted text.
        nlohmann::ordered_json j{{"hardware_version", dev.DeviceVersion},
                                 {"installed_version", mt::installedVersionText(dev.FirmwareVersion)},
                                 {"firmware", entries}};
        std::cout << j.dump() << "\n";
        return exitcode::Ok;
    }
    std::cout << "aktuell installierte Firmware-Version: " << mt::installedVersionText(dev.FirmwareVersion) << "\n";
    if (list.FirmwareList.empty()) {
        std::cout << mt::texts::kNoFirmware << "\n";
        return exitcode::Ok;
    }
    std::cout << "   ID  Version\n";
    for (std::size_t i = 0; i < list.FirmwareList.size(); ++i) {
        const auto& e = list.FirmwareList[i];
        char id[16];
        // IDs are padded to five places so the table lines up under its header, and the installed
        // row gets a leading star.
        std::snprintf(id, sizeof id, "%5d", e.id);
        std::cout << (installed == i ? "*" : " ") << id << "  " << mt::firmwareListLine(e);
        // Rows that need a newer program than this one are still listed, only marked.
        if (e.SVersion > app::SoftwareVersion) std::cout << "  (benötigt eine neuere Version dieses Programms)";
        std::cout << "\n";
    }
    return exitcode::Ok;
}

// No device is needed here, and only the internet test, not the host test, runs before the fetch.
int showChangeLog(const GlobalOptions& options, int id) {
    auto client = serverClient(options);
    auto server = client->access();
    if (!server.connected()) {
        std::cerr << mt::texts::kNoConnection << "\n";
        return exitcode::ServerUnavailable;
    }
    auto reply = server.fetch(mt::changeLogPath(id));
    if (!reply.ok) {
        std::cerr << terminalText(reply.error) << "\n";
        return exitcode::ServerUnavailable;
    }
    std::cout << terminalText(reply.body);
    // A final newline is added only when the text lacks one, so an empty text prints nothing.
    if (!reply.body.empty() && reply.body.back() != '\n') std::cout << "\n";
    return exitcode::Ok;
}

int installFromServer(const GlobalOptions& options, int id) {
    DeviceSession session(options);
    session.writesToDevice();
    DeviceListing listing;
    // writesToDevice comes first because listForDevice opens the device.
    if (int code = listForDevice(options, session, listing); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    const auto& list = listing.list;
    auto& server = listing.server;
    const mt::TFirmware* entry = nullptr;
    // Without an early break, the last entry with that id is the one used.
    for (const auto& e : list.FirmwareList)
        if (e.id == id) entry = &e;
    if (!entry) {
        std::cerr << "Die Firmware " << id << " wird für dieses Gerät nicht angeboten (siehe firmware list).\n";
        return exitcode::Usage;
    }
    if (int code = hardwareExit(mt::confirmHardware(entry->HVersion, dev, session.prompter())); code != exitcode::Ok)
        return code;
    if (!mt::confirmInstall({entry->FVersion, entry->SVersion}, dev, session.prompter(), app::SoftwareVersion,
                            listing.client->settings().url))
        return kCancelled;
    if (!mt::confirmPowerButton(dev, session.prompter())) return kCancelled;
    // The image is downloaded only after all three confirmations.
    auto download = mt::downloadFirmwareImage(server.fetch, id);
    if (!download.ok()) {
        session.prompter().message(download.error, util::Icon::Error);
        // A damaged image gives kImageRefused, a failed request ServerUnavailable, and anything
        // else ServerRefused.
        return download.damaged ? kImageRefused : download.requestFailed ? exitcode::ServerUnavailable : exitcode::ServerRefused;
    }
    return runTransfer(session, download.image, entry->FVersion);
}

const CommandRegistration firmwareReg(80, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    // The callbacks share this storage, so the parsed values outlive the registrar.
    auto args = std::make_shared<FirmwareArgs>();
    auto* firmware = app.add_subcommand("firmware", "Firmware des Geräts aktualisieren");
    firmware->require_subcommand(1);

    auto* list = firmware->add_subcommand("list", "Firmware-Versionen, die der Server für das Gerät anbietet");
    list->callback([&options, &exit] { exit.value = listFirmware(options); });

    auto* changelog = firmware->add_subcommand("changelog", "Versions-Info einer Firmware vom Server");
    changelog->add_option("ID", args->id, "Kennung der Firmware (siehe firmware list)")->required();
    changelog->callback([args, &options, &exit] { exit.value = showChangeLog(options, args->id); });

    auto* install = firmware->add_subcommand("install", "Firmware-Version installieren (vom Server oder aus einer Datei)");
    auto* id = install->add_option("ID", args->id, "Kennung der Firmware auf dem Server (siehe firmware list)");
    auto* file = install->add_option("--file", args->file, "Intel-HEX-Datei statt einer Firmware vom Server")
                     ->type_name("FILE");
    auto* version = install->add_option("--version", args->version, "Version der Datei, etwa 2.1");
    auto* hardware = install->add_option("--hardware", args->hardware,
                                         "Hardware-Version, für die die Datei bestimmt ist, etwa 1.2 "
                                         "(ohne: eine Frage)");
    // These rules let the parser refuse bad combinations. --hardware and --version need --file,
    // and --file needs --version and excludes ID. So "install --file a.hex --version 2.1" passes,
    // while "install 5 --file a.hex" is refused.
    hardware->needs(file);
    file->excludes(id);
    file->needs(version);
    version->needs(file);
    install->callback([args, id, &options, &exit] {
        // A given file takes the file route. Otherwise an ID must have been given, which the
        // option count tells, since -1 is also its default.
        if (!args->file.empty()) {
            exit.value = installFromFile(options, *args);
            return;
        }
        if (id->count() == 0) {
            std::cerr << "Geben Sie die Kennung einer Firmware oder --file an.\n";
            exit.value = exitcode::Usage;
            return;
        }
        exit.value = installFromServer(options, args->id);
    });
});

}  // namespace
}  // namespace rivo::cli
