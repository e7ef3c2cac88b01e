// rivomatic-cli keycode, power list|add|remove, actions show|save|load: key
// capture, the power window and the action table in the terminal.
#include <csignal>
#include <atomic>
#include <iostream>
#include <nlohmann/json.hpp>

#include "actions/ActionDocument.h"
#include "actions/ActionEditing.h"
#include "actions/ActionStorage.h"
#include "actions/ActionTexts.h"
#include "actions/KeyCapture.h"
#include "cli/DeviceSession.h"
#include "device/WriteCheck.h"
#include "util/AtomicFile.h"

namespace rivo::cli {
namespace {

using namespace rivo::actions;
namespace texts = rivo::actions::texts;

// Exit codes beyond the connection's.
constexpr int kNoKeyPress = 13;    // --timeout passed without a key press
// Returned by readTable when the read did not complete, and by writeTable when a transfer fails
// while the device is still connected.
constexpr int kTransferError = 14; // the table could not be read or written completely
// 128 plus the signal number of SIGINT (2), the usual shell status for Ctrl-C; SIGTERM ends a
// capture with the same code because both signals share one handler.
constexpr int kInterrupted = 130;  // Ctrl-C

// Ctrl-C during a capture only asks the loop to stop, so that the stop
// command still reaches the device before the program ends.
std::atomic<bool> gInterrupted{false};
// The handler only sets the flag; captureOneCode receives its address and is the one that notices
// it and ends the capture.
extern "C" void onInterrupt(int) { gInterrupted = true; }

// Installs onInterrupt for SIGINT and SIGTERM for the lifetime of one object and puts the previous
// dispositions back when it is destroyed, so the handlers cover only the span of a single capture.
class InterruptGuard {
public:
    InterruptGuard() {
        // Clears a flag left from an earlier capture; otherwise a new capture would report
        // Interrupted at once.
        gInterrupted = false;
        // Value-initialised, so sa_flags is 0: neither SA_RESTART nor SA_RESETHAND is set, and the
        // handler stays installed after the first signal.
        struct sigaction sa {};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        // The previous dispositions are saved into the members so that the destructor can restore
        // them.
        sigaction(SIGINT, &sa, &oldInt_);
        sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~InterruptGuard() {
        // Runs on every return path of learnCode, so the earlier handlers are back in place before
        // any later device traffic.
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// One table line: each cell padded to its width in characters, not bytes
// ("Grün"), with no blanks at the end.
void printRow(const std::string& number, const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    std::string line;
    auto add = [&](const std::string& s, std::size_t width) {
        // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "Grün" is 5 bytes but
        // 4 characters.
        std::size_t chars = 0;
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80) ++chars;
        // Pads to the width with at least one blank. "Grün" in a 14-wide column gets 10 blanks; a
        // cell as long as its width or longer gets exactly one, so later columns shift but stay
        // apart.
        line += s + std::string(chars >= width ? 1 : width - chars, ' ');
    };
    // The number column is always 4 characters wide.
    add(number, 4);
    // widths must have at least as many entries as cells, since it is indexed by each cell's
    // position.
    for (std::size_t c = 0; c < cells.size(); ++c) add(cells[c], widths[c]);
    // Every add appends at least one blank, so there is always trailing padding to cut here.
    line.erase(line.find_last_not_of(' ') + 1);
    std::cout << line << "\n";
}

// Turns a fixed row of strings into the vector that printRow and the JSON fields take.
template <std::size_t N>
std::vector<std::string> cells(const std::array<std::string, N>& row) {
    return {row.begin(), row.end()};
}
// Same conversion for header rows held as C strings; each pointer becomes a std::string.
template <std::size_t N>
std::vector<std::string> cells(const std::array<const char*, N>& row) {
    return {row.begin(), row.end()};
}

// Outcome of one capture; code is meaningful only when exit is exitcode::Ok.
struct Captured {
    int exit = exitcode::Ok;
    T6ByteArray code{};
};

// Waits for one key press on the handset.
Captured learnCode(DeviceSession& session, double timeoutSeconds) {
    // Lives only until learnCode returns, so Ctrl-C is caught only while waiting for the key.
    InterruptGuard guard;
    session.err() << "Bitte eine Taste der Fernbedienung drücken (Abbruch mit Strg+C) ...\n";
    // Seconds become whole milliseconds by truncation: 2.5 gives 2500, 0.0004 gives 0.
    auto timeout = Millis(static_cast<long long>(timeoutSeconds * 1000));
    // The flag's address lets the capture loop end itself on Ctrl-C instead of the process being
    // killed mid-transfer.
    auto out = captureOneCode(deviceLink(session.device()), timeout, &gInterrupted, session.device().waiter());
    switch (out.end) {
    case CaptureEnd::Code: return {exitcode::Ok, out.code};
    case CaptureEnd::Timeout:
        session.err() << "Keine Taste empfangen.\n";
        return {kNoKeyPress, {}};
    case CaptureEnd::Interrupted:
        session.err() << "Abgebrochen.\n";
        return {kInterrupted, {}};
    // Whatever deviceLost returns becomes the exit code.
    case CaptureEnd::Disconnected: return {session.deviceLost(), {}};
    }
    // Reached only for a value of out.end outside the enumerators; it is treated like a timeout.
    return {kNoKeyPress, {}};
}

// Reads the table; on failure the message has been shown. A table that is
// written back or saved to a file is read twice (`twice`).
int readTable(DeviceSession& session, ActionTable& table, bool twice = false) {
    auto link = deviceLink(session.device());
    // With twice set, readActionsTwice is used instead of a single read.
    auto outcome = twice ? readActionsTwice(link, table, session.prompter())
                         : readActionsFromDevice(link, table, session.prompter());
    // The connection is checked before completeness, so a lost device yields deviceLost's code
    // even when the outcome says complete.
    if (!session.device().connected()) return session.deviceLost();
    return outcome.complete ? exitcode::Ok : kTransferError;
}

int writeTable(DeviceSession& session, const ActionTable& table) {
    auto result = saveActionsToDevice(deviceLink(session.device()), table, session.prompter());
    switch (result) {
    case SaveResult::Ok: return exitcode::Ok;
    // A table that does not fit is reported as a refusal, not as a transfer error.
    case SaveResult::TooLarge: return kRefused;
    case SaveResult::Incomplete: return kTransferError;  // nothing was sent
    case SaveResult::NoAnswer:
    // Both cases leave the switch and share the failure handling below.
    case SaveResult::NotTaken: break;
    }
    // The failure message is shown only while the device is still there; a lost device is reported
    // through deviceLost instead.
    if (session.device().connected()) session.prompter().message(texts::kTransferFailed, util::Icon::Error);
    // mayHoldPartialWrite decides from the result whether the device may now hold a partly written
    // table, and only then is the user told.
    if (mayHoldPartialWrite(result)) device::reportPartialWrite(session.prompter());
    // A disconnection takes precedence over kTransferError as the exit code.
    if (!session.device().connected()) return session.deviceLost();
    return kTransferError;
}

// The capacity depends on the device and firmware versions reported by the device.
int memorySize(device::Device& dev) { return ActionMemorySize(dev.DeviceVersion, dev.FirmwareVersion); }

void printMemory(const ActionTable& t, int size) {
    std::cout << "Speicher: " << countUsedActionMemory(t) << " von " << size << " Bytes belegt\n";
}

// An empty list prints only the fixed text, with no header row.
void printOnOffList(const ActionTable& t) {
    if (t.OnOffActions.empty()) {
        std::cout << texts::kNoOnOffAction << "\n";
        return;
    }
    // One width per column of kOnOffHeaders; the number column's width is fixed inside printRow.
    const std::vector<std::size_t> widths{14, 11, 11, 11};
    printRow("Nr", cells(kOnOffHeaders), widths);
    for (std::size_t i = 0; i < t.OnOffActions.size(); ++i)
        printRow(std::to_string(i + 1), cells(onOffRowTexts(t.OnOffActions[i])), widths);
}

// Each entry is onOffJson's object plus the same cell texts the terminal table shows; ordered_json
// keeps the keys in insertion order.
nlohmann::ordered_json onOffListJson(const ActionTable& t, int size) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& e : t.OnOffActions) {
        auto j = onOffJson(e);
        j["texts"] = cells(onOffRowTexts(e));
        list.push_back(j);
    }
    // The pairs form one object with the keys power, memory_used and memory_size.
    return {{"power", list}, {"memory_used", countUsedActionMemory(t)}, {"memory_size", size}};
}

// The power list as the list window shows it, or as JSON.
int showPowerList(const GlobalOptions& options, const ActionTable& table, int size) {
    // In JSON mode exactly one compact line is printed; otherwise the table and then the memory
    // line.
    if (options.json)
        std::cout << onOffListJson(table, size).dump() << "\n";
    else {
        printOnOffList(table);
        printMemory(table, size);
    }
    return exitcode::Ok;
}

// Read-only: a single read and no writesToDevice call.
int powerList(const GlobalOptions& options) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    ActionTable table;
    if (int code = readTable(session, table); code != exitcode::Ok) return code;
    return showPowerList(options, table, memorySize(session.device()));
}

struct PowerAddArgs {
    std::string code;
    // Exactly one of code, learn and any may be given (checked in powerAdd); on and off are
    // independent.
    bool learn = false, any = false, on = false, off = false;
    std::string ledOn = "none", ledOff = "none";
    double timeout = 0;
};

// "green" gives 1, "red" gives 2; any other word, including "none", gives 0.
int ledIndex(const std::string& word) { return word == "green" ? 1 : word == "red" ? 2 : 0; }

int powerAdd(const GlobalOptions& options, const PowerAddArgs& a) {
    // Counts the code sources: --learn alone gives 0+1+0 = 1 and passes; CODE together with --any
    // gives 2 and is a usage error.
    if (static_cast<int>(!a.code.empty()) + a.learn + a.any != 1) {
        std::cerr << "Genau eines angeben: CODE, --learn oder --any.\n";
        return exitcode::Usage;
    }
    OnOffInput in;
    in.codeText = a.code;
    in.allCodes = a.any;
    in.on = a.on;
    in.off = a.off;
    in.ledOn = ledIndex(a.ledOn);
    in.ledOff = ledIndex(a.ledOff);
    DeviceSession session(options);
    session.writesToDevice();
    // What can be refused without the device is refused before connecting;
    // a code still to be learned is checked once it has arrived.
    OnOffInput early = in;
    // Only the copy early gets "1"; in keeps the empty text and is validated again once the
    // capture has filled it.
    if (a.learn) early.codeText = "1";
    if (auto check = validateOnOff(early); !check.passed()) {
        session.prompter().message(check.text, util::Icon::Warning);
        return kRefused;
    }
    if (int code = session.open(); code != exitcode::Ok) return code;
    ActionTable table;
    // Read twice because the table is written back afterwards.
    if (int code = readTable(session, table, true); code != exitcode::Ok) return code;
    int size = memorySize(session.device());
    // The memory check comes before the capture, so no key press is asked for when the entry
    // cannot be stored.
    switch (checkAddOnOff(countUsedActionMemory(table), size)) {
    case AddCheck::Refuse: session.prompter().message(texts::kMemoryFull, util::Icon::Warning); return kRefused;
    case AddCheck::Ask:
        // Any answer other than Yes ends the command without writing.
        if (session.prompter().ask(texts::kMemoryNearFullOnOff, util::Buttons::YesNo, util::Icon::Question) != util::Button::Yes)
            return kCancelled;
        break;
    case AddCheck::Proceed: break;
    }
    if (a.learn) {
        Captured got = learnCode(session, a.timeout);
        if (got.exit != exitcode::Ok) return got.exit;
        // The captured bytes go through the same text form and validation as a typed CODE.
        in.codeText = codeText(got.code);
        // In JSON mode nothing extra is printed, so standard output holds only the final JSON.
        if (!options.json) std::cout << "Empfangen: " << in.codeText << "\n";
        if (auto check = validateOnOff(in); !check.passed()) {
            session.prompter().message(check.text, util::Icon::Warning);
            return kRefused;
        }
    }
    TOnOff entry = onOffFromInput(in);
    // Inserting at index size appends the entry as the last one.
    insertOnOffAction(table.OnOffActions, static_cast<int>(table.OnOffActions.size()), entry);
    if (int code = writeTable(session, table); code != exitcode::Ok) return code;
    // The list shown is the local table just written; the device is not read again.
    return showPowerList(options, table, size);
}

int powerRemove(const GlobalOptions& options, int number) {
    DeviceSession session(options);
    session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    ActionTable table;
    if (int code = readTable(session, table, true); code != exitcode::Ok) return code;
    // Valid numbers are 1 to size; with an empty list every number is refused and the message says
    // 0 exist.
    if (number < 1 || number > static_cast<int>(table.OnOffActions.size())) {
        session.err() << "Es gibt keine Schaltaktion Nr. " << number << " (" << table.OnOffActions.size()
                      << " vorhanden).\n";
        return kRefused;
    }
    // The 1-based number from the list becomes a 0-based index.
    delOnOffAction(table.OnOffActions, number - 1);
    if (int code = writeTable(session, table); code != exitcode::Ok) return code;
    return showPowerList(options, table, memorySize(session.device()));
}

// Captures and prints a code only; no table is read or written.
int keycode(const GlobalOptions& options, double timeout) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    Captured got = learnCode(session, timeout);
    if (got.exit != exitcode::Ok) return got.exit;
    if (options.json)
        std::cout << nlohmann::json{{"code", codeText(got.code)}}.dump() << "\n";
    else
        std::cout << codeText(got.code) << "\n";
    return exitcode::Ok;
}

void printActions(const ActionTable& t, int size, int firmware) {
    std::cout << "I/O-Pins:\n";
    // Pins are printed 1-based; directions are decoded by pinIsInput from PinDirections.
    for (int pin = 0; pin < kPinCount; ++pin) {
        bool input = pinIsInput(t.PinDirections, pin);
        std::cout << "  I/O-Pin " << pin + 1 << ": " << (input ? "Eingang" : "Ausgang");
        // Bit pin of PinInvert marks inversion and is shown for outputs only: PinInvert 0b100
        // marks I/O-Pin 3 if that pin is an output.
        if (!input && (t.PinInvert >> pin) & 1u) std::cout << ", invertiert (Ein=0V / Aus=5V)";
        std::cout << "\n";
    }
    // The note depends on the firmware alone, not on whether any inversion bit is set.
    if (!pinInversionWritable(firmware)) std::cout << "  (Invertierung erst ab Firmware 2.0)\n";
    std::cout << "\nEin-/Ausschalten:\n";
    printOnOffList(t);
    std::cout << "\nSchalt-Aktionen:\n";
    if (t.OutputActions.empty()) {
        std::cout << texts::kNoIoAction << "\n";
    } else {
        // One width per column of kActionHeaders.
        const std::vector<std::size_t> widths{14, 8, 9, 9, 13, 9, 7, 11, 11};
        printRow("Nr", cells(kActionHeaders), widths);
        for (std::size_t i = 0; i < t.OutputActions.size(); ++i) {
            printRow(std::to_string(i + 1), cells(actionRowTexts(t.OutputActions[i])), widths);
            // Each action is checked against the current pin directions; a conflict is printed
            // beneath its row.
            if (auto m = rowMismatch(t.OutputActions[i], t.PinDirections); m != Mismatch::None) {
                std::string text = mismatchMessage(m);
                // Newlines become blanks so that the warning stays on one indented line.
                for (auto& ch : text)
                    if (ch == '\n') ch = ' ';
                std::cout << "    ! " << text << "\n";
            }
        }
    }
    std::cout << "\n";
    printMemory(t, size);
}

// Display only, so a single read is enough.
int actionsShow(const GlobalOptions& options) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    ActionTable table;
    if (int code = readTable(session, table); code != exitcode::Ok) return code;
    int size = memorySize(session.device());
    if (options.json) {
        auto j = actionDocument(table);
        // texts and mismatch are attached by position, entry i of "actions" taking row i of
        // OutputActions.
        for (std::size_t i = 0; i < table.OutputActions.size(); ++i) {
            j["actions"][i]["texts"] = cells(actionRowTexts(table.OutputActions[i]));
            // Set for every row, including rows whose result is Mismatch::None.
            j["actions"][i]["mismatch"] = mismatchMessage(rowMismatch(table.OutputActions[i], table.PinDirections));
        }
        // Entry i of "power" gets the texts of OnOffActions row i.
        for (std::size_t i = 0; i < table.OnOffActions.size(); ++i) {
            j["power"][i]["texts"] = cells(onOffRowTexts(table.OnOffActions[i]));
        }
        j["memory_used"] = countUsedActionMemory(table);
        j["memory_size"] = size;
        std::cout << j.dump() << "\n";
        return exitcode::Ok;
    }
    printActions(table, size, session.device().FirmwareVersion);
    return exitcode::Ok;
}

// Read twice because the table goes to a file.
int actionsSave(const GlobalOptions& options, const std::string& file) {
    DeviceSession session(options);
    if (int code = session.open(); code != exitcode::Ok) return code;
    ActionTable table;
    if (int code = readTable(session, table, true); code != exitcode::Ok) return code;
    // An engaged result holds the error text; an empty one means the file was written.
    if (auto error = util::writeFileAtomically(file, actionDocumentText(table))) {
        session.prompter().message(*error, util::Icon::Error);
        return kFileError;
    }
    // The confirmation is text mode only; in JSON mode nothing is printed on success.
    if (!options.json)
        std::cout << table.OnOffActions.size() << " Ein-/Ausschalt-Aktionen und " << table.OutputActions.size()
                  << " Schalt-Aktionen gespeichert in " << file << "\n";
    return exitcode::Ok;
}

int actionsLoad(const GlobalOptions& options, const std::string& file) {
    // The whole document is checked before the device is even opened.
    auto read = util::readFileBounded(file, kDocumentFileLimit);
    if (!read.ok()) {
        // messageOr yields the read's own message if it has one, otherwise this text.
        std::cerr << read.messageOr("Die Datei " + file + " kann nicht gelesen werden.") << "\n";
        return kFileError;
    }
    auto parsed = parseActionDocument(read.bytes);
    // parseActionDocument yields either an ActionTable or a DocumentError; any error stops the
    // command before connecting.
    if (auto* bad = std::get_if<DocumentError>(&parsed)) {
        std::cerr << file << ": " << bad->text() << "\n";
        return kFileError;
    }
    // The reference points into parsed, which lives until the function returns.
    const ActionTable& table = std::get<ActionTable>(parsed);
    DeviceSession session(options);
    session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    // Only a warning: the table is still written, without the inversion.
    if (table.PinInvert != 0 && !pinInversionWritable(dev.FirmwareVersion))
        session.err() << "Hinweis: Die Invertierung der Ausgänge kann erst ab Firmware 2.0 gespeichert werden; "
                         "sie wird nicht übertragen.\n";
    // The device's current table is not read first; the loaded table is written as it stands.
    if (int code = writeTable(session, table); code != exitcode::Ok) return code;
    if (!options.json)
        std::cout << table.OnOffActions.size() << " Ein-/Ausschalt-Aktionen und " << table.OutputActions.size()
                  << " Schalt-Aktionen übertragen (" << countUsedActionMemory(table) << " von " << memorySize(dev)
                  << " Bytes).\n";
    return exitcode::Ok;
}

// One set of argument fields for all subcommands of this registration, kept alive by the
// shared_ptr copies held in the callbacks.
struct ActionArgs {
    double keyTimeout = 0;
    PowerAddArgs add;
    int removeNumber = 0;
    std::string saveFile, loadFile;
};

// Each callback stores its command's result in exit.value; options and exit are captured by
// reference.
const CommandRegistration actionsReg(50, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto args = std::make_shared<ActionArgs>();

    auto* key = app.add_subcommand("keycode", "auf einen Tastendruck warten und seinen Code (12 Hex-Ziffern) ausgeben");
    key->add_option("--timeout", args->keyTimeout, "Abbruch nach so vielen Sekunden ohne Tastendruck");
    key->callback([args, &options, &exit] { exit.value = keycode(options, args->keyTimeout); });

    auto* power = app.add_subcommand("power", "Tasten zum Ein- und Ausschalten des PCs");
    // require_subcommand(1) demands exactly one of list, add and remove after "power".
    power->require_subcommand(1);
    auto* list = power->add_subcommand("list", "Ein-/Ausschalt-Aktionen zeigen");
    list->callback([&options, &exit] { exit.value = powerList(options); });

    auto* add = power->add_subcommand("add", "Ein-/Ausschalt-Aktion hinzufügen und im Gerät speichern");
    // IsMember rejects any other word while parsing.
    const std::set<std::string> leds{"none", "green", "red"};
    // Optional positional; an empty string counts as not given in powerAdd's exactly-one check.
    add->add_option("CODE", args->add.code, "Fernbedienungs-Code, bis zu 12 Hex-Ziffern");
    add->add_flag("--learn", args->add.learn, "Code durch Tastendruck auf der Fernbedienung empfangen");
    add->add_flag("--any", args->add.any, "Aktion bei allen IR-Codes ausführen");
    add->add_flag("--on", args->add.on, "PC einschalten");
    add->add_flag("--off", args->add.off, "PC ausschalten");
    add->add_option("--led-on", args->add.ledOn, "LED-Bestätigung beim Einschalten")->check(CLI::IsMember(leds));
    add->add_option("--led-off", args->add.ledOff, "LED-Bestätigung beim Ausschalten")->check(CLI::IsMember(leds));
    add->add_option("--timeout", args->add.timeout, "mit --learn: Abbruch nach so vielen Sekunden");
    add->callback([args, &options, &exit] { exit.value = powerAdd(options, args->add); });

    auto* remove = power->add_subcommand("remove", "Ein-/Ausschalt-Aktion Nr. N löschen");
    // Required, and parsed as an int, so non-numbers fail at parse time.
    remove->add_option("N", args->removeNumber, "Nummer wie in 'power list'")->required();
    remove->callback([args, &options, &exit] { exit.value = powerRemove(options, args->removeNumber); });

    auto* actions = app.add_subcommand("actions", "I/O-Pins, Schalt-Aktionen und Eingangs-Events");
    // Exactly one of show, save and load must follow "actions".
    actions->require_subcommand(1);
    auto* show = actions->add_subcommand("show", "Pins, alle Aktionen und den belegten Speicher zeigen");
    show->callback([&options, &exit] { exit.value = actionsShow(options); });
    auto* save = actions->add_subcommand("save", "die ganze Tabelle als JSON-Dokument speichern");
    save->add_option("FILE", args->saveFile, "JSON-Datei")->required();
    save->callback([args, &options, &exit] { exit.value = actionsSave(options, args->saveFile); });
    auto* load = actions->add_subcommand("load", "JSON-Dokument prüfen und die ganze Tabelle ins Gerät schreiben");
    load->add_option("FILE", args->loadFile, "JSON-Datei")->required();
    load->callback([args, &options, &exit] { exit.value = actionsLoad(options, args->loadFile); });
});

}  // namespace
}  // namespace rivo::cli
