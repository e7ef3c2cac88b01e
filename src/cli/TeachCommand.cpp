// rivomatic-cli teach --name NAME: the teach-in wizard in the terminal. The
// pages print their headings and instructions, every analysed key press one
// progress line, questions are asked on the terminal, and the result is
// stored in the device with the same timed save sequence the window uses.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "analysis/Decoders.h"
#include "analysis/Definitions.h"
#include "app/AppPaths.h"
#include "app/DataFiles.h"
#include "cli/Commands.h"
#include "cli/DefinitionsLoader.h"
#include "cli/DeviceSession.h"
#include "cli/ProtocolJson.h"
#include "cli/WriteCheck.h"
#include "remote/ConfirmDialogs.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolCheck.h"
#include "remote/SaveSequence.h"
#include "remote/TeachIn.h"
#include "remote/TeachTexts.h"

namespace rivo::cli {
namespace {

using remote::WizardPage;
namespace text = remote::teach_text;

// Filled from the teach options below; raw only affects the first detection start, and log only
// takes effect when the app data folder can be used.
struct TeachOptions {
    std::string name;
    std::string backup;  // where the device's profile is saved first
    std::string definitions;
    bool raw = false;
    bool log = false;
    double timeoutSeconds = 0;  // 0: wait for key presses as long as it takes
};

// Exit code when the user left the wizard or no key press came in time.
constexpr int kTeachAborted = 1;

// Shown when the user chooses to save the device's profile first but gave no --backup; saveFirst
// then returns false.
inline constexpr const char* kNoBackupFile =
    "Das vorhandene Profil wurde nicht gespeichert: geben Sie mit --backup DATEI die Profildatei an "
    "(oder antworten Sie \"Nein\", um es ohne Sicherung zu überschreiben).";

// Receives the engine's callbacks: prints each page once when its view changes and one line per
// analysed signal, and answers the engine's questions through the terminal prompter. frames()
// counts every signal, decoded or not, and runPhase uses it for the time-out.
class TerminalFrontEnd : public remote::TeachFrontEnd {
public:
    TerminalFrontEnd(TerminalPrompter& prompter, const analysis::AnalysisState& s, std::ostream& out)
        : prompter_(prompter), s_(s), out_(out) {}

    // Repeated calls with the same page, result, running and RAW flags print nothing. Otherwise
    // the first match wins: a result, then a running phase, then the RAW result, saving and name
    // pages; any other page prints nothing but is still remembered.
    void pageChanged(const remote::WizardView& v) override {
        if (v.page == shownPage_ && v.result == shownResult_ && v.running == shownRunning_ &&
            v.rawModeChecked == shownRaw_)
            return;
        shownPage_ = v.page;
        shownResult_ = v.result;
        shownRunning_ = v.running;
        shownRaw_ = v.rawModeChecked;
        if (v.result)
            printResult(v);
        else if (v.running)
            printRunning(v);
        else if (v.page == WizardPage::RawResult)
            printRaw(v);
        else if (v.page == WizardPage::Saving)
            out_ << "\n" << text::kPageSaving << "\n";
        else if (v.page == WizardPage::Name)
            out_ << "\n== " << text::kPageName << " ==\n";
        out_ << std::flush;
    }

    void frameAnalysed(const remote::FrameInfo& f) override {
        // Counted before the decode check, so an undecodable signal also resets runPhase's
        // time-out.
        ++frames_;
        out_ << "  Signal " << f.frame << ": ";
        if (!f.decoded) {
            out_ << "nicht dekodierbar\n" << std::flush;
            return;
        }
        const auto& e = f.entry;
        out_ << analysis::modulationName(e.Modulation) << ", " << int(e.Bits) << " Bits, Coding " << int(e.Coding);
        if (auto name = analysis::codingName(s_, e.Coding); !name.empty()) out_ << " (" << name << ")";
        // Progress above 100 is shown as 100%.
        out_ << ", Code " << analysis::codeLogText(e.Code) << "  [" << std::min(f.progress, 100) << "%]\n"
             << std::flush;
    }

    void captureLost(const remote::LostCapture& lost) override {
        out_ << "  " << remote::lostCaptureText(lost) << "\n" << std::flush;
    }

    // Asked without advice: the default answer is choice 0, retry.
    util::Button confirmRawMode(util::Prompter&) override { return askRawMode(0); }

    // Teach-in advises RAW mode: that is the answer taken by default.
    util::Button confirmRawModeAdvised(util::Prompter& prompter, const std::string& advice) override {
        prompter.message(advice, util::Icon::Information);
        return askRawMode(2);
    }

    // Choices are retry, abort and RAW in that order; RAW maps to Ignore, and any answer other
    // than 0 or 2 is taken as Abort.
    util::Button askRawMode(int defaultChoice) {
        namespace t = remote::raw_mode_text;
        const int choice = prompter_.choose(std::string(t::kBold) + "\n" + t::kText,
                                            {t::kButtonRetry, t::kButtonAbort, t::kButtonRaw}, defaultChoice);
        switch (choice) {
        case 0: return util::Button::Retry;
        case 2: return util::Button::Ignore;
        default: return util::Button::Abort;
        }
    }

    // Choice 0 keeps the standard mask (Yes), choice 1 asks for a new one (No); any other answer
    // is Cancel.
    util::Button confirmStandardMask(util::Prompter&) override {
        namespace t = remote::standard_mask_text;
        const int choice = prompter_.choose(std::string(t::kHeading) + "\n" + t::kText + "\n" + t::kDetail1 +
                                                "\n" + t::kDetail2,
                                            {t::kButtonStandard, t::kButtonNew}, 0);
        if (choice == 0) return util::Button::Yes;
        if (choice == 1) return util::Button::No;
        return util::Button::Cancel;
    }

    int frames() const { return frames_; }

private:
    // Prints headings and hints for a phase that has started; other pages print nothing here.
    void printRunning(const remote::WizardView& v) {
        switch (v.page) {
        case WizardPage::Detection:
            out_ << "\n== " << text::kPageDetection << (v.rawModeChecked ? " (RAW-Modus)" : "") << " ==\n"
                 << text::kDetectionHint1 << "\n"
                 << text::kDetectionHint2 << "\n"
                 << text::kDetectionHint3 << "\n";
            break;
        case WizardPage::ToggleBit:
            out_ << "\n== " << text::kPageToggleBit << " ==\n"
                 << text::kToggleHint1 << "\n"
                 << text::kToggleHint2 << "\n"
                 << text::kToggleHint3 << "\n"
                 << text::kToggleHint4 << "\n";
            break;
        case WizardPage::SystemMask:
            out_ << "\n== " << text::kPageSystemMask << " ==\n" << text::kMaskHint1 << "\n" << text::kMaskHint2 << "\n";
            break;
        default: break;
        }
    }

    // A finished system mask opens the finished section; the toggle-bit result reuses the
    // detection success text.
    void printResult(const remote::WizardView& v) {
        switch (v.page) {
        case WizardPage::Detection:
            out_ << text::kDetectionSuccess << "\n"
                 << "Protokoll: " << v.protocolName << "\n"
                 << "Modulation: " << v.modulationName << "\n";
            break;
        case WizardPage::ToggleBit: out_ << text::kDetectionSuccess << "\n" << v.toggleBitText << "\n"; break;
        case WizardPage::SystemMask:
            out_ << "\n== " << text::kPageFinished << " ==\n" << text::kMaskFinished1 << "\n";
            break;
        default: break;
        }
    }

    void printRaw(const remote::WizardView& v) {
        out_ << "\n== " << text::kPageFinished << " ==\n"
             << text::kRawSettings << "\n"
             << "  erstes IR-Paket ignorieren: " << (v.nrc17 ? "ja" : "nein") << "\n"
             << "  Bits am Anfang ignorieren: " << v.ignoreBits << "\n"
             << "  Fehler-Toleranz: " << v.tolerance << "\n";
    }

    TerminalPrompter& prompter_;
    const analysis::AnalysisState& s_;
    std::ostream& out_;
    // Start as the Main page with all flags off, so the first view on any other page is printed.
    WizardPage shownPage_ = WizardPage::Main;
    bool shownResult_ = false, shownRunning_ = false, shownRaw_ = false;
    int frames_ = 0;
};

// Drives one phase until the engine stops; false when no key press came
// within the time-out.
bool runPhase(remote::TeachIn& engine, TerminalFrontEnd& fe, util::Waiter& waiter, double timeoutSeconds) {
    using clock = std::chrono::steady_clock;
    // The time-out counts from the start of the phase until the first signal, then from the latest
    // signal; on time-out the phase is cancelled and false returned.
    auto lastFrame = clock::now();
    int seen = fe.frames();
    while (auto next = engine.tick()) {
        if (fe.frames() != seen) {
            seen = fe.frames();
            lastFrame = clock::now();
        }
        if (timeoutSeconds > 0 &&
            std::chrono::duration<double>(clock::now() - lastFrame).count() > timeoutSeconds) {
            engine.cancelPhase();
            return false;
        }
        // The engine's requested delay is passed to the device's waiter as milliseconds.
        waiter.waitMs(static_cast<unsigned>(next->count()));
    }
    return true;
}

// Order: definitions, device opened for writing, the replace question with an optional backup, the
// log, the wizard loop, then the timed save. Returns kTeachAborted when the user leaves or no key
// comes in time, Usage for a refused name or save, the check's exit code when the save fails, else
// Ok.
int runTeach(const GlobalOptions& options, const TeachOptions& o) {
    analysis::AnalysisState s;
    if (int code = loadDefinitions(s, o.definitions); code != exitcode::Ok) return code;

    DeviceSession session(options);
    session.writesToDevice();
    if (int code = session.open(); code != exitcode::Ok) return code;
    device::Device& dev = session.device();
    // Both the analysis state and the access record carry the device's firmware version.
    s.FirmwareVersion = static_cast<std::uint8_t>(dev.FirmwareVersion);
    const remote::DeviceAccess access{dev.port(), dev.ComHandle, static_cast<std::uint8_t>(dev.FirmwareVersion)};

    // The window's question before a new profile replaces the device's one.
    // A terminal run has saved nothing to a file yet, so the profile counts
    // as unsaved whenever the device holds one.
    auto saveFirst = [&] {
        // Without --backup nothing is saved and the replace question gets false back from this
        // step.
        if (o.backup.empty()) {
            session.prompter().message(kNoBackupFile, util::Icon::Warning);
            return false;
        }
        auto saved = remote::saveDeviceProfile(dev, o.backup);
        if (saved.error) {
            session.prompter().message(*saved.error, util::Icon::Error);
            return false;
        }
        session.err() << "Profil \"" << saved.name << "\" gespeichert in " << o.backup << "\n";
        return true;
    };
    // Stop from the question ends the command before the engine is created.
    const std::string current = remote::getConfigNameFromDevice(access);
    if (remote::confirmReplaceByTeachIn(session.prompter(), current, true, saveFirst) == remote::Replace::Stop) {
        std::cerr << "Anlernen abgebrochen.\n";
        return kTeachAborted;
    }

    std::string logFile;
    if (o.log) {
        const std::string folder = app::appDataFolder();
        // logFile stays empty when the folder is unknown or cannot be created, and logging is then
        // off even with --log.
        if (!folder.empty() && app::ensureAppDataFolder(folder)) logFile = folder + "/" + remote::kLogFileName;
    }
    remote::TeachLog log(logFile);
    log.setEnabled(o.log && !logFile.empty());

    remote::PortCaptureLink link(dev.port(), dev.ComHandle);
    TerminalFrontEnd fe(session.prompter(), s, std::cout);
    util::Waiter& waiter = dev.waiter();
    remote::TeachIn engine(s, link, session.prompter(), waiter, log, fe);

    engine.createProfile();
    // The name is checked before any phase; a refused name ends with Usage.
    if (!engine.confirmName(o.name)) return exitcode::Usage;
    bool firstStart = true;
    // One step per view: a Main page means the user left, a system mask result or the RAW result
    // page ends the loop, a page without a result starts its phase, and one with a result moves
    // on.
    for (;;) {
        const remote::WizardView v = engine.view();
        if (v.page == WizardPage::Main) {
            std::cerr << "Anlernen abgebrochen.\n";
            return kTeachAborted;
        }
        if (v.page == WizardPage::SystemMask && v.result) break;
        if (v.page == WizardPage::RawResult) break;
        bool ran = true;
        if (v.page == WizardPage::Detection && !v.result) {
            // --raw applies only to the first start; later detection starts pass false.
            engine.startDetection(firstStart && o.raw);
            firstStart = false;
            ran = runPhase(engine, fe, waiter, o.timeoutSeconds);
        } else if (v.page == WizardPage::Detection) {
            engine.nextAfterDetection();
            // Still on Detection after moving on means the step did not advance, which is taken as
            // abort.
            if (engine.view().page == WizardPage::Detection) {
                std::cerr << "Anlernen abgebrochen.\n";
                return kTeachAborted;
            }
        } else if (v.page == WizardPage::ToggleBit && !v.result) {
            engine.startToggleBit();
            ran = runPhase(engine, fe, waiter, o.timeoutSeconds);
        } else if (v.page == WizardPage::ToggleBit) {
            engine.nextAfterToggleBit();
        } else if (v.page == WizardPage::SystemMask) {
            engine.startSystemMask();
            ran = runPhase(engine, fe, waiter, o.timeoutSeconds);
        }
        // ran turns false only when runPhase met the time-out.
        if (!ran) {
            std::cerr << "Es wurde keine Taste empfangen. Anlernen abgebrochen.\n";
            return kTeachAborted;
        }
    }

    remote::SaveSequence save(access, s.CurrentProtocol);
    // finish prepares the sequence over s.CurrentProtocol and returns a reason when it refuses,
    // which ends with Usage.
    if (auto refused = engine.finish(save)) {
        session.prompter().message(*refused, util::Icon::Warning);
        return exitcode::Usage;
    }
    remote::runSaveSequence(save, waiter);
    if (auto check = save.reportCheck(session.prompter(), session.device().connected()); check != device::WriteCheck::Ok)
        return exitCodeOf(check);
    // The read-back protocol replaces the taught one, so the summary shows what the device holds.
    s.CurrentProtocol = save.readBackProtocol();
    engine.saved();

    const auto caption = remote::describeProtocol(s.CurrentProtocol, s);
    if (options.json) {
        nlohmann::ordered_json j;
        j["name"] = save.readBackName();
        j["protocol_name"] = caption.protocolName;
        j["modulation_name"] = caption.modulationName;
        j["protocol"] = protocolJson(s.CurrentProtocol);
        std::cout << j.dump() << "\n";
    } else {
        std::cout << "Gespeichert im Gerät:\n"
                  << "  Name:       " << save.readBackName() << "\n"
                  << "  Protokoll:  " << caption.protocolName << "\n"
                  << "  Modulation: " << caption.modulationName << "\n";
    }
    return exitcode::Ok;
}

// Options live in a shared_ptr captured by the callback so they survive this lambda; --name is
// required, and the callback stores runTeach's result in exit.
CommandRegistration teachReg(40, [](CLI::App& app, GlobalOptions& options, ExitCode& exit) {
    auto o = std::make_shared<TeachOptions>();
    auto* cmd = app.add_subcommand("teach", "eine Fernbedienung anlernen und im Gerät speichern");
    cmd->add_option("--name", o->name, "Name des Profils (max. 16 Zeichen)")->required();
    cmd->add_option("--backup", o->backup,
                    "Profildatei (*.rcc), in die das vorhandene Profil zuvor gespeichert wird")
        ->type_name("FILE");
    cmd->add_flag("--raw", o->raw, "im RAW-Modus anlernen");
    cmd->add_flag("--log", o->log, "Anlern-Logdatei LearnRemote_Log.txt schreiben");
    cmd->add_option("--definitions", o->definitions, "Datei mit den Protokoll-Definitionen")->type_name("FILE");
    cmd->add_option("--timeout", o->timeoutSeconds, "Abbruch nach so vielen Sekunden ohne Tastendruck");
    cmd->callback([&options, &exit, o] { exit.value = runTeach(options, *o); });
});

}  // namespace
}  // namespace rivo::cli
