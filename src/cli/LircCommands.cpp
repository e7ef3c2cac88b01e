// rivomatic-cli lirc new|show|write|learn|keys: the LIRC configuration
// editor in the terminal, for the media PC without a desktop.
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "actions/ActionStorage.h"
#include "app/DataFiles.h"
#include "cli/DeviceSession.h"
#include "cli/WriteCheck.h"
#include "device/WriteCheck.h"
#include "lirc/KeyNames.h"
#include "lirc/LearnSession.h"
#include "lirc/LircDeviceData.h"
#include "lirc/LircFile.h"
#include "util/AtomicFile.h"
#include "util/Text.h"

namespace rivo::cli {
namespace {

using namespace rivo::lirc;


struct LircArgs {
    std::string file;
    std::string keys, templateName, key;
    std::string remote;  // of a file with several remotes, the one to work on
    std::string name;    // the remote's name in LIRC, for write
    bool force = false;
    // Each pair, such as linux/windows, is mutually exclusive at parse time; applyVariantOptions
    // turns whichever flag is set into a document setting.
    bool linux = false, windows = false, irman = false, uirt2 = false;
    bool configStrings = false, noConfigStrings = false;
    bool add = false;
    double timeoutSeconds = 0;  // 0: wait for key presses as long as it takes
};

std::optional<std::vector<T_Vorlage>> loadTemplates(util::Prompter& prompter) {
    // Looks for the key-names file among the program's data files; if none is found, the bare file
    // name is tried, relative to the working directory.
    auto path = app::findProgramDataFile(kKeyNamesFileName);
    std::vector<T_Vorlage> templates;
    if (auto error = LoadKeyNamesFromFile(path.value_or(std::string(kKeyNamesFileName)), templates)) {
        prompter.message(*error, util::Icon::Error);
        return std::nullopt;
    }
    return templates;
}

// The device's name and auto-configuration data for the file, read twice;
// a check other than Ok leaves the file unwritten.
device::WriteCheck deviceData(device::Device& dev, bool withAutoConfig, util::Prompter& prompter,
                              WriterDeviceData& out) {
    auto link = actions::deviceLink(dev);
    // The callback reads the device's action table and hands back the code of every on/off action
    // to the device-data reader.
    auto check = readWriterDeviceData(&dev, withAutoConfig, [&] {
        actions::ActionTable table;
        actions::readActionsFromDevice(link, table, prompter);
        std::vector<T6ByteArray> codes;
        for (const auto& a : table.OnOffActions) codes.push_back(a.Code);
        return codes;
    }, out);
    return check;
}

int save(LircDocument& doc, const std::string& file, const WriterDeviceData& data, util::Prompter& prompter,
         bool json) {
    // If the write fails, nothing is printed to stdout and the caller gets kFileError.
    if (auto error = saveFileTo(doc, file, data)) {
        prompter.message(*error, util::Icon::Error);
        return kFileError;
    }
    // Takes the remote name as it ends up in the file, derived from the document and the device
    // profile name; this is what is reported to the user.
    std::string name = remoteNameToWrite(doc, data.profileName);
    if (json)
        std::cout << nlohmann::json{{"file", file}, {"remote_name", name}, {"keys", doc.LircEntries.size()}}.dump()
                  << "\n";
    else
        std::cout << "Gespeichert: " << file << " (Name der Fernbedienung in LIRC: " << name << ")\n";
    return exitcode::Ok;
}

int newConfig(const GlobalOptions& options, const LircArgs& a) {
    TerminalPrompter prompter(options.yes, std::cin, std::cerr);
    // Exactly one of the two options is required: equal emptiness means that both or neither were
    // given.
    if (a.keys.empty() == a.templateName.empty()) {
        std::cerr << "Geben Sie entweder --keys oder --template an.\n";
        return exitcode::Usage;
    }
    // An existing file is only replaced with --force; without it nothing is read or written.
    if (!a.force && std::filesystem::exists(a.file)) {
        std::cerr << "Die Datei " << a.file << " existiert bereits (--force überschreibt sie).\n";
        return kFileError;
    }
    auto templates = loadTemplates(prompter);
    if (!templates) return kFileError;
    LircDocument doc;
    KeySetSelection selection(*templates, doc, true);
    if (!a.templateName.empty()) {
        // An unknown template name lists all template names on stderr and exits with Usage.
        int t = indexOfTemplate(*templates, a.templateName);
        if (t < 0) {
            std::cerr << "Unbekannte Vorlage \"" << a.templateName << "\". Vorlagen:\n";
            for (const auto& tpl : *templates) std::cerr << "  " << tpl.Name << "\n";
            return exitcode::Usage;
        }
        selection.loadTemplate(t, false);
    } else {
        // Each comma-separated name is trimmed. A standard name is added by its index; any other
        // name becomes an own key. The first error stops the whole command.
        for (const auto& raw : util::Explode(a.keys, ",")) {
            std::string name = util::trim(raw);
            int standard = indexOfKeyname(selection.available(), name);
            // A standard name keeps its description.
            auto result = standard >= 0 ? KeySetSelection::AddResult{std::nullopt, selection.addToSelection({standard}, -1).front()}
                                        : selection.addOwnKey(name, -1);
            if (result.error) {
                // An empty name, e.g. from "a,,b", gets the error text alone, without the name in
                // brackets.
                prompter.message(*result.error + (name.empty() ? "" : "\n(" + name + ")"), util::Icon::Warning);
                return exitcode::Usage;
            }
        }
    }
    // The chosen keys go into the document. A new file always gets config strings and Linux line
    // ends, and an empty WriterDeviceData because no device is involved.
    selection.accept(doc);
    doc.LircFileName = a.file;
    doc.WriteConfigStrings = true;
    doc.LinuxLineEnds = true;
    return save(doc, a.file, WriterDeviceData{}, prompter, options.json);
}

void printDocument(const LircDocument& doc, const std::vector<std::string>& remotes, bool json) {
    if (json) {
        // ordered_json keeps the keys in insertion order, so the JSON output has a fixed layout.
        nlohmann::ordered_json keys = nlohmann::ordered_json::array();
        for (const auto& e : doc.LircEntries) {
            nlohmann::ordered_json codes = nlohmann::ordered_json::array();
            for (const auto& c : e.Code) codes.push_back(T6ByteArrayToString(c));
            keys.push_back({{"name", e.KeyName}, {"remark", e.KeyHint}, {"codes", codes}});
        }
        nlohmann::ordered_json j{{"line_ends", doc.LinuxLineEnds ? "linux" : "windows"},
                                 {"driver", doc.LircDriver == LircDriverVariant::UIRT2 ? "uirt2" : "irman"},
                                 {"config_strings", doc.WriteConfigStrings},
                                 {"remote", doc.RemoteName},
                                 {"remotes", remotes},
                                 {"layout",
                                  {{"bits", doc.Layout.bits},
                                   {"pre_data_bits", doc.Layout.preDataBits},
                                   {"post_data_bits", doc.Layout.postDataBits}}},
                                 {"remarks", doc.Remarks},
                                 {"keys", keys}};
        std::cout << j.dump() << "\n";
        return;
    }
    std::cout << "Dateiformat: " << (doc.LinuxLineEnds ? "Linux" : "Windows") << ", LIRC-Treiber: "
              << (doc.LircDriver == LircDriverVariant::UIRT2 ? "UIRT2" : "IRMan")
              << ", Config-Strings: " << (doc.WriteConfigStrings ? "ja" : "nein") << "\n";
    std::cout << "Fernbedienung: " << doc.RemoteName;
    if (remotes.size() > 1) std::cout << " (eine von " << remotes.size() << " in der Datei)";
    std::cout << ", Bits: " << doc.Layout.bits << " (pre_data_bits " << doc.Layout.preDataBits << ", post_data_bits "
              << doc.Layout.postDataBits << ")\n";
    for (const auto& r : doc.Remarks) std::cout << "Bemerkung: " << r << "\n";
    for (const auto& e : doc.LircEntries) {
        std::string name = e.KeyName;
        // Pads the name to 25 characters and always leaves at least one space, e.g. a 30-character
        // name becomes 31.
        name.resize(std::max<std::size_t>(name.size() + 1, 25), ' ');
        // A key without codes gets blanks where the first code would go, and then its hint.
        std::cout << name << (e.Code.empty() ? std::string(12, ' ') : T6ByteArrayToString(e.Code.front()));
        if (!e.KeyHint.empty()) std::cout << "  # " << e.KeyHint;
        std::cout << "\n";
        // Every further code goes on its own line, indented to the padded width of the name.
        for (std::size_t i = 1; i < e.Code.size(); ++i)
            std::cout << std::string(name.size(), ' ') << T6ByteArrayToString(e.Code[i]) << "\n";
    }
}

void listRemotes(const std::vector<std::string>& names, std::ostream& out) {
    for (const auto& n : names) out << "  " << n << "\n";
}

// Loads the file's bytes; of a file with several remotes the one --remote
// names. Returns the exit code.
int loadConfig(LircDocument& doc, const LircArgs& a, const std::string& bytes, util::Prompter& prompter) {
    // Separates a remote that could not be chosen (Usage) from a file that could not be read or
    // parsed (kFileError).
    bool notChosen = false;
    // Picks the remote named by --remote. If --remote was not given or matches no name, the
    // available names are listed on stderr and the choice is declined.
    ChooseRemote choose = [&](const std::vector<std::string>& names) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == a.remote) return i;
        notChosen = true;
        if (a.remote.empty())
            std::cerr << "Die Datei enthält mehrere Fernbedienungen; wählen Sie eine mit --remote NAME:\n";
        else
            std::cerr << "Die Fernbedienung \"" << a.remote << "\" gibt es in der Datei nicht. Fernbedienungen:\n";
        listRemotes(names, std::cerr);
        return std::nullopt;
    };
    if (!loadLircBytes(doc, bytes, prompter, choose)) return notChosen ? exitcode::Usage : kFileError;
    // The loaded remote must carry the --remote name whenever one was given, regardless of whether
    // the chooser was consulted.
    if (!a.remote.empty() && doc.RemoteName != a.remote) {
        std::cerr << "Die Fernbedienung \"" << a.remote << "\" gibt es in der Datei nicht; sie heißt \""
                  << doc.RemoteName << "\".\n";
        return exitcode::Usage;
    }
    return exitcode::Ok;
}

// Reads the file once (it may be a pipe) and loads it as above.
int readConfig(LircDocument& doc, const LircArgs& a, util::Prompter& prompter) {
    auto read = readLircFileBytes(a.file);
    if (!read.ok()) {
        prompter.message(read.message, util::Icon::Error);
        return kFileError;
    }
    return loadConfig(doc, a, read.bytes, prompter);
}

int showConfig(const GlobalOptions& options, const LircArgs& a) {
    TerminalPrompter prompter(options.yes, std::cin, std::cerr);
    // The bytes are read only once and then used both to list the remotes and to load the chosen
    // one.
    auto read = readLircFileBytes(a.file);
    if (!read.ok()) {
        prompter.message(read.message, util::Icon::Error);
        return kFileError;
    }
    auto names = listLircRemotes(read.bytes);
    // Of several remotes, without a choice: which there are.
    if (names.size() > 1 && a.remote.empty()) {
        if (options.json) {
            std::cout << nlohmann::json{{"remotes", names}}.dump() << "\n";
        } else {
            std::cout << "Die Datei enthält mehrere Fernbedienungen (--remote NAME zeigt eine):\n";
            listRemotes(names, std::cout);
        }
        return exitcode::Ok;
    }
    LircDocument doc;
    if (int code = loadConfig(doc, a, read.bytes, prompter); code != exitcode::Ok) return code;
    // The list of names is passed along so the text output can say "one of N".
    printDocument(doc, names, options.json);
    return exitcode::Ok;
}

// A file that was read keeps its own variant unless an option says
// otherwise; a new file gets Linux line ends.
int loadForWriting(LircDocument& doc, const LircArgs& a, util::Prompter& prompter) {
    doc.LinuxLineEnds = true;
    doc.LircFileName = a.file;
    // A missing file is not an error for write: the file is created from an empty document with
    // the defaults set above.
    if (!std::filesystem::exists(a.file)) return exitcode::Ok;
    return readConfig(doc, a, prompter);
}

// Runs after loading, so every given option overrides the file's own setting; --name replaces the
// remote's name.
void applyVariantOptions(LircDocument& doc, const LircArgs& a) {
    if (a.linux) doc.LinuxLineEnds = true;
    if (a.windows) doc.LinuxLineEnds = false;
    if (a.irman) doc.LircDriver = LircDriverVariant::IRMan;
    if (a.uirt2) doc.LircDriver = LircDriverVariant::UIRT2;
    if (a.configStrings) doc.WriteConfigStrings = true;
    if (a.noConfigStrings) doc.WriteConfigStrings = false;
    if (!a.name.empty()) doc.RemoteName = a.name;
}

int writeConfig(const GlobalOptions& options, const LircArgs& a) {
    DeviceSession session(options);
    LircDocument doc;
    // The file is loaded and the options are applied before the device is opened, so problems with
    // the file end the command without touching the device.
    if (int code = loadForWriting(doc, a, session.prompter()); code != exitcode::Ok) return code;
    applyVariantOptions(doc, a);
    if (int code = session.open(); code != exitcode::Ok) return code;
    WriterDeviceData data;
    // Whether auto-configuration data is read depends on the config-strings setting that is in
    // force after the options have been applied.
    auto check = deviceData(session.device(), doc.WriteConfigStrings, session.prompter(), data);
    // A lost connection is reported in preference to whatever the check returned.
    if (!session.device().connected()) {
        return session.deviceLost();
    }
    if (check != device::WriteCheck::Ok) return reportedExitCode(session.prompter(), check, false);
    return save(doc, a.file, data, session.prompter(), options.json);
}

int listKeys(const GlobalOptions& options, const LircArgs& a) {
    TerminalPrompter prompter(options.yes, std::cin, std::cerr);
    auto templates = loadTemplates(prompter);
    if (!templates) return kFileError;
    // Without --template, template 0 is shown; the list printed further down starts at index 1.
    int t = a.templateName.empty() ? 0 : indexOfTemplate(*templates, a.templateName);
    if (t < 0) {
        std::cerr << "Unbekannte Vorlage \"" << a.templateName << "\".\n";
        // An unknown template prints no keys: the JSON output is an empty array, the template list
        // goes to stderr, and the exit code is Usage.
        t = -1;
    }
    if (options.json) {
        nlohmann::ordered_json j = nlohmann::ordered_json::array();
        if (t >= 0)
            for (const auto& k : (*templates)[static_cast<std::size_t>(t)].Keys)
                j.push_back({{"name", k.KeyName}, {"description", k.KeyHint}});
        std::cout << j.dump() << "\n";
    } else if (t >= 0) {
        for (const auto& k : (*templates)[static_cast<std::size_t>(t)].Keys) {
            std::string name = k.KeyName;
            name.resize(std::max<std::size_t>(name.size() + 1, 30), ' ');
            std::cout << name << k.KeyHint << "\n";
        }
    }
    if (t <= 0) {
        // In JSON mode the template list goes to stderr so that stdout carries only the JSON
        // array.
        std::ostream& where = t < 0 || options.json ? std::cerr : std::cout;
        where << "\nVorlagen (--template NAME):\n";
        for (std::size_t i = 1; i < templates->size(); ++i) where << "  " << (*templates)[i].Name << "\n";
    }
    return t < 0 ? exitcode::Usage : exitcode::Ok;
}

// What the user typed while keys are being pressed: "s" skips the key,
// "a" cancels. Only whole lines count. A line that starts with a digit is
// an answer typed ahead and stays for the next question.
enum class Typed { Nothing, Skip, Cancel };
Typed pollTyped() {
    // Once stdin has reached end of file, it is never polled again for the rest of the process.
    static bool closed = false;
    if (closed) return Typed::Nothing;
    // Lines already buffered by an earlier answer count as typed.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // Characters already held in the stream's buffer would not show up when the file descriptor is
    // polled, so they are checked separately.
    bool buffered = std::cin.rdbuf()->in_avail() > 0;
    // A zero timeout makes the poll return at once. POLLHUP also counts, so that peek can detect
    // end of file.
    if (!buffered && (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP)))) return Typed::Nothing;
    int next = std::cin.peek();
    if (next == std::char_traits<char>::eof()) {
        closed = true;
        return Typed::Nothing;
    }
    // The digit is left unread so that the next question receives it as its answer.
    if (std::isdigit(next)) return Typed::Nothing;
    std::string line;
    // The whole line is consumed; any text other than s or a is discarded.
    std::getline(std::cin, line);
    line = util::trim(line);
    if (line == "s" || line == "S") return Typed::Skip;
    if (line == "a" || line == "A") return Typed::Cancel;
    return Typed::Nothing;
}

void printProgress(const std::string& key, int progress) {
    // Maps 0–100 onto a 20-character bar at 5% per '#', e.g. 45 gives 9 '#' and 11 '.'.
    int filled = progress / 5;
    std::cout << "  " << key << " [" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(20 - filled), '.') << "] " << progress << "%\n"
              << std::flush;
}

// How learning one key in the terminal ended.
struct KeyEnd {
    // Defaults to a plain cancel without an unanswered question.
    LearnResult result = LearnResult::Cancelled;
    bool unanswered = false;  // nobody was there to answer the discard question
};

// "a", a time-out or a lost device: in a run that has learned keys, asks
// before discarding them, as a cancel does. Nothing means: go on learning
// this key. Without the device, "Nein" keeps what was learned.
std::optional<KeyEnd> cancelAsked(TerminalPrompter& prompter, bool askBeforeCancel, bool deviceGone) {
    // Without asking, i.e. for the first key or a single key, a cancel ends the key at once.
    if (!askBeforeCancel) return KeyEnd{};
    auto answer = prompter.askPerson(lirc::texts::kCancelRunQuestion, util::Buttons::YesNo, util::Icon::Question);
    // When no answer can be had, the run is cancelled and this is marked, so the caller can warn
    // that nothing was saved.
    if (!answer) return KeyEnd{LearnResult::Cancelled, true};
    // Yes means the learned keys are discarded.
    if (*answer == util::Button::Yes) return KeyEnd{};
    if (deviceGone) return KeyEnd{LearnResult::Stopped, false};
    return std::nullopt;
}

// Learns one key, as the learning dialog does.
KeyEnd learnKey(device::Device& dev, TerminalPrompter& prompter, T_LircEntry& entry, bool singleKeyMode, bool add,
                bool askBeforeCancel, double timeoutSeconds) {
    std::cout << "\n" << lirc::texts::kPressKey << ": " << entry.KeyName << "\n"
              << lirc::texts::kPressRepeatedly << "\n"
              << lirc::texts::kDoNotHold << "\n"
              << (singleKeyMode ? "(a + Eingabe: Abbrechen)\n"
                                : std::string("(s + Eingabe: Taste überspringen, a + Eingabe: komplett Abbrechen)\n"))
              << std::flush;
    // The session is begun here and ended after the loop; every break passes through
    // session.end().
    LearnSession session(actions::deviceLink(dev));
    session.begin();
    KeyEnd end;
    using Clock = std::chrono::steady_clock;
    auto lastPress = Clock::now();
    for (;;) {
        // The timeout counts from the start of the key, from the last evaluated code, or from the
        // last "No" to the cancel question.
        if (timeoutSeconds > 0 && Clock::now() - lastPress > std::chrono::duration<double>(timeoutSeconds)) {
            std::cerr << (askBeforeCancel ? "Kein Tastendruck empfangen.\n" : "Kein Tastendruck empfangen; abgebrochen.\n");
            if (auto cancelled = cancelAsked(prompter, askBeforeCancel, false)) {
                end = *cancelled;
                break;
            }
            // Restarts the timer after a "No", so the question is not asked again straight away.
            lastPress = Clock::now();
        }
        Typed typed = pollTyped();
        // In single-key mode "s" is consumed but ignored.
        if (typed == Typed::Skip && !singleKeyMode) {
            end.result = LearnResult::Skipped;
            break;
        }
        // After a "No", the loop carries on with a tick as if nothing had been typed.
        if (typed == Typed::Cancel) {
            if (auto cancelled = cancelAsked(prompter, askBeforeCancel, false)) {
                end = *cancelled;
                break;
            }
        }
        auto step = session.tick();
        // The connection is checked after every tick. A lost device always ends the key, either
        // cancelled or stopped.
        if (!dev.connected()) {
            std::cerr << device::kNoAnswer << "\n";
            end = *cancelAsked(prompter, askBeforeCancel, true);
            break;
        }
        if (!step.evaluated) {
            // Nothing has been evaluated yet: waits for the interval the session suggests, or the
            // default poll interval, and ticks again.
            dev.waiter().waitMs(static_cast<unsigned>(step.next.value_or(actions::KeyCodeCapture::kPollInterval).count()));
            continue;
        }
        // Any evaluated code counts as a key press for the timeout.
        lastPress = Clock::now();
        const auto& e = step.evaluation;
        if (e.step == LearnEvaluation::Step::Learned) {
            printProgress(entry.KeyName, 100);
            // With --add the learned code is added to the entry's codes; otherwise it replaces
            // them.
            storeLearned(entry, e, add);
            std::cout << "  OK\n" << std::flush;
            end.result = LearnResult::Learned;
            break;
        }
        if (e.step == LearnEvaluation::Step::Inconsistent) {
            // Any answer other than Retry ends the key with the result that
            // afterInconsistencyCancel gives for this mode.
            if (prompter.ask(inconsistencyMessage(singleKeyMode), util::Buttons::RetryCancel, util::Icon::Error) !=
                util::Button::Retry) {
                end.result = afterInconsistencyCancel(singleKeyMode);
                break;
            }
            // A retry starts the key over, so the progress bar goes back to 0.
            session.retry();
            printProgress(entry.KeyName, 0);
        } else {
            printProgress(entry.KeyName, e.progress);
        }
        // Pauses after every evaluated code before the session resumes listening.
        dev.waiter().waitMs(static_cast<unsigned>(LearnSession::kPauseAfterCode.count()));
        session.resume();
    }
    session.end();
    return end;
}

// Every key in turn. Returns the exit code when the run ends without
// writing the file; `stopped` is set when the device was lost and the user
// kept what was learned.
std::optional<int> learnAllKeys(device::Device& dev, TerminalPrompter& prompter, LircDocument& doc, const LircArgs& a,
                                bool& stopped) {
    // LearnAllRun decides which entry comes next from each key's result; a negative index ends the
    // run.
    LearnAllRun run(doc);
    bool unanswered = false;
    while (run.current() >= 0) {
        int i = run.current();
        // The discard question is asked only from the second entry on, because at entry 0 nothing
        // can have been learned yet.
        auto end = learnKey(dev, prompter, doc.LircEntries[static_cast<std::size_t>(i)], false, a.add, i != 0,
                            a.timeoutSeconds);
        // Both flags are overwritten on every key, so they describe only the key that ended the
        // run.
        unanswered = end.unanswered;
        stopped = end.result == LearnResult::Stopped;
        if (end.result == LearnResult::Skipped) dev.waiter().waitMs(300);
        run.next(end.result);
    }
    // The exit code depends on whether the device is still connected at the end.
    const int cancelled = dev.connected() ? kCancelled : exitcode::DeviceLost;
    if (run.cancelled()) {
        // Nobody said to discard them: what was learned is at least shown.
        if (unanswered)
            prompter.message(lirc::texts::learnedNotSaved(run.discarded()), util::Icon::Warning);
        else
            std::cout << "Abgebrochen; die Datei bleibt unverändert.\n";
        return cancelled;
    }
    // A device lost before any key was learned leaves nothing to save, so the file is not written.
    if (stopped && !doc.LircModified) return cancelled;  // nothing learned to keep
    return std::nullopt;
}

int learnConfig(const GlobalOptions& options, const LircArgs& a) {
    DeviceSession session(options);
    LircDocument doc;
    // Unlike write, learn needs an existing file with at least one key.
    if (int code = readConfig(doc, a, session.prompter()); code != exitcode::Ok) return code;
    doc.LircFileName = a.file;
    if (doc.LircEntries.empty()) {
        std::cerr << "Die Konfiguration enthält keine Tasten.\n";
        return exitcode::Usage;
    }
    // -1 means all keys are learned; otherwise it holds the index of the key named by --key.
    int single = -1;
    if (!a.key.empty()) {
        single = doc.indexOfKey(a.key);
        if (single < 0) {
            std::cerr << "Die Taste \"" << a.key << "\" gibt es in " << a.file << " nicht.\n";
            return exitcode::Usage;
        }
    }
    if (int code = session.open(); code != exitcode::Ok) {
        if (code == exitcode::NoDevice) session.prompter().message(lirc::texts::kNoDevice, util::Icon::Error);
        return code;
    }
    device::Device& dev = session.device();
    // Read before learning: a run that loses the device can still write
    // what it learned, with the device's name and data.
    WriterDeviceData data;
    // A failed check ends the command before any key is learned.
    if (auto check = deviceData(dev, doc.WriteConfigStrings, session.prompter(), data);
        check != device::WriteCheck::Ok)
        return reportedExitCode(session.prompter(), check, false);
    bool stopped = false;
    if (single >= 0) {
        auto end = learnKey(dev, session.prompter(), doc.LircEntries[static_cast<std::size_t>(single)], true, a.add,
                            false, a.timeoutSeconds);
        // In single-key mode a skip cannot happen, so any result other than Learned returns
        // without writing the file.
        if (end.result != LearnResult::Learned) return dev.connected() ? kCancelled : exitcode::DeviceLost;
    } else if (auto code = learnAllKeys(dev, session.prompter(), doc, a, stopped)) {
        return *code;
    }
    int code = save(doc, a.file, data, session.prompter(), options.json);
    // The file is saved, but the exit code still reports the device loss.
    if (code == exitcode::Ok && stopped) {
        std::cerr << "Die bis dahin angelernten Tasten sind gespeichert.\n";
        return exitcode::DeviceLost;
    }
    return code;
}

const CommandRegistration lircReg(60, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    // Every callback captures this shared pointer, so the argument fields outlive the registration
    // lambda until the callbacks run after parsing.
    auto a = std::make_shared<LircArgs>();
    auto* lirc = app.add_subcommand("lirc", "LIRC-Konfigurationsdateien (lircd.conf) erstellen und bearbeiten");
    // Exactly one subcommand of lirc must be given.
    lirc->require_subcommand(1);

    auto* neu = lirc->add_subcommand("new", "neue lircd.conf mit gewählten Tastennamen anlegen (ohne Codes)");
    neu->add_option("FILE", a->file, "lircd.conf")->required();
    neu->add_option("--keys", a->keys, "Tastennamen, durch Kommas getrennt");
    neu->add_option("--template", a->templateName, "Vorlage aus lirc_keynames.txt");
    neu->add_flag("--force", a->force, "eine vorhandene Datei überschreiben");
    // Each callback stores its result in exit.value; options and exit are captured by reference
    // and must outlive parsing.
    neu->callback([a, &options, &exit] { exit.value = newConfig(options, *a); });

    auto* show = lirc->add_subcommand("show", "Tasten, Codes und Bemerkungen einer lircd.conf zeigen");
    show->add_option("FILE", a->file, "lircd.conf")->required();
    show->add_option("--remote", a->remote, "von mehreren Fernbedienungen der Datei diese zeigen");
    show->callback([a, &options, &exit] { exit.value = showConfig(options, *a); });

    auto* learn = lirc->add_subcommand("learn", "IR-Codes der Tasten am Gerät anlernen und die Datei speichern");
    learn->add_option("FILE", a->file, "lircd.conf")->required();
    learn->add_option("--key", a->key, "nur diese Taste anlernen");
    learn->add_option("--remote", a->remote, "von mehreren Fernbedienungen der Datei diese anlernen");
    learn->add_flag("--add", a->add, "weiteren Code lernen statt den vorhandenen zu ersetzen");
    // The default of 0 means no timeout.
    learn->add_option("--timeout", a->timeoutSeconds, "abbrechen, wenn so viele Sekunden kein Tastendruck kommt");
    learn->callback([a, &options, &exit] { exit.value = learnConfig(options, *a); });

    auto* write = lirc->add_subcommand("write", "lircd.conf mit Name und Daten des Geräts (neu) schreiben");
    write->add_option("FILE", a->file, "lircd.conf")->required();
    write->add_option("--remote", a->remote, "von mehreren Fernbedienungen der Datei diese schreiben");
    write->add_option("--name", a->name, "Name der Fernbedienung in LIRC (sonst der der Datei bzw. des Geräts)");
    auto* lf = write->add_flag("--linux", a->linux, "Zeilenenden LF");
    // excludes makes the two flags of a pair mutually exclusive when the command line is parsed.
    write->add_flag("--windows", a->windows, "Zeilenenden CR LF")->excludes(lf);
    auto* irman = write->add_flag("--irman", a->irman, "Treiber-Variante IRMan (pre_data)");
    write->add_flag("--uirt2", a->uirt2, "Treiber-Variante UIRT2 (driver-Zeile)")->excludes(irman);
    auto* cs = write->add_flag("--config-strings", a->configStrings, "Config-Strings für easyVDR einfügen");
    write->add_flag("--no-config-strings", a->noConfigStrings, "keine Config-Strings")->excludes(cs);
    write->callback([a, &options, &exit] { exit.value = writeConfig(options, *a); });

    auto* keys = lirc->add_subcommand("keys", "vordefinierte Tastennamen und Vorlagen zeigen");
    keys->add_option("--template", a->templateName, "nur die Tasten dieser Vorlage");
    keys->callback([a, &options, &exit] { exit.value = listKeys(options, *a); });
});

}  // namespace
}  // namespace rivo::cli
