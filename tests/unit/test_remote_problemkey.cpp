// Problem-key analysis over synthesized presses: the advice each kind of
// trouble gets, the spread of the clusters against the profile's tolerance,
// and what counts as a collision.
#include <gtest/gtest.h>

#include "ProblemKeyFixtures.h"
#include "actions/ActionTable.h"
#include "lirc/LircDocument.h"
#include "remote/ProblemKey.h"
#include "remote/ProblemKeySession.h"
#include "remote/QueuedCaptureLink.h"
#include "util/Text.h"

using namespace rivo;
using remote::Advice;
using remote::KnownCode;
using remote::SpreadVerdict;
using Ticks = std::vector<std::uint8_t>;

namespace {

const analysis::AnalysisState& defs() {
    static const analysis::AnalysisState s = test::programDefinitions();
    return s;
}

const analysis::TProtocol& necProfile() {
    static const analysis::TProtocol p = test::learnedProfile("NEC", 0x40);
    return p;
}

std::vector<Ticks> presses(int n, std::uint32_t command = 7, const std::string& protocol = "NEC") {
    return std::vector<Ticks>(static_cast<std::size_t>(n), test::keyPress(protocol, 0x40, command));
}

// Every length of every other press `by` ticks longer, of the others as much
// shorter: the cluster means stay, the members reach `by` from them.
std::vector<Ticks> jittered(int n, int by) {
    auto out = presses(n);
    for (std::size_t i = 0; i < out.size(); ++i)
        for (auto& t : out[i]) t = static_cast<std::uint8_t>(t + (i % 2 ? -by : by));
    return out;
}

remote::ProblemKeyReport analyse(const std::vector<Ticks>& captures, const std::vector<KnownCode>& known = {},
                                 const std::string& ownKey = {}) {
    return remote::analyseProblemKey(defs(), necProfile(), captures, known, ownKey);
}

analysis::T6ByteArray decodedCode() {
    auto r = analyse(presses(1));
    EXPECT_TRUE(r.code.has_value());
    return r.code.value_or(analysis::T6ByteArray{});
}

}  // namespace

TEST(ProblemKey, StableKeyIsFineWithEveryClusterInside) {
    const auto r = analyse(presses(10));
    EXPECT_EQ(r.presses.size(), 10u);
    EXPECT_EQ(r.profileCount, 10);
    EXPECT_TRUE(r.stable);
    ASSERT_TRUE(r.code);
    EXPECT_EQ(r.tolerance, necProfile().EPS);
    EXPECT_FALSE(r.clusters.empty());
    for (const auto& c : r.clusters) {
        EXPECT_EQ(c.verdict, SpreadVerdict::Inside) << analysis::clusterKindName(c.kind) << " " << c.length;
        EXPECT_EQ(c.longest, c.shortest);
    }
    EXPECT_EQ(r.advice, Advice::Fine);
    EXPECT_EQ(r.adviceText, "Die Taste wird zuverlässig mit immer demselben Code erkannt.");
}

TEST(ProblemKey, SpreadAgainstTheToleranceGivesItsAdvice) {
    const int tol = necProfile().EPS;
    ASSERT_GE(tol, 2);
    struct Case {
        int by;
        SpreadVerdict worst;
        Advice advice;
    };
    for (const Case& c : {Case{tol - 1, SpreadVerdict::Inside, Advice::Fine},
                          Case{tol, SpreadVerdict::AtEdge, Advice::AtEdge},
                          Case{tol + 1, SpreadVerdict::Outside, Advice::OutsideTolerance}}) {
        SCOPED_TRACE(c.by);
        const auto r = analyse(jittered(10, c.by));
        SpreadVerdict worst = SpreadVerdict::Inside;
        for (const auto& cl : r.clusters) {
            worst = std::max(worst, cl.verdict);
            EXPECT_LE(cl.deviation, c.by);
            EXPECT_EQ(cl.longest - cl.shortest, 2 * c.by);
        }
        EXPECT_EQ(worst, c.worst);
        EXPECT_EQ(r.advice, c.advice) << r.adviceText;
    }
    EXPECT_NE(analyse(jittered(10, tol)).adviceText.find("am Rand der Toleranz von " + std::to_string(tol) + " Ticks"),
              std::string::npos);
}

TEST(ProblemKey, CollisionsWithTablesAndTheLircFile) {
    const auto code = decodedCode();
    const analysis::T6ByteArray other{1, 2, 3, 4, 5, 6};
    struct Case {
        std::vector<KnownCode> known;
        std::string ownKey;
        std::size_t collisions;
        Advice advice;
    };
    const std::vector<Case> cases{
        {{{KnownCode::Table::Power, "Eintrag 1", other}}, "", 0, Advice::Fine},
        {{{KnownCode::Table::Power, "Eintrag 2", code}}, "", 1, Advice::Collision},
        {{{KnownCode::Table::Output, "Eintrag 1", code}}, "", 1, Advice::Collision},
        // Any-code entries switch on every key.
        {{{KnownCode::Table::Power, "Eintrag 1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}, "", 1, Advice::Collision},
        // The key's own code in the file is no collision; another key's is.
        {{{KnownCode::Table::Lirc, "KEY_OK", code}}, "KEY_OK", 0, Advice::Fine},
        {{{KnownCode::Table::Lirc, "KEY_UP", code}}, "KEY_OK", 1, Advice::Collision},
    };
    for (const auto& c : cases) {
        const auto r = analyse(presses(3), c.known, c.ownKey);
        EXPECT_EQ(r.collisions.size(), c.collisions);
        EXPECT_EQ(r.advice, c.advice) << r.adviceText;
    }
    const auto r = analyse(presses(3), {{KnownCode::Table::Power, "Eintrag 2", code}});
    EXPECT_EQ(r.adviceText, "Der Code der Taste ist schon belegt in Ein/Aus-Tabelle (Eintrag 2): ein Druck dieser "
                            "Taste löst auch diesen Eintrag aus.");
}

TEST(ProblemKey, OtherProtocolUndecodableAndNoProfile) {
    // RC5 presses against the NEC profile.
    auto rc5 = remote::analyseProblemKey(defs(), necProfile(), presses(4, 7, "RC5"), {});
    EXPECT_EQ(rc5.decodedCount, 4);
    EXPECT_EQ(rc5.profileCount, 0);
    EXPECT_EQ(rc5.advice, Advice::OtherProtocol);
    EXPECT_NE(rc5.adviceText.find("anderes Protokoll"), std::string::npos);

    // Three lengths are no frame of any protocol.
    auto noise = analyse({Ticks{40, 200, 40}, Ticks{40, 200, 40}});
    EXPECT_EQ(noise.decodedCount, 0);
    EXPECT_EQ(noise.advice, Advice::NotDecoded);
    EXPECT_FALSE(noise.code);

    auto none = remote::analyseProblemKey(defs(), analysis::TProtocol{}, presses(2), {});
    EXPECT_EQ(none.advice, Advice::NoProfile);
    // A blank memory reads as 0xFF bytes: no profile either.
    analysis::TProtocol blank;
    blank.Modulation = 0xFF;
    EXPECT_EQ(remote::analyseProblemKey(defs(), blank, presses(2), {}).advice, Advice::NoProfile);

    EXPECT_EQ(analyse({}).advice, Advice::NoPress);
}

TEST(ProblemKey, KeyThatSendsTwoDifferentFrames) {
    // Each press: the frame of key 7, a pause, then the frame of key 9.
    Ticks both = test::keyPress("NEC", 0x40, 7);
    both.push_back(200);
    const Ticks second = test::keyPress("NEC", 0x40, 9);
    both.insert(both.end(), second.begin(), second.end());
    const auto r = analyse({both, both, both});
    ASSERT_EQ(r.presses.size(), 3u);
    EXPECT_TRUE(r.presses[0].furtherFrame);
    ASSERT_TRUE(r.presses[0].furtherCode);
    EXPECT_NE(*r.presses[0].furtherCode, r.presses[0].code);
    EXPECT_EQ(r.advice, Advice::TwoFrames);

    // The same frame twice is a repetition, no trouble.
    Ticks again = test::keyPress("NEC", 0x40, 7);
    again.push_back(200);
    const Ticks first = test::keyPress("NEC", 0x40, 7);
    again.insert(again.end(), first.begin(), first.end());
    EXPECT_EQ(analyse({again, again}).advice, Advice::Fine);
}

TEST(ProblemKey, UnstableCodeAndTheReportLines) {
    auto mixed = presses(3, 7);
    mixed.push_back(test::keyPress("NEC", 0x40, 8));
    const auto r = analyse(mixed);
    EXPECT_FALSE(r.stable);
    EXPECT_EQ(r.advice, Advice::Unstable);
    const auto lines = remote::problemKeyLines(r);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Tastendrücke: 4, dekodiert: 4, vom Profil erkannt: 4");
    EXPECT_EQ(lines.back(), "Hinweis: " + r.adviceText);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Code: " + util::codeText(*r.code) + " (nicht stabil)"),
              lines.end());
}

TEST(ProblemKeyCapture, ArmsPollsAndReadsUntilEveryPressIsIn) {
    remote::QueuedCaptureLink link;
    const Ticks t = test::keyPress("NEC", 0x40, 7);
    link.add(std::vector<std::uint8_t>(t));
    link.add(std::vector<std::uint8_t>(t.begin(), t.begin() + 10), 67);  // breaks off: lost
    link.add(std::vector<std::uint8_t>(t));
    remote::ProblemKeyCapture capture(link, 2, necProfile());
    int ticks = 0;
    while (capture.tick() && ++ticks < 100) {}
    EXPECT_TRUE(capture.done());
    ASSERT_EQ(capture.captures().size(), 2u);
    EXPECT_EQ(capture.captures()[0], t);
    EXPECT_EQ(capture.captures()[1], t);
    EXPECT_EQ(link.arms, (std::vector<std::string>{"AA", "AA", "AA"}));

    // An NRC17 profile is captured from its second packet.
    analysis::TProtocol nrc17 = necProfile();
    nrc17.NRC17 = 1;
    remote::QueuedCaptureLink link2;
    link2.add(std::vector<std::uint8_t>(t));
    remote::ProblemKeyCapture second(link2, 1, nrc17);
    while (second.tick()) {}
    EXPECT_EQ(link2.arms, std::vector<std::string>{"AB"});
}

// A poll without answer may be a reply lost on the way: the run goes on.
// Polls that stay unanswered are a device that went away: the capture ends
// and says so, rather than waiting for a verdict on fewer presses.
TEST(ProblemKeyCapture, UnansweredPollsEndTheRunAsLost) {
    struct DroppingLink : remote::QueuedCaptureLink {
        int unanswered = 0;  // the next this many "AC" get no answer
        bool lastWasPoll = false;
        void send(const std::string& command) override {
            lastWasPoll = command == "AC" && unanswered > 0;
            if (lastWasPoll) --unanswered;
            if (!lastWasPoll) QueuedCaptureLink::send(command);
        }
        std::uint8_t readByte() override { return lastWasPoll ? 0xFF : QueuedCaptureLink::readByte(); }
    };
    const Ticks t = test::keyPress("NEC", 0x40, 7);
    DroppingLink link;
    link.add(std::vector<std::uint8_t>(t));
    link.add(std::vector<std::uint8_t>(t));
    link.unanswered = 2;
    remote::ProblemKeyCapture capture(link, 2, necProfile());
    int ticks = 0;
    while (capture.tick() && ++ticks < 100) {}
    EXPECT_TRUE(capture.done());
    EXPECT_FALSE(capture.lost());

    DroppingLink gone;
    gone.add(std::vector<std::uint8_t>(t));
    remote::ProblemKeyCapture stopped(gone, 2, necProfile());
    ticks = 0;
    while (stopped.tick() && ++ticks < 100) {
        if (stopped.captured() == 1) gone.unanswered = 1000;
    }
    EXPECT_LT(ticks, 100);
    EXPECT_TRUE(stopped.lost());
    EXPECT_EQ(stopped.captured(), 1);
}

TEST(ProblemKeyCapture, KnownCodesOfTheTablesAndTheFile) {
    actions::ActionTable table;
    table.OnOffActions.push_back({{1, 1, 1, 1, 1, 1}, 1, 0});
    actions::TAction out;
    out.Code = {2, 2, 2, 2, 2, 2};
    actions::TAction in = out;
    in.InOut = 1;  // an input event sends its code; it does not react to one
    in.Code = {3, 3, 3, 3, 3, 3};
    table.OutputActions = {out, in};
    const auto known = remote::knownCodesOf(table);
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[0].table, KnownCode::Table::Power);
    EXPECT_EQ(known[1].table, KnownCode::Table::Output);
    EXPECT_EQ(known[1].name, "Eintrag 1");

    lirc::LircDocument doc;
    doc.LircEntries.push_back({"KEY_OK", "", {{4, 4, 4, 4, 4, 4}, {}}, ""});
    const auto fromFile = remote::knownCodesOf(doc);
    ASSERT_EQ(fromFile.size(), 1u);  // a key without a learned code has none
    EXPECT_EQ(fromFile[0].name, "KEY_OK");
}
