#pragma once
// The teach-in engine: the wizard's pages and the driver that captures,
// analyses and judges frames in four phases (protocol detection, toggle bit,
// system mask, RAW). A window and the terminal drive the same object: they
// call the page actions the user triggers and call tick() whenever the
// previous tick asked for it; every message and question goes through the
// Prompter, every page change through the front end's pageChanged().
#include <chrono>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/AnalysisState.h"
#include "analysis/DetectionStream.h"
#include "analysis/SignalAnnotation.h"
#include "remote/CaptureLink.h"
#include "remote/SaveSequence.h"
#include "remote/TeachLog.h"
#include "util/Clock.h"
#include "util/Prompter.h"

namespace rivo::remote {

// ReceiveState values of the driver.
enum class ReceiveState : std::uint8_t { Arm = 0, Poll = 1, Read = 2 };

// LearnPhase values.
enum class LearnPhase : std::uint8_t { None = 0, Detection = 1, ToggleBit = 2, SystemMask = 3, Raw = 4 };

enum class WizardPage {
    Main,        // the window's main view: no page shown
    Name,        // Panel1
    Detection,   // Panel2
    ToggleBit,   // Panel3
    SystemMask,  // Panel4
    Saving,      // Panel5
    RawResult,   // Panel6
};

// What the window shows; pageChanged() reports every change of it.
struct WizardView {
    WizardPage page = WizardPage::Main;
    bool result = false;   // the result sub-panel instead of the running one
    bool running = false;  // a phase runs ("Abbrechen" shown, "Zurück" disabled)
    bool rawModeChecked = false;  // Chk_RAW_Mode
    int progress = 0;             // the page's progress bar (may exceed 100)
    std::string protocolName;     // Lb_Protokoll2
    std::string modulationName;   // Lb_Modulation2
    std::string toggleBitText;    // Lb_ToggleBit
    // Panel6 (RAW result).
    bool nrc17 = false;     // chk_NRC17
    int ignoreBits = 0;     // Ed_IgnoreBits
    int ignoreBitsMax = 0;  // maximum of UpDown_IgnoreBits
    int tolerance = 0;      // Ed_Tolerance (0..10)
};

// One analysed capture, for progress output.
struct FrameInfo {
    LearnPhase phase = LearnPhase::None;
    int frame = 0;        // captures read in this phase (1-based)
    bool decoded = false;
    analysis::TProtocol entry;  // the newest entry (valid when decoded)
    // What the analysis recorded about the capture (for the signal view).
    std::shared_ptr<const analysis::AnnotatedAnalysis> annotation;
    int progress = 0;
    int matchCount = 0;
    int errorCount = 0;
};

// A capture the device stopped sending part-way: thrown away, not analysed.
struct LostCapture {
    LearnPhase phase = LearnPhase::None;
    int received = 0;   // lengths that arrived
    int announced = 0;  // lengths the device announced
};

// The line the log and the terminal show for a lost capture.
std::string lostCaptureText(const LostCapture& lost);

// The front end's side: shows pages and answers the two dialogs that are
// not plain message boxes. The defaults ask through the Prompter.
class TeachFrontEnd {
public:
    virtual ~TeachFrontEnd() = default;
    virtual void pageChanged(const WizardView&) {}
    virtual void frameAnalysed(const FrameInfo&) {}
    virtual void captureLost(const LostCapture&) {}
    // "Protokoll nicht erkannt": Retry ("Erkennung wiederholen"), Abort
    // ("Abbrechen") or Ignore ("RAW-Modus").
    virtual util::Button confirmRawMode(util::Prompter& prompter);
    // The same question when teach-in advises RAW mode early (frames longer
    // than a capture, one code for several keys): the reason is shown first.
    virtual util::Button confirmRawModeAdvised(util::Prompter& prompter, const std::string& advice);
    // "Standard-Vorlage verwenden?": Yes (standard) or No (determine anew).
    virtual util::Button confirmStandardMask(util::Prompter& prompter);
};

// The text of the two dialogs when asked as plain questions.
std::string rawModeQuestionText();
std::string standardMaskQuestionText();

class TeachIn {
public:
    static constexpr std::chrono::milliseconds kPollInterval{100};
    static constexpr std::chrono::milliseconds kAfterReadInterval{200};

    TeachIn(analysis::AnalysisState& state, CaptureLink& link, util::Prompter& prompter, util::Waiter& waiter,
            TeachLog& log, TeachFrontEnd& frontEnd);

    // --- the wizard's actions ---
    // "Profil erstellen" (after the question whether to save the current
    // profile): starts the log and shows the name page.
    void createProfile();
    // "Weiter" on the name page; false (with the message shown) when refused.
    bool confirmName(const std::string& name);
    // "Abbrechen" on the name page.
    void cancelName();
    // "Erkennung starten" on pages 2, 3 and 4; the run then needs tick().
    void startDetection(bool rawMode);
    void startToggleBit();
    void startSystemMask();
    // "Abbrechen" while a phase runs: the page in its start state.
    void cancelPhase();
    // "Weiter" after phase 1: the standard-template question where the
    // definition has one; true when it was taken (phases 2 and 3 skipped).
    bool nextAfterDetection();
    // "Weiter" after phase 2.
    void nextAfterToggleBit();
    // "Zurück" on the current page.
    void back();
    // Page 6 spin controls (kept within their ranges).
    void stepIgnoreBits(int delta);
    void stepTolerance(int delta);
    void setRawNrc17(bool on);
    // "Fertigstellen" on page 4 or 6: starts `save` with the profile name;
    // returns the message to show when the name cannot be stored.
    std::optional<std::string> finish(SaveSequence& save);
    // The log lines of "Fertigstellen" on page 4, also written when a
    // downloaded profile goes to the device the same way.
    void logFinish();
    // The save sequence ended: back to the main view.
    void saved();
    // The window closes: the run stops (the device keeps its capture armed).
    void close();

    // One step of the driver. Returns when the next tick is wanted; empty
    // when the run has stopped (phase ended, cancelled, or not running).
    std::optional<std::chrono::milliseconds> tick();

    bool running() const { return running_; }
    const WizardView& view() const { return view_; }
    const std::string& profileName() const { return name_; }
    LearnPhase learnPhase() const { return phase_; }
    ReceiveState receiveState() const { return receive_; }
    const analysis::DetectionCounters& counters() const { return counters_; }
    const analysis::TProtocol& currentProtocol() const { return s_.CurrentProtocol; }
    bool profileUnsaved() const { return profileUnsaved_; }

private:
    void arm();
    void poll();
    void readAndAnalyse();
    std::optional<std::vector<std::uint8_t>> readCapture();
    // Phase steps; each returns whether the run goes on.
    bool detectionStep();
    bool toggleBitStep();
    bool systemMaskStep();
    bool rawStep();
    bool giveUpDetection(const std::string& rawAdvice = {});
    void finishRaw();
    void showToggleResult(const std::string& text);
    void showMaskResult();
    void computeMask(const analysis::AProtocol& frames);
    void startFollowUpPhase(LearnPhase phase);
    void showPhasePage(WizardPage page);
    void showPage(WizardPage page);
    void showResult();
    void setProgress(int value);
    void leaveWizard();
    void changed();

    analysis::AnalysisState& s_;
    CaptureLink& link_;
    util::Prompter& prompter_;
    util::Waiter& waiter_;
    TeachLog& log_;
    TeachFrontEnd& frontEnd_;

    WizardView view_;
    std::string name_;
    analysis::DetectionCounters counters_;
    ReceiveState receive_ = ReceiveState::Arm;
    LearnPhase phase_ = LearnPhase::None;
    bool running_ = false;
    bool profileUnsaved_ = true;
    int framesInPhase_ = 0;
    // The step asked for the next capture at once (no pause after it).
    bool skipDelay_ = false;
    // The frame the detection step passed over as the end of a frame caught
    // late: the frame list no longer holds it, the signal view shows it.
    std::optional<analysis::TProtocol> passedOver_;
    bool inStep_ = false;
    bool pageChangePending_ = false;
    std::chrono::milliseconds interval_ = kPollInterval;
};

}  // namespace rivo::remote
