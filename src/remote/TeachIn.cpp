/*
 * Drives the wizard that teaches in a new remote: a name page, then phases that learn the protocol
 * or a raw image, the toggle bit and the system mask, then the save. A front end calls tick() on a
 * timer, and each tick advances a three-state receive cycle over the CaptureLink: arm the
 * receiver, poll for a capture's length, then read and analyse it. Each decoded frame goes to the
 * current phase's step, which updates the shared AnalysisState and counters, may ask the user
 * through the Prompter, and says whether the phase goes on. Page changes reach the front end
 * through changed(), held back during a step until that frame's report is out.
 */
#include "remote/TeachIn.h"

#include <algorithm>
#include <vector>

#include "analysis/Capture.h"
#include "analysis/CodeBits.h"
#include "analysis/CodingMatch.h"
#include "analysis/Decoders.h"
#include "analysis/ProtocolList.h"
#include "analysis/RawKeptBytes.h"
#include "remote/ConfirmDialogs.h"
#include "remote/ProfileName.h"
#include "remote/TeachTexts.h"

namespace rivo::remote {

using namespace analysis;
using util::Button;
using util::Buttons;
using util::Icon;
namespace text = teach_text;

namespace {

// Reused by the toggle phase: its sixth failed comparison ends that phase.
constexpr int kDetectionMaxErrors = 5;
// The toggle phase ends once the protocol list reaches index 6.
constexpr int kToggleFrames = 6;
// Progress is checked before it is raised, so the toggle phase fails on the frame after 15 steps
// (105 > 99).
constexpr int kToggleProgressStep = 7;
// The mask phase ends after 25 matching frames, when progress reaches 100.
constexpr int kMaskProgressStep = 4;
// The tenth mismatch in the mask phase asks whether to start over.
constexpr int kMaskMaxErrors = 9;
constexpr int kMaxProgress = 99;
// Raw mode compares five consecutive images.
constexpr int kRawFrames = 5;
constexpr int kRawProgressStep = 5;
// Upper bound of the tolerance field on the raw result page.
constexpr int kMaxTolerance = 10;
// Blocking wait after each decoded frame's step.
constexpr unsigned kStepDelayMs = 100;

}  // namespace

// What a phase step decided.
enum class StepOutcome { Stop, Continue };

// Names which dialog button stands for which choice; Ignore is the one that switches to raw mode.
std::string rawModeQuestionText() {
    return std::string(raw_mode_text::kBold) + "\n\n" + raw_mode_text::kText + "\n\n" +
           raw_mode_text::kButtonRetry + " = " + util::buttonName(Button::Retry) + ", " +
           raw_mode_text::kButtonAbort + " = " + util::buttonName(Button::Abort) + ", " +
           raw_mode_text::kButtonRaw + " = " + util::buttonName(Button::Ignore);
}

// Yes takes the standard mask, No learns a new one.
std::string standardMaskQuestionText() {
    return std::string(standard_mask_text::kHeading) + "\n\n" + standard_mask_text::kText + "\n\n" +
           standard_mask_text::kDetail1 + "\n" + standard_mask_text::kDetail2 + "\n\n" +
           standard_mask_text::kButtonStandard + " = " + util::buttonName(Button::Yes) + ", " +
           standard_mask_text::kButtonNew + " = " + util::buttonName(Button::No);
}

// For example 3 of 40 announced lengths gives "(3 von 40 Längen empfangen)".
std::string lostCaptureText(const LostCapture& lost) {
    return "Unvollständiges Signal verworfen (" + std::to_string(lost.received) + " von " +
           std::to_string(lost.announced) + " Längen empfangen). Bitte die Taste erneut drücken.";
}

Button TeachFrontEnd::confirmRawMode(util::Prompter& prompter) {
    return prompter.ask(rawModeQuestionText(), Buttons::AbortRetryIgnore, Icon::Warning);
}

Button TeachFrontEnd::confirmRawModeAdvised(util::Prompter& prompter, const std::string& advice) {
    prompter.message(advice, Icon::Information);
    return confirmRawMode(prompter);
}

Button TeachFrontEnd::confirmStandardMask(util::Prompter& prompter) {
    return prompter.ask(standardMaskQuestionText(), Buttons::YesNo, Icon::Question);
}

TeachIn::TeachIn(AnalysisState& state, CaptureLink& link, util::Prompter& prompter, util::Waiter& waiter,
                 TeachLog& log, TeachFrontEnd& frontEnd)
    : s_(state), link_(link), prompter_(prompter), waiter_(waiter), log_(log), frontEnd_(frontEnd) {
    // The state logs through this object's log from here on, so the log must outlive every use of
    // the state.
    s_.Log = &log_;
}

// ---------------------------------------------------------------- wizard

void TeachIn::createProfile() {
    // Stops any phase still running before the name page is shown.
    running_ = false;
    log_.begin();
    name_.clear();
    showPage(WizardPage::Name);
}

bool TeachIn::confirmName(const std::string& name) {
    // A refused name is shown as a warning; the page and the stored name stay as they were.
    if (auto refused = checkWizardName(name)) {
        prompter_.message(*refused, Icon::Warning);
        return false;
    }
    name_ = name;
    showPhasePage(WizardPage::Detection);
    return true;
}

void TeachIn::cancelName() { leaveWizard(); }

void TeachIn::startDetection(bool rawMode) {
    // Resets the shared detection state and counters before the phase starts.
    startProtocolDetection(s_, counters_, rawMode);
    phase_ = rawMode ? LearnPhase::Raw : LearnPhase::Detection;
    // The next tick arms the receiver.
    receive_ = ReceiveState::Arm;
    framesInPhase_ = 0;
    running_ = true;
    view_.page = WizardPage::Detection;
    view_.rawModeChecked = rawMode;
    view_.result = false;
    view_.running = true;
    view_.progress = 0;
    changed();
}

void TeachIn::startToggleBit() { startFollowUpPhase(LearnPhase::ToggleBit); }

void TeachIn::startSystemMask() { startFollowUpPhase(LearnPhase::SystemMask); }

// Phases 2 and 3 compare each frame with the learned protocol first, so it
// becomes entry 0; the mask phase starts from an empty mask.
void TeachIn::startFollowUpPhase(LearnPhase phase) {
    receive_ = ReceiveState::Arm;
    // Entry 0 is the learned protocol, pushed after the list is reset.
    initTProtocol(s_, 0);
    s_.Protocols.push_back(s_.CurrentProtocol);
    // The mask phase starts from an empty mask on entry 0.
    if (phase == LearnPhase::SystemMask) s_.Protocols[0].Mask = {};
    s_.ProtocolIndex = 0;
    counters_.Progress = 0;
    phase_ = phase;
    log_.blank();
    log_.line(phase == LearnPhase::ToggleBit ? text::kLogStartToggle : text::kLogStartMask);
    log_.blank();
    readFramesAsLearned(s_);
    // A remote learned in NRC17 mode keeps it; a Sonavis remote keeps "AS".
    s_.NRC17State = 0;
    // NRC17 value 1 sets NRC17State 2, which makes arm() send "AB"; value 2 sets SonavisMode,
    // which makes it send "AS".
    if (s_.CurrentProtocol.NRC17 == 1)
        s_.NRC17State = 2;
    else if (s_.CurrentProtocol.NRC17 == 2)
        s_.SonavisMode = true;
    // The learned entry already counts as one match.
    counters_.MatchCount = 1;
    counters_.ErrorCount = 0;
    framesInPhase_ = 0;
    running_ = true;
    view_.page = phase == LearnPhase::ToggleBit ? WizardPage::ToggleBit : WizardPage::SystemMask;
    view_.result = false;
    view_.running = true;
    view_.progress = 0;
    changed();
}

void TeachIn::cancelPhase() {
    // Does nothing when no phase runs; otherwise stops and shows the same page fresh.
    if (!running_) return;
    running_ = false;
    showPhasePage(view_.page);
}

bool TeachIn::nextAfterDetection() {
    // Returns true only when the standard mask is taken: the toggle and mask phases are skipped
    // and the mask page shows its result. Closing the question keeps the detection page.
    if (offersStandardTemplate(s_.CurrentProtocol)) {
        switch (frontEnd_.confirmStandardMask(prompter_)) {
        case Button::Yes:
            applyStandardTemplate(s_.CurrentProtocol);
            // ErkennungFertig: the template's mask gives the system code.
            calcSystemCode(s_.CurrentProtocol);
            view_.page = WizardPage::SystemMask;
            view_.running = false;
            showResult();
            return true;
        case Button::No: showPhasePage(WizardPage::ToggleBit); return false;
        default: return false;
        }
    }
    showPhasePage(WizardPage::ToggleBit);
    return false;
}

void TeachIn::nextAfterToggleBit() { showPhasePage(WizardPage::SystemMask); }

void TeachIn::back() {
    // Detection with a result runs detection again, without one it leaves the wizard. Toggle page
    // clears the learned bit first. Mask and raw result pages go back to detection in raw mode,
    // redo the mask page if it has a result, and otherwise return to the toggle page.
    if (running_) return;  // "Zurück" is disabled while a phase runs
    switch (view_.page) {
    case WizardPage::Name: leaveWizard(); break;
    case WizardPage::Detection:
        if (view_.result)
            showPhasePage(WizardPage::Detection);
        else
            leaveWizard();
        break;
    case WizardPage::ToggleBit:
        s_.CurrentProtocol.ToggleBit = 0;
        showPhasePage(view_.result ? WizardPage::ToggleBit : WizardPage::Detection);
        break;
    case WizardPage::SystemMask:
    case WizardPage::RawResult:
        if (s_.RawMode)
            showPhasePage(WizardPage::Detection);
        else if (view_.page == WizardPage::SystemMask && view_.result)
            showPhasePage(WizardPage::SystemMask);
        else
            showPhasePage(WizardPage::ToggleBit);
        break;
    default: break;
    }
}

void TeachIn::stepIgnoreBits(int delta) {
    // The upper bound is floored at 0 so clamp keeps lo <= hi; with a maximum of 4, 3 + 5 gives 4.
    view_.ignoreBits = std::clamp(view_.ignoreBits + delta, 0, std::max(0, view_.ignoreBitsMax));
    changed();
}

void TeachIn::stepTolerance(int delta) {
    view_.tolerance = std::clamp(view_.tolerance + delta, 0, kMaxTolerance);
    changed();
}

void TeachIn::setRawNrc17(bool on) {
    view_.nrc17 = on;
    changed();
}

std::optional<std::string> TeachIn::finish(SaveSequence& save) {
    // On the raw result page the field values go into the protocol: ignore bits into Mode,
    // tolerance into EPS, the NRC17 box as 1 or 0. They are written before the name check, so a
    // refused name keeps them.
    if (view_.page == WizardPage::RawResult) {
        s_.CurrentProtocol.Mode = static_cast<std::uint8_t>(view_.ignoreBits);
        s_.CurrentProtocol.EPS = static_cast<std::uint8_t>(view_.tolerance);
        s_.CurrentProtocol.NRC17 = view_.nrc17 ? 1 : 0;
    } else {
        logFinish();
    }
    // A refused name comes back and the page stays; otherwise the wizard shows the saving page and
    // the profile counts as unsaved.
    if (auto refused = save.start(name_)) return refused;
    running_ = false;
    profileUnsaved_ = true;
    showPage(WizardPage::Saving);
    return std::nullopt;
}

void TeachIn::logFinish() {
    log_.blank();
    log_.line(text::kLogFinish);
}

// Called after a successful save: the name is dropped and the main page shown.
void TeachIn::saved() {
    name_.clear();
    leaveWizard();
}

// Only stops ticking; the page and view are left as they are.
void TeachIn::close() { running_ = false; }

// Unlike showPage(), also resets the phase progress, so the phase can be run again from zero.
void TeachIn::showPhasePage(WizardPage page) {
    counters_.Progress = 0;
    view_.progress = 0;
    view_.page = page;
    view_.result = false;
    view_.running = false;
    changed();
}

void TeachIn::showPage(WizardPage page) {
    view_.page = page;
    view_.result = false;
    view_.running = false;
    changed();
}

void TeachIn::showResult() {
    view_.result = true;
    view_.running = false;
    changed();
}

void TeachIn::leaveWizard() {
    running_ = false;
    showPage(WizardPage::Main);
}

void TeachIn::setProgress(int value) { view_.progress = value; }

// A page that a frame's step opens is shown after that frame's report, so a
// front end lists every frame under the page it belongs to.
void TeachIn::changed() {
    // Inside a step the change is only marked; readAndAnalyse() sends it after the frame report.
    if (inStep_)
        pageChangePending_ = true;
    else
        frontEnd_.pageChanged(view_);
}

// ---------------------------------------------------------------- driver

std::optional<std::chrono::milliseconds> TeachIn::tick() {
    // A stopped wizard returns no interval, which ends the timer.
    if (!running_) return std::nullopt;
    // Reset every tick; only a whole read lengthens it.
    interval_ = kPollInterval;
    setProgress(counters_.Progress);
    switch (receive_) {
    case ReceiveState::Arm: arm(); break;
    case ReceiveState::Poll: poll(); break;
    case ReceiveState::Read: readAndAnalyse(); break;
    }
    // A step may have stopped the phase during this tick.
    if (!running_) return std::nullopt;
    return interval_;
}

void TeachIn::arm() {
    // The arming command follows the mode: "AB" for the second NRC17 packet, "AS" for Sonavis,
    // "AA" otherwise.
    if (s_.NRC17State > 1)
        link_.send("AB");
    else if (s_.SonavisMode)
        link_.send("AS");
    else
        link_.send("AA");
    receive_ = ReceiveState::Poll;
}

void TeachIn::poll() {
    const int n = requestCapture(link_);
    // Zero or less means no capture yet; the state stays Poll so the next tick asks again.
    if (n <= 0) return;
    s_.IR_BufferLength = n;
    receive_ = ReceiveState::Read;
}

// A device that stops sending mid-capture loses that capture; the user
// learns of it, so that a press that seems to do nothing has a reason.
std::optional<std::vector<std::uint8_t>> TeachIn::readCapture() {
    auto read = readCaptureLengths(link_, s_.IR_BufferLength);
    // A whole read hands the lengths back; otherwise the frame is dropped, logged and reported
    // with the counts received and announced.
    if (read.whole()) return std::move(read.ticks);
    const LostCapture lost{phase_, static_cast<int>(read.ticks.size()), read.announced};
    log_.line(lostCaptureText(lost));
    frontEnd_.captureLost(lost);
    return std::nullopt;
}

void TeachIn::readAndAnalyse() {
    // Set first, so every way out, a lost capture included, re-arms on the next tick.
    receive_ = ReceiveState::Arm;
    const auto ticks = readCapture();
    if (!ticks) return;
    interval_ = kAfterReadInterval;
    // Counts only whole captures.
    ++framesInPhase_;
    FrameInfo info;
    info.phase = phase_;
    info.frame = framesInPhase_;
    // Stored, logged and analysed as always, with what the analysis decides
    // written down for the signal view, up to the step's last analysis of it.
    CaptureAnnotator annotator(s_);
    info.decoded = annotator.analyse(*ticks);
    // Whether a step ran decides the delay at the end.
    const bool stepped = info.decoded;
    StepOutcome outcome = StepOutcome::Continue;
    inStep_ = true;
    // An undecoded frame only counts in detection, where enough of them lead to the raw-mode
    // question; other phases skip it.
    if (!info.decoded && phase_ == LearnPhase::Detection && undecodedFrameStep(s_, counters_).giveUp)
        outcome = giveUpDetection() ? StepOutcome::Continue : StepOutcome::Stop;
    if (info.decoded) {
        switch (phase_) {
        case LearnPhase::Detection: outcome = detectionStep() ? StepOutcome::Continue : StepOutcome::Stop; break;
        case LearnPhase::ToggleBit: outcome = toggleBitStep() ? StepOutcome::Continue : StepOutcome::Stop; break;
        case LearnPhase::SystemMask: outcome = systemMaskStep() ? StepOutcome::Continue : StepOutcome::Stop; break;
        case LearnPhase::Raw: outcome = rawStep() ? StepOutcome::Continue : StepOutcome::Stop; break;
        case LearnPhase::None: outcome = StepOutcome::Stop; break;
        }
    }
    auto annotation = std::make_shared<AnnotatedAnalysis>(annotator.finish());
    // The step may have started over with this frame as the first one.
    info.decoded = info.decoded && annotation->decoded;
    // A passed-over entry from the detection step is reported before the current list entry; the
    // index is range-checked because steps resize the list.
    if (info.decoded && passedOver_)
        info.entry = *passedOver_;
    else if (info.decoded && s_.ProtocolIndex >= 0 && s_.ProtocolIndex < static_cast<int>(s_.Protocols.size()))
        info.entry = s_.Protocols[s_.ProtocolIndex];
    // Cleared so it cannot carry over to the next frame.
    passedOver_.reset();
    info.annotation = std::move(annotation);
    info.progress = counters_.Progress;
    info.matchCount = counters_.MatchCount;
    info.errorCount = counters_.ErrorCount;
    setProgress(counters_.Progress);
    frontEnd_.frameAnalysed(info);
    inStep_ = false;
    // The page a step opened is sent after frameAnalysed, so the frame is listed under the page it
    // belonged to.
    if (pageChangePending_) {
        pageChangePending_ = false;
        changed();
    }
    if (outcome == StepOutcome::Stop) {
        running_ = false;
        return;
    }
    // No wait after an undecoded frame or when the step asked the user or started over.
    if (!stepped || skipDelay_) {
        skipDelay_ = false;
        return;
    }
    waiter_.waitMs(kStepDelayMs);
}

// Phase 1 runs the shared per-frame detection step; what it asks of the user
// and the pages it opens are handled here.
bool TeachIn::detectionStep() {
    const DetectionStepResult r = protocolDetectionStep(s_, counters_);
    passedOver_ = r.passedOver;
    // A prompted message is a warning, any other an information.
    if (!r.message.empty()) prompter_.message(r.message, r.prompted ? Icon::Warning : Icon::Information);
    // After a prompt the phase goes on without the step delay.
    if (r.prompted) {
        skipDelay_ = true;
        return true;
    }
    // Success fills the names into the view, shows the result and stops the phase.
    if (r.success) {
        view_.protocolName = r.protocolName;
        view_.modulationName = r.modulationName;
        showResult();
        return false;
    }
    if (r.giveUp) return giveUpDetection(r.rawAdvice);
    return true;
}

bool TeachIn::giveUpDetection(const std::string& rawAdvice) {
    // Advice, when given, is shown before the question.
    const Button answer = rawAdvice.empty() ? frontEnd_.confirmRawMode(prompter_)
                                            : frontEnd_.confirmRawModeAdvised(prompter_, rawAdvice);
    switch (rawModeChoice(answer)) {
    case RawModeChoice::RetryDetection:
        // Starts detection over in normal mode; the phase goes on.
        startDetection(false);
        skipDelay_ = true;
        return true;
    // Cancel leaves the wizard and stops the phase.
    case RawModeChoice::Cancel: leaveWizard(); return false;
    case RawModeChoice::SwitchToRaw:
        // Switches to raw mode in place: the page stays Detection with the raw box checked, and
        // the receive state is already Arm.
        s_.RawMode = true;
        initTProtocol(s_, 0);
        s_.ProtocolIndex = 0;
        phase_ = LearnPhase::Raw;
        framesInPhase_ = 0;
        view_.page = WizardPage::Detection;
        view_.rawModeChecked = true;
        view_.result = false;
        view_.running = true;
        changed();
        return true;
    // No choice keeps the current phase running.
    case RawModeChoice::Nothing: return true;
    }
    return true;
}

bool TeachIn::toggleBitStep() {
    const int idx = s_.ProtocolIndex;
    // A toggle bit is sought only from index 2 on and only when neighbouring entries have the same
    // coding; past index 2 the earlier bit is passed in.
    if (idx >= 1 && compareCoding(s_, s_.Protocols[idx - 1], s_.Protocols[idx]) && idx > 1) {
        const auto& before = s_.Protocols[idx - 1];
        const std::uint8_t t = continueToggleBit(before.Code, s_.Protocols[idx].Code,
                                                 idx > 2 ? std::optional(before.ToggleBit) : std::nullopt);
        // 255 means the codes do not fit one toggle bit: the first time a warning is shown, and
        // the list falls back to the learned entry.
        if (t == 255) {
            if (counters_.ErrorCount == 0) prompter_.message(text::kSameKey, Icon::Warning);
            s_.Protocols.resize(1);
            s_.ProtocolIndex = 0;
            counters_.ErrorCount += 1;
        } else {
            s_.Protocols[idx].ToggleBit = t;
        }
    }
    // The bit found at entry 6 is the result; 0 means no toggle bit.
    if (s_.ProtocolIndex == kToggleFrames) {
        const std::uint8_t bit = s_.Protocols[kToggleFrames].ToggleBit;
        s_.CurrentProtocol.ToggleBit = bit;
        showToggleResult(bit == 0 ? std::string(text::kNoToggleBit)
                                  : "Bit " + std::to_string(bit) + " wurde als Togglebit erkannt.");
        return false;
    }
    // Retry restarts the phase; Ignore stores toggle bit 0 and shows it as unclear.
    if (counters_.Progress > kMaxProgress || counters_.ErrorCount > kDetectionMaxErrors) {
        log_.line(text::kLogToggleFailed);
        if (prompter_.ask(text::kToggleRetryQuestion, Buttons::RetryIgnore, Icon::Warning) == Button::Retry) {
            startToggleBit();
            skipDelay_ = true;
            return true;
        }
        s_.CurrentProtocol.ToggleBit = 0;
        showToggleResult(text::kToggleBitUnclear);
        return false;
    }
    counters_.Progress += kToggleProgressStep;
    return true;
}

void TeachIn::showToggleResult(const std::string& label) {
    view_.toggleBitText = label;
    log_.blank();
    log_.line(text::kLogToggleDone + label);
    showResult();
}

bool TeachIn::systemMaskStep() {
    const int idx = s_.ProtocolIndex;
    // Entries 0 and 1 only fill the list; comparing starts at index 2.
    const bool same = idx >= 1 && compareCoding(s_, s_.Protocols[idx - 1], s_.Protocols[idx]);
    if (same && idx > 1) {
        counters_.Progress += kMaskProgressStep;
        counters_.MatchCount += 1;
    }
    if (!same && idx > 1) {
        // A mismatch drops the newest entry: at index 4 the list keeps entries 0 to 3 and the
        // index becomes 3.
        s_.Protocols.resize(static_cast<std::size_t>(idx));
        s_.ProtocolIndex = idx - 1;
        counters_.ErrorCount += 1;
        if (counters_.ErrorCount > kMaskMaxErrors) {
            log_.line(text::kLogMaskFailed);
            if (prompter_.ask(text::kMaskRetryQuestion, Buttons::RetryIgnore, Icon::Warning) == Button::Retry) {
                // The codes do not fit together: teach-in starts over.
                running_ = false;
                showPhasePage(WizardPage::Detection);
                return false;
            }
            // Use the keys seen so far.
            computeMask(s_.Protocols);
            showMaskResult();
            return false;
        }
    }
    if (counters_.Progress > kMaxProgress) {
        // 25 matches give progress 100, and the mask is computed from all entries.
        computeMask(s_.Protocols);
        showMaskResult();
        return false;
    }
    return true;
}

void TeachIn::computeMask(const AProtocol& frames) {
    // The mask is set first because calcSystemCode derives the system code from it.
    s_.CurrentProtocol.Mask = calcSystemMask(frames, s_.CurrentProtocol);
    calcSystemCode(s_.CurrentProtocol);
}

void TeachIn::showMaskResult() {
    log_.blank();
    log_.line(text::kLogMaskDone + codeLogText(s_.CurrentProtocol.Mask));
    showResult();
}

bool TeachIn::rawStep() {
    // Indices 0 to 3 only collect images; at index 4 five images are compared.
    if (s_.ProtocolIndex < kRawFrames - 1) {
        counters_.Progress += kRawProgressStep;
        return true;
    }
    bool different = false;
    // Each image is compared with the next, indices 0 to 4.
    for (int i = 0; i + 1 < kRawFrames; ++i)
        if (!compareRawArray(s_.RawFrames[i], s_.RawFrames[i + 1])) different = true;
    if (!different) {
        // The first time all five match, NRC17State 2 makes the next arm send "AB" and the
        // analysis starts over.
        if (s_.NRC17State != 2) {
            // Five identical images: every key the same, or an NRC17 remote
            // whose first packet never changes; capture the second packet.
            prompter_.message(text::kRawSameSignal, Icon::Information);
            s_.NRC17State = 2;
            // Only the frame list and the first coding matter in RAW mode.
            restartAnalysis(s_, counters_);
        } else {
            // The second time Retry starts normal detection, Abort leaves the wizard, and Ignore
            // accepts the images as they are.
            const Button b = prompter_.ask(text::kRawStillSame, Buttons::AbortRetryIgnore, Icon::Warning);
            if (b == Button::Retry) {
                startDetection(false);
                skipDelay_ = true;
                return true;
            }
            if (b == Button::Abort) {
                leaveWizard();
                return false;
            }
            different = true;
        }
    }
    if (different) {
        finishRaw();
        return false;
    }
    counters_.Progress += kRawProgressStep;
    return true;
}

void TeachIn::finishRaw() {
    // The result is the entry at the current index; Bits then holds the raw byte count n.
    s_.CurrentProtocol = s_.Protocols[s_.ProtocolIndex];
    const int n = countRawByteCount(s_);
    s_.CurrentProtocol.Bits = static_cast<std::uint8_t>(n);
    // Mode holds how many leading bytes are ignored; the view shows it as ignore bits.
    s_.CurrentProtocol.Mode = static_cast<std::uint8_t>(analysis::rawIgnoredBytes(s_, n));
    s_.CurrentProtocol.EPS = static_cast<std::uint8_t>(s_.CurrentProtocol.EPS + 1);
    view_.nrc17 = s_.NRC17State > 0;
    // At most n minus the kept bytes can be ignored, floored at 0.
    view_.ignoreBitsMax = std::max(0, n - analysis::kRawKeptBytes);
    view_.ignoreBits = s_.CurrentProtocol.Mode;
    // EPS is raised by one; the view shows it capped at 10.
    view_.tolerance = std::min<int>(s_.CurrentProtocol.EPS, kMaxTolerance);
    showPage(WizardPage::RawResult);
}

}  // namespace rivo::remote
