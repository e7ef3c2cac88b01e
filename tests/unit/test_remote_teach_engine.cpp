// The teach-in engine against a scripted receiver: the four phases, their
// thresholds, the questions and the pages they lead to.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FakeCaptureLink.h"
#include "DetectFixtures.h"
#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "analysis/Definitions.h"
#include "remote/ConfirmDialogs.h"
#include "remote/TeachIn.h"
#include "remote/TeachTexts.h"

namespace {

using namespace rivo;
using analysis::AnalysisState;
using remote::LearnPhase;
using remote::TeachIn;
using remote::WizardPage;
using Ticks = std::vector<int>;
using test::lengths;
using util::Button;

class NoWait : public util::Waiter {
public:
    void waitMs(unsigned ms) override { waited += ms; }
    unsigned waited = 0;
};

class RecordingFrontEnd : public remote::TeachFrontEnd {
public:
    void pageChanged(const remote::WizardView& v) override { pages.push_back(v); }
    void frameAnalysed(const remote::FrameInfo& f) override { frames.push_back(f); }
    void captureLost(const remote::LostCapture& c) override { lost.push_back(c); }
    std::vector<remote::WizardView> pages;
    std::vector<remote::LostCapture> lost;
    std::vector<remote::FrameInfo> frames;
    int framesOf(LearnPhase p) const {
        int n = 0;
        for (const auto& f : frames) n += f.phase == p ? 1 : 0;
        return n;
    }
};

std::tm fixedTime() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 3;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

Ticks sony(int key) { return lengths(sim::exactFrame({"SIRC", 1, static_cast<std::uint32_t>(key)})); }
// Pulse-distance frames with timings no definition has.
Ticks unknownRemote(int key) {
    return test::pulseDistanceTicks(150, 75, 20, 20, 60, 0x5A00u | static_cast<unsigned>(key), 16);
}
// MCE: RC6 mode 6, 32 data bits, bit 15 flips with every press.
Ticks mce(int key, int toggle) {
    return test::rc6Ticks(6, true, 0x800F0400u | (toggle ? 0x8000u : 0u) | static_cast<unsigned>(key), 32);
}
Ticks rc5(int key, int toggle = 0) {
    return lengths(sim::exactFrame({"RC5", 5, static_cast<std::uint32_t>(key), toggle != 0}));
}

class TeachEngine : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = analysis::readProtocolDefinitions(s, RIVO_TESTDATA_DIR "/analysis_protocols.def");
        ASSERT_TRUE(r.ok()) << r.message;
        log.setEnabled(true);
        engine.createProfile();
        ASSERT_TRUE(engine.confirmName("Wohnzimmer"));
    }

    // Ticks until the run stops or the receiver has nothing more to give.
    void run() {
        for (int guard = 0; guard < 20000; ++guard) {
            if (!engine.tick()) return;
            if (link.exhausted() && engine.receiveState() == remote::ReceiveState::Poll) return;
        }
        FAIL() << "the run did not end";
    }

    std::vector<std::string> logLines() const {
        std::ifstream in(dir.file(remote::kLogFileName), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::vector<std::string> lines;
        std::string all = ss.str(), line;
        for (std::size_t p = 0; (p = all.find("\r\n")) != std::string::npos; all.erase(0, p + 2))
            lines.push_back(all.substr(0, p));
        return lines;
    }
    bool logHas(const std::string& fragment) const {
        for (const auto& l : logLines())
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }

    // Phase 1 with six different Sony keys.
    void learnSony() {
        for (int k = 1; k <= 6; ++k) link.add(sony(k));
        engine.startDetection(false);
        run();
    }

    AnalysisState s;
    test::FakeCaptureLink link;
    test::ScriptedPrompter prompter;
    NoWait waiter;
    test::TempDir dir;
    remote::TeachLog log{dir.file(remote::kLogFileName), fixedTime};
    RecordingFrontEnd fe;
    TeachIn engine{s, link, prompter, waiter, log, fe};
};

// A capture the device stops sending part-way is thrown away, and said so
// in the log and to the front end; the next press is armed as usual.
TEST_F(TeachEngine, ACaptureThatBreaksOffIsReportedAndSkipped) {
    for (int k = 1; k <= 3; ++k) link.add(sony(k));
    const Ticks cut = sony(4);
    link.add(Ticks(cut.begin(), cut.begin() + 9), static_cast<int>(cut.size()));
    for (int k = 4; k <= 6; ++k) link.add(sony(k));
    engine.startDetection(false);
    run();
    EXPECT_EQ(engine.view().protocolName, "Sony SIRC 12");
    EXPECT_EQ(fe.framesOf(LearnPhase::Detection), 6);
    ASSERT_EQ(fe.lost.size(), 1u);
    EXPECT_EQ(fe.lost[0].phase, LearnPhase::Detection);
    EXPECT_EQ(fe.lost[0].received, 9);
    EXPECT_EQ(fe.lost[0].announced, static_cast<int>(cut.size()));
    EXPECT_TRUE(logHas("Unvollständiges Signal verworfen (9 von " + std::to_string(cut.size()) + " Längen empfangen)."));
}

TEST_F(TeachEngine, SonyDetectionNeedsSixFramesAndTakesTheDefinitionsMask) {
    learnSony();
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(link.delivered, 6);
    EXPECT_EQ(engine.view().page, WizardPage::Detection);
    EXPECT_TRUE(engine.view().result);
    EXPECT_EQ(engine.view().protocolName, "Sony SIRC 12");
    const auto& p = engine.currentProtocol();
    EXPECT_EQ(p.Coding, 4);
    EXPECT_EQ(p.Bits, 12);
    EXPECT_EQ(p.Mask, s.Codings[4].Protocol.Mask);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(logHas("gleiches Protokoll wie zuvor empfangen (" + std::to_string(i) + "/5)")) << i;
    EXPECT_TRUE(logHas("Protokoll wurde erfolgreich erkannt: Sony SIRC 12"));
    // Every capture was armed with "AA" and fetched with "AC"/"AR".
    for (const auto& a : link.arms) EXPECT_EQ(a, "AA");
}

TEST_F(TeachEngine, SonyFullRunThroughToggleAndMaskPhases) {
    learnSony();
    EXPECT_FALSE(engine.nextAfterDetection());  // no template: phase 2 follows
    EXPECT_EQ(engine.view().page, WizardPage::ToggleBit);
    EXPECT_FALSE(engine.view().result);

    for (int i = 0; i < 6; ++i) link.add(sony(9));
    engine.startToggleBit();
    run();
    EXPECT_EQ(fe.framesOf(LearnPhase::ToggleBit), 6);
    EXPECT_TRUE(engine.view().result);
    EXPECT_EQ(engine.view().toggleBitText, remote::teach_text::kNoToggleBit);
    EXPECT_EQ(engine.currentProtocol().ToggleBit, 0);
    EXPECT_TRUE(logHas("Erkennung des ToggleBits abgeschlossen. Diese Fernbedienung verwendet kein Togglebit."));

    engine.nextAfterToggleBit();
    EXPECT_EQ(engine.view().page, WizardPage::SystemMask);
    for (int k = 0; k < 40; ++k) link.add(sony(k * 3));
    engine.startSystemMask();
    run();
    // The first frame counts nothing, each of the next 25 adds 4.
    EXPECT_EQ(fe.framesOf(LearnPhase::SystemMask), 26);
    EXPECT_TRUE(engine.view().result);
    const auto& p = engine.currentProtocol();
    // The command byte and its inverse vary, the address bytes do not.
    const auto varying = [&] {
        analysis::T6ByteArray x{};
        for (std::size_t i = 1; i < s.Protocols.size(); ++i)
            for (int b = 0; b < 6; ++b) x[b] |= s.Protocols[i].Code[b] ^ s.Protocols[0].Code[b];
        return x;
    }();
    for (int b = 0; b < 6; ++b) {
        EXPECT_EQ(varying[b] & ~p.Mask[b], 0) << "a varying bit outside the mask, byte " << b;
        EXPECT_EQ(p.System[b], p.Code[b] & ~p.Mask[b]) << b;
    }
    EXPECT_NE(p.Mask, (analysis::T6ByteArray{}));
    EXPECT_TRUE(logHas("System-Maske wurde erfolgreich ermittelt: Maske="));
}

TEST_F(TeachEngine, StandardTemplateSkipsPhasesTwoAndThree) {
    for (int k = 1; k <= 6; ++k) link.add(rc5(k));
    engine.startDetection(false);
    run();
    ASSERT_TRUE(engine.view().result);
    ASSERT_EQ(engine.currentProtocol().Coding, 2);
    prompter.script({Button::Yes});
    EXPECT_TRUE(engine.nextAfterDetection());
    EXPECT_TRUE(prompter.contains("Standard-Vorlage verwenden?"));
    EXPECT_EQ(engine.view().page, WizardPage::SystemMask);
    EXPECT_TRUE(engine.view().result);
    const auto& p = engine.currentProtocol();
    EXPECT_EQ(p.ToggleBit, 12);
    EXPECT_EQ(p.Mask, (analysis::T6ByteArray{0x7F, 0, 0, 0, 0, 0}));
    for (int b = 0; b < 6; ++b) EXPECT_EQ(p.System[b], p.Code[b] & ~p.Mask[b]);
    EXPECT_EQ(fe.framesOf(LearnPhase::ToggleBit), 0);
}

TEST_F(TeachEngine, MceToggleBitInsideTheCodeAndMaskAroundIt) {
    // Six agreeing frames bring the MCE prompt instead of success; the next completes.
    for (int k = 1; k <= 7; ++k) link.add(mce(k, k % 2));
    engine.startDetection(false);
    run();
    EXPECT_EQ(link.delivered, 7);
    EXPECT_TRUE(prompter.contains("Ihre Fernbedienung scheint ein MCE-Protokoll zu verwenden."));
    ASSERT_TRUE(engine.view().result);
    ASSERT_EQ(engine.currentProtocol().Coding, 18);
    EXPECT_FALSE(engine.nextAfterDetection());
    ASSERT_EQ(engine.view().page, WizardPage::ToggleBit);

    for (int i = 0; i < 6; ++i) link.add(mce(13, i % 2));
    engine.startToggleBit();
    run();
    EXPECT_EQ(fe.framesOf(LearnPhase::ToggleBit), 6);
    EXPECT_EQ(engine.currentProtocol().ToggleBit, 15);
    EXPECT_EQ(engine.view().toggleBitText, "Bit 15 wurde als Togglebit erkannt.");
    EXPECT_TRUE(logHas("Erkennung des ToggleBits abgeschlossen. Bit 15 wurde als Togglebit erkannt."));

    engine.nextAfterToggleBit();
    for (int k = 0; k < 30; ++k) link.add(mce(k * 7 % 100, k % 2));
    engine.startSystemMask();
    run();
    EXPECT_EQ(fe.framesOf(LearnPhase::SystemMask), 26);
    const auto& p = engine.currentProtocol();
    // The key byte varies; the toggle bit inside the key field is part of the
    // mask, the system code keeps neither.
    EXPECT_EQ(p.Mask[0], 0xFF);
    EXPECT_EQ(p.Mask[1] & 0x80, 0x80);
    EXPECT_EQ(p.Mask[2], s.Codings[18].Protocol.Mask[2]);
    for (int b = 0; b < 6; ++b) EXPECT_EQ(p.System[b] & p.Mask[b], 0) << b;
    EXPECT_EQ(p.System[1] & 0x80, 0);
    EXPECT_EQ(p.System[2], 0x0F);
    EXPECT_EQ(p.System[3], 0x80);
}

TEST_F(TeachEngine, DifferentKeysInPhaseTwoWarnOnceAndRestartTheComparison) {
    learnSony();
    engine.nextAfterDetection();
    // Three keys, then the same key; the comparison starts again after each change.
    for (int k : {1, 2, 3}) link.add(sony(k));
    for (int i = 0; i < 8; ++i) link.add(sony(4));
    engine.startToggleBit();
    run();
    int warnings = 0;
    for (const auto& t : prompter.texts()) warnings += t == remote::teach_text::kSameKey ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(engine.view().result);
    EXPECT_GE(engine.counters().ErrorCount, 1);
}

TEST_F(TeachEngine, PhaseTwoGivesUpAfterFifteenFramesAndIgnoreClearsTheToggleBit) {
    learnSony();
    engine.nextAfterDetection();
    // Keys alternate so that no six frames are ever compared.
    for (int i = 0; i < 40; ++i) link.add(sony(i % 2 == 0 ? 1 : 2 + i));
    prompter.script({Button::Ignore});
    engine.startToggleBit();
    run();
    EXPECT_TRUE(prompter.contains(remote::teach_text::kToggleRetryQuestion));
    EXPECT_TRUE(engine.view().result);
    EXPECT_EQ(engine.view().toggleBitText, remote::teach_text::kToggleBitUnclear);
    EXPECT_EQ(engine.currentProtocol().ToggleBit, 0);
    EXPECT_TRUE(logHas(remote::teach_text::kLogToggleFailed));
}

TEST_F(TeachEngine, UnknownRemoteGivesUpAfterTwentyFramesAndLearnsRaw) {
    for (int k = 0; k < 30; ++k) link.add(unknownRemote(k));
    prompter.script({Button::Ignore});  // "RAW-Modus"
    engine.startDetection(false);
    run();
    EXPECT_EQ(fe.framesOf(LearnPhase::Detection), 20);
    EXPECT_TRUE(prompter.contains(remote::raw_mode_text::kBold));
    EXPECT_EQ(fe.framesOf(LearnPhase::Raw), 5);
    EXPECT_EQ(engine.view().page, WizardPage::RawResult);
    const auto& p = engine.currentProtocol();
    EXPECT_EQ(p.Modulation, analysis::RAW);
    EXPECT_EQ(engine.view().ignoreBits, p.Mode);
    EXPECT_EQ(engine.view().tolerance, p.EPS);
    EXPECT_EQ(engine.view().ignoreBitsMax, std::max(0, p.Bits - 6));
    // The spin controls stay within their ranges.
    engine.stepTolerance(20);
    EXPECT_EQ(engine.view().tolerance, 10);
    engine.stepIgnoreBits(-100);
    EXPECT_EQ(engine.view().ignoreBits, 0);
}

TEST_F(TeachEngine, AbortInTheGiveUpDialogLeavesTheWizard) {
    for (int k = 0; k < 30; ++k) link.add(unknownRemote(k));
    prompter.script({Button::Abort});
    engine.startDetection(false);
    run();
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(engine.view().page, WizardPage::Main);
    EXPECT_EQ(link.delivered, 20);
}

TEST_F(TeachEngine, SameCodeEveryTimeSwitchesToSecondPacketCapture) {
    for (int i = 0; i < 12; ++i) link.add(sony(3));
    engine.startDetection(false);
    run();
    EXPECT_TRUE(prompter.contains("Drücken Sie zur Überprüfung deshalb jetzt unbedingt eine andere Taste!"));
    EXPECT_TRUE(logHas("Wieder der gleiche Code empfangen --> aktiviere NRC17-Mode"));
    ASSERT_FALSE(link.arms.empty());
    EXPECT_NE(std::find(link.arms.begin(), link.arms.end(), "AB"), link.arms.end());
}

TEST_F(TeachEngine, CaptureThatBreaksOffIsDroppedAndTheNextOneArmed) {
    Ticks broken = sony(1);
    link.add(std::vector<int>(broken.begin(), broken.begin() + 10), static_cast<int>(broken.size()));
    for (int k = 1; k <= 6; ++k) link.add(sony(k));
    engine.startDetection(false);
    run();
    EXPECT_EQ(link.delivered, 7);
    EXPECT_EQ(fe.framesOf(LearnPhase::Detection), 6);
    EXPECT_TRUE(engine.view().result);
    // The broken capture left no trace in the log.
    int received = 0;
    for (const auto& l : logLines()) received += l.find("Bitlängen empfangen") != std::string::npos ? 1 : 0;
    EXPECT_EQ(received, 6);
}

TEST_F(TeachEngine, CancelStopsTheRunAndReopensThePage) {
    link.add(sony(1));
    engine.startDetection(false);
    ASSERT_TRUE(engine.tick());  // armed
    engine.cancelPhase();
    EXPECT_FALSE(engine.tick());
    EXPECT_EQ(engine.view().page, WizardPage::Detection);
    EXPECT_FALSE(engine.view().running);
    EXPECT_FALSE(engine.view().result);
}

TEST_F(TeachEngine, TickIntervalsFollowTheExchange) {
    link.add(sony(1));
    engine.startDetection(false);
    EXPECT_EQ(engine.tick(), TeachIn::kPollInterval);       // arm
    EXPECT_EQ(engine.tick(), TeachIn::kPollInterval);       // poll, "AR" sent
    EXPECT_EQ(engine.tick(), TeachIn::kAfterReadInterval);  // read and analyse
    EXPECT_EQ(waiter.waited, 100u);
    EXPECT_EQ(engine.tick(), TeachIn::kPollInterval);  // next capture armed
    EXPECT_EQ(link.sent, (std::vector<std::string>{"AA", "AC", "AR", "AA"}));
}

TEST_F(TeachEngine, GoingBack) {
    learnSony();
    engine.nextAfterDetection();
    engine.back();  // page 3 start -> page 2 start
    EXPECT_EQ(engine.view().page, WizardPage::Detection);
    EXPECT_FALSE(engine.view().result);
    engine.back();  // page 2 start -> main view
    EXPECT_EQ(engine.view().page, WizardPage::Main);
}

TEST_F(TeachEngine, BackFromPageThreeClearsTheToggleBit) {
    for (int k = 1; k <= 6; ++k) link.add(rc5(k));
    engine.startDetection(false);
    run();
    prompter.script({Button::No});
    engine.nextAfterDetection();
    ASSERT_NE(engine.currentProtocol().ToggleBit, 0);  // from the definition
    engine.back();
    EXPECT_EQ(engine.currentProtocol().ToggleBit, 0);
}

TEST_F(TeachEngine, EmptyNameIsRefused) {
    EXPECT_FALSE(engine.confirmName(""));
    EXPECT_TRUE(prompter.contains(remote::teach_text::kNameMissing));
}

TEST(TeachLogFormat, StampedLinesAndUnstampedBreaks) {
    EXPECT_EQ(remote::formatLogLine(fixedTime(), "erster Code, warte auf weitere..."),
              "03.12.2026 07:05:09  erster Code, warte auf weitere...");
    EXPECT_EQ(remote::formatLogLine(fixedTime(), "\r"), "\r");
}

TEST(TeachLogFile, WrittenOnlyWhileOnAndEmptiedAtANewProfile) {
    test::TempDir dir;
    const auto path = dir.file(remote::kLogFileName);
    remote::TeachLog log(path, fixedTime);
    log.line("vorher");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(log.written());
    log.setEnabled(true);
    log.line("alt");
    log.begin();
    log.blank();
    log.line("neu");
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "03.12.2026 07:05:09  " + std::string(remote::kLogStartLine) +
                            "\r\n\r\r\n03.12.2026 07:05:09  neu\r\n");
    EXPECT_TRUE(log.written());
}

}  // namespace

namespace {

TEST_F(TeachEngine, MergedRc6MceCodingGetsTheFixedStandardTemplate) {
    learnSony();
    ASSERT_TRUE(engine.view().result);
    // As protocol detection leaves a remote that sent RC6 and MCE frames.
    s.CurrentProtocol.Coding = analysis::kCodingRC6MCE;
    prompter.script({Button::Yes});
    EXPECT_TRUE(engine.nextAfterDetection());
    const auto& p = engine.currentProtocol();
    EXPECT_EQ(p.Mask, (analysis::T6ByteArray{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00}));
    EXPECT_EQ(p.ToggleBit, 15);
    EXPECT_EQ(engine.view().page, WizardPage::SystemMask);
    EXPECT_TRUE(engine.view().result);
}

// Phase 3 with frames of another protocol: each is dropped; the tenth brings
// the question.
struct MaskTroubleCase {
    Button answer;
    WizardPage page;
    bool result;
};

void PrintTo(const MaskTroubleCase& c, std::ostream* os) { *os << util::buttonName(c.answer); }

class TeachMaskTrouble : public TeachEngine, public ::testing::WithParamInterface<MaskTroubleCase> {};

TEST_P(TeachMaskTrouble, InconsistentKeysBringTheQuestion) {
    learnSony();
    engine.nextAfterDetection();
    engine.nextAfterToggleBit();
    for (int k : {10, 20, 30}) link.add(sony(k));
    for (int i = 0; i < 12; ++i) link.add(rc5(i));
    prompter.script({GetParam().answer});
    engine.startSystemMask();
    run();
    EXPECT_FALSE(engine.running());
    EXPECT_TRUE(prompter.contains("Probleme beim Erkennen der Tastencodes."));
    EXPECT_TRUE(logHas("Die Systemmaske kann nicht ermittelt werden."));
    EXPECT_EQ(engine.counters().ErrorCount, 10);
    EXPECT_EQ(engine.view().page, GetParam().page);
    EXPECT_EQ(engine.view().result, GetParam().result);
    if (GetParam().answer == Button::Ignore) {
        // The mask of the three Sony keys, in the learned protocol.
        const auto& p = engine.currentProtocol();
        EXPECT_NE(p.Mask, (analysis::T6ByteArray{}));
        for (int b = 0; b < 6; ++b) EXPECT_EQ(p.System[b], p.Code[b] & ~p.Mask[b]);
        EXPECT_TRUE(logHas("System-Maske wurde erfolgreich ermittelt: Maske="));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, TeachMaskTrouble,
                         ::testing::Values(MaskTroubleCase{Button::Ignore, WizardPage::SystemMask, true},
                                           MaskTroubleCase{Button::Retry, WizardPage::Detection, false}));

// RAW mode with one key only: the first five identical images switch to the
// second packet; when that does not help either, the user decides.
struct RawSameCase {
    Button answer;
    WizardPage page;
};

void PrintTo(const RawSameCase& c, std::ostream* os) { *os << util::buttonName(c.answer); }

class TeachRawSame : public TeachEngine, public ::testing::WithParamInterface<RawSameCase> {};

TEST_P(TeachRawSame, IdenticalImages) {
    for (int i = 0; i < 12; ++i) link.add(unknownRemote(1));
    prompter.script({GetParam().answer});
    engine.startDetection(true);
    run();
    EXPECT_TRUE(prompter.contains("Drücken Sie zur Überprüfung deshalb jetzt unbedingt verschiedene Tasten!"));
    EXPECT_TRUE(prompter.contains("Es wird trotzdem immer das gleiche Signal empfangen!"));
    // From the sixth capture on, the second packet is asked for.
    ASSERT_GE(link.arms.size(), 6u);
    EXPECT_EQ(link.arms[4], "AA");
    EXPECT_EQ(link.arms[5], "AB");
    EXPECT_EQ(engine.view().page, GetParam().page);
    if (GetParam().page == WizardPage::RawResult) {
        EXPECT_TRUE(engine.view().nrc17);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, TeachRawSame,
                         ::testing::Values(RawSameCase{Button::Ignore, WizardPage::RawResult},
                                           RawSameCase{Button::Abort, WizardPage::Main}));

TEST_F(TeachEngine, RetryInTheGiveUpDialogStartsDetectionAgain) {
    for (int k = 0; k < 20; ++k) link.add(unknownRemote(k));
    for (int k = 1; k <= 6; ++k) link.add(sony(k));
    prompter.script({Button::Retry});
    engine.startDetection(false);
    run();
    EXPECT_EQ(link.delivered, 26);
    EXPECT_TRUE(engine.view().result);
    EXPECT_EQ(engine.currentProtocol().Coding, 4);
}

}  // namespace

// Frames that never decode count as failures: the give-up question comes
// after the sixth instead of never.
TEST_F(TeachEngine, UndecodableFramesBringTheGiveUpQuestion) {
    for (int k = 0; k < 30; ++k) link.add(Ticks{30, 30, 30, 30, 30, 30, 30});
    prompter.script({Button::Abort});
    engine.startDetection(false);
    run();
    EXPECT_TRUE(prompter.contains(remote::raw_mode_text::kBold));
    EXPECT_EQ(fe.framesOf(LearnPhase::Detection), 6);
    for (const auto& f : fe.frames) EXPECT_FALSE(f.decoded);
    EXPECT_EQ(engine.counters().ErrorCount, 6);
    EXPECT_EQ(engine.view().page, WizardPage::Main);
    EXPECT_FALSE(engine.running());
}

// An undecodable frame between decoded ones costs a failure, not the run.
TEST_F(TeachEngine, AnUndecodableFrameAmongGoodOnesIsOnlyCounted) {
    for (int k = 1; k <= 7; ++k) {
        link.add(sony(k));
        if (k == 3) link.add(Ticks{5, 5});  // a pulse and a space: no frame
    }
    engine.startDetection(false);
    run();
    EXPECT_TRUE(engine.view().result);
    EXPECT_EQ(engine.counters().ErrorCount, 1);
    EXPECT_EQ(engine.currentProtocol().Coding, 4);
}

// Without the standard template the toggle phase finds RC5's toggle bit
// where the definition has it: bit 12 of the code.
TEST_F(TeachEngine, Rc5ToggleBitIsFoundAsBit12) {
    for (int k = 1; k <= 6; ++k) link.add(rc5(k));
    engine.startDetection(false);
    run();
    ASSERT_TRUE(engine.view().result);
    prompter.script({Button::No});  // determine anew
    EXPECT_FALSE(engine.nextAfterDetection());
    ASSERT_EQ(engine.view().page, WizardPage::ToggleBit);
    for (int i = 0; i < 7; ++i) link.add(rc5(9, i % 2));
    engine.startToggleBit();
    run();
    EXPECT_EQ(engine.currentProtocol().ToggleBit, 12);
    EXPECT_EQ(engine.view().toggleBitText, "Bit 12 wurde als Togglebit erkannt.");
}

// The second frame decodes only with the first frame's lengths; detection
// starts over with it as the first frame, which cannot decode it. What the
// wizard reports for the frame, and what the signal view would show of it,
// is that last analysis.
TEST_F(TeachEngine, AFrameReportsItsFinalAnalysis) {
    link.add(Ticks{57, 14, 28, 14, 14, 14, 28, 14, 14, 14, 28, 14, 14, 14, 14, 14, 28, 14, 14, 14, 14, 14, 14, 14, 14});
    Ticks equal{57, 14};
    equal.insert(equal.end(), 39, 14);
    link.add(equal);
    engine.startDetection(false);
    run();
    ASSERT_EQ(fe.frames.size(), 2u);
    ASSERT_TRUE(fe.frames[0].decoded);
    ASSERT_TRUE(fe.frames[0].annotation);
    EXPECT_TRUE(fe.frames[0].annotation->decoded);
    const auto& second = fe.frames[1];
    EXPECT_FALSE(second.decoded);
    ASSERT_TRUE(second.annotation);
    EXPECT_FALSE(second.annotation->decoded);
    EXPECT_TRUE(second.annotation->failure.has_value());
}

// --- RAW mode advised early ----------------------------------------------

// Pulse-distance frames of a protocol no definition lists, sent least
// significant bit first: `bits` bits of `value`.
Ticks longFrame(std::uint64_t value, int bits) { return test::pulseDistanceTicks(150, 75, 20, 20, 60, value, bits); }

class TeachEngineAdvice : public TeachEngine {
protected:
    void SetUp() override {
        TeachEngine::SetUp();
        s.Codings.clear();
        auto r = analysis::readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def");
        ASSERT_TRUE(r.ok()) << r.message;
    }
};

// 63 bits need 129 lengths, one more than a capture stores, and the code
// keeps the last 48: keys that differ in their first bits give one code.
// Teach-in says so at the second key and offers RAW mode at once.
TEST_F(TeachEngineAdvice, FramesLongerThanACaptureWithOneCodeForTwoKeysBringRawAtOnce) {
    for (std::uint64_t k = 1; k <= 12; ++k) link.add(longFrame(0x2A5A5A5A5A5A00 | k, 63));
    prompter.script({Button::Ignore});  // "RAW-Modus"
    engine.startDetection(false);
    run();
    EXPECT_EQ(fe.framesOf(LearnPhase::Detection), 2);
    EXPECT_TRUE(prompter.contains(analysis::kFrameTooLongAdvice));
    EXPECT_TRUE(prompter.contains(remote::raw_mode_text::kBold));
    EXPECT_EQ(engine.view().page, WizardPage::RawResult);
    EXPECT_EQ(engine.currentProtocol().Modulation, analysis::RAW);
    EXPECT_TRUE(logHas(analysis::kLogFrameTooLong));
    // The keys differ in the image's last bytes (their first bits): the six
    // bytes the device reports are the last six, not the first six, which
    // every key shares.
    EXPECT_EQ(engine.currentProtocol().Bits, 24);
    EXPECT_EQ(engine.currentProtocol().Mode, 18);
    EXPECT_EQ(engine.view().ignoreBits, 18);
}

// Frames as long whose keys differ in the bits the code keeps are learned.
TEST_F(TeachEngineAdvice, FramesLongerThanACaptureWithCodesOfTheirOwnAreLearned) {
    for (std::uint64_t k = 1; k <= 12; ++k) link.add(longFrame(k << 56 | 0x2A5A5A5A5A5A00, 63));
    engine.startDetection(false);
    run();
    EXPECT_TRUE(engine.view().result);
    EXPECT_EQ(engine.view().page, WizardPage::Detection);
    EXPECT_FALSE(prompter.contains(analysis::kFrameTooLongAdvice));
    EXPECT_FALSE(prompter.contains(remote::raw_mode_text::kBold));
}

// Frames that fit a capture but give one code for different keys: once may
// be a damaged frame, the second time RAW mode is advised.
TEST_F(TeachEngineAdvice, OneCodeForDifferentKeysTwiceBringsRaw) {
    for (std::uint64_t k = 1; k <= 12; ++k) link.add(longFrame(0x5A5A5A5A5A5A00 | k, 56));
    prompter.script({Button::Abort});
    engine.startDetection(false);
    run();
    // The first frame of the run reads bit-serially and the second starts
    // the run anew as pulse distance; then two keys give one code twice.
    EXPECT_EQ(fe.framesOf(LearnPhase::Detection), 4);
    EXPECT_TRUE(prompter.contains(analysis::kSharedCodeAdvice));
    EXPECT_TRUE(logHas(analysis::kLogSharedCode));
    EXPECT_FALSE(prompter.contains(analysis::kFrameTooLongAdvice));
    EXPECT_EQ(engine.view().page, WizardPage::Main);
}
