// Learning codes: the evaluation of successive presses, storing, the run
// over all keys, and the key dialog's checks.
#include <gtest/gtest.h>

#include "lirc/LearnCodes.h"

using namespace rivo::lirc;
using Step = LearnEvaluation::Step;

namespace {
// The three codes differ only in their first byte, so every equality check in the tables below
// depends on which code was pressed and on nothing else.
const T6ByteArray A{1, 0, 0, 0, 0, 0}, B{2, 0, 0, 0, 0, 0}, C{3, 0, 0, 0, 0, 0};
}

// Traced from the table: a first press gives 25, and two equal first presses are learned at once.
// Otherwise a third and fourth press are needed. A third distinct code ends in Inconsistent at 75.
// After four presses, a code seen three times is stored alone ({A,B,B,B} gives {B}), while two
// codes seen twice each are both stored in first-seen order ({A,B,B,A} gives {A,B}).
TEST(LircLearnEvaluation, PressSequences) {
    struct Case {
        std::vector<T6ByteArray> presses;
        Step step;
        int progress;
        std::vector<T6ByteArray> store;
    } cases[] = {
        {{A}, Step::Continue, 25, {}},
        {{A, A}, Step::Learned, 100, {A}},
        {{A, B}, Step::Continue, 50, {}},
        {{A, B, A}, Step::Continue, 75, {}},
        {{A, B, B}, Step::Continue, 75, {}},
        {{A, B, C}, Step::Inconsistent, 75, {}},
        {{A, B, A, B}, Step::Learned, 100, {A, B}},
        {{A, B, B, B}, Step::Learned, 100, {B}},
        {{A, B, A, A}, Step::Learned, 100, {A}},
        {{A, B, B, A}, Step::Learned, 100, {A, B}},
        {{A, B, A, C}, Step::Inconsistent, 75, {}},
    };
    // The failure message carries only the press count, which several cases share, so a failure
    // must be matched to its case by its expected values.
    for (const auto& c : cases) {
        auto e = evaluateReceivedCodes(c.presses);
        EXPECT_EQ(e.step, c.step) << c.presses.size();
        EXPECT_EQ(e.progress, c.progress) << c.presses.size();
        EXPECT_EQ(e.store, c.store) << c.presses.size();
    }
}

// Traced below: with true the code is appended unless an equal code is already there (B stays
// once, C is added). With false the whole list is replaced by that single code.
TEST(LircLearnStore, ReplaceAddAndNoDuplicates) {
    T_LircEntry e{"K", "", {A, B}, {}};
    saveCodeToEntry(e, B, true);
    EXPECT_EQ(e.Code, (std::vector<T6ByteArray>{A, B}));
    saveCodeToEntry(e, C, true);
    EXPECT_EQ(e.Code, (std::vector<T6ByteArray>{A, B, C}));
    saveCodeToEntry(e, B, false);
    EXPECT_EQ(e.Code, std::vector<T6ByteArray>{B});

    // The text form keeps each code as twelve hex digits, first byte first, so A is
    // "010000000000". The duplicate check at the next call therefore compares this text.
    std::vector<std::string> lines{"010000000000"};
    saveCodeToLines(lines, A, true);
    EXPECT_EQ(lines, std::vector<std::string>{"010000000000"});
    saveCodeToLines(lines, B, true);
    EXPECT_EQ(lines, (std::vector<std::string>{"010000000000", "020000000000"}));
    saveCodeToLines(lines, C, false);
    EXPECT_EQ(lines, std::vector<std::string>{"030000000000"});
}

// The run takes a copy of the entries when it is built. next() returns true while keys remain.
// Cancelled puts the copy back and leaves LircModified false, while a run that reaches the end
// keeps its saves and marks the document changed.
TEST(LircLearnAll, CancelRestoresSkipGoesOn) {
    LircDocument doc;
    doc.LircEntries = {{"K1", "", {}, {}}, {"K2", "", {C}, {}}, {"K3", "", {}, {}}};
    // Kept so the restore after the cancel can be compared with the exact state the run started
    // from.
    auto before = doc.LircEntries;
    {
        LearnAllRun run(doc);
        saveCodeToEntry(doc.LircEntries[0], A, false);
        EXPECT_TRUE(run.next(LearnResult::Learned));
        EXPECT_EQ(run.current(), 1);
        saveCodeToEntry(doc.LircEntries[1], B, false);
        EXPECT_TRUE(run.next(LearnResult::Learned));
        EXPECT_FALSE(run.next(LearnResult::Cancelled));
        EXPECT_TRUE(run.cancelled());
        // Both saves are undone, including the one that replaced K2's existing C with B.
        EXPECT_EQ(doc.LircEntries, before);
        EXPECT_FALSE(doc.LircModified);
    }
    {
        // The second run starts on the restored entries, so K2 holds {C} again, and the replacing
        // save below turns it into {B}.
        LearnAllRun run(doc);
        EXPECT_TRUE(run.next(LearnResult::Skipped));
        saveCodeToEntry(doc.LircEntries[1], B, false);
        EXPECT_TRUE(run.next(LearnResult::Learned));
        EXPECT_FALSE(run.next(LearnResult::Skipped));
        EXPECT_TRUE(run.finished());
        EXPECT_FALSE(run.cancelled());
        EXPECT_EQ(doc.LircEntries[1].Code, std::vector<T6ByteArray>{B});
        EXPECT_TRUE(doc.LircModified);
    }
}

// A cancel still knows what it threw away, so that it can be shown; a run
// stopped by a lost device keeps what it learned and marks the document
// changed only when there is something.
TEST(LircLearnAll, CancelNamesWhatItDiscardsAndAStopKeepsIt) {
    LircDocument doc;
    doc.LircEntries = {{"K1", "", {}, {}}, {"K2", "", {C}, {}}, {"K3", "", {}, {}}};
    const auto before = doc.LircEntries;
    {
        LearnAllRun run(doc);
        saveCodeToEntry(doc.LircEntries[0], A, false);
        run.next(LearnResult::Learned);
        run.next(LearnResult::Skipped);
        saveCodeToEntry(doc.LircEntries[2], B, true);
        run.next(LearnResult::Cancelled);
        EXPECT_EQ(doc.LircEntries, before);
        // The append into K3 happened before Cancelled was given for K3, and K2 was skipped. The
        // list still names only K1, so only keys that the run moved past as Learned count as
        // discarded.
        EXPECT_EQ(run.discarded(), (std::vector<T_LircEntry>{{"K1", "", {A}, {}}}));
        // The text lists each discarded key as two spaces, its name, a space and the code written
        // by T6ByteArrayToString.
        EXPECT_EQ(texts::learnedNotSaved(run.discarded()),
                  "Die angelernten Codes wurden nicht gespeichert; die Datei bleibt unverändert.\n"
                  "Bis zum Abbruch angelernt waren:\n  K1 " + T6ByteArrayToString(A));
    }
    // Stopped ends the run as finished rather than cancelled and keeps what was learned.
    // LircModified becomes true only in the pass where K1 was actually learned before the stop.
    for (bool learnedFirst : {true, false}) {
        // The previous pass changed the shared document, so both entries and the modified flag are
        // reset before each new run.
        doc.LircEntries = before;
        doc.LircModified = false;
        LearnAllRun run(doc);
        if (learnedFirst) saveCodeToEntry(doc.LircEntries[0], A, false);
        run.next(learnedFirst ? LearnResult::Learned : LearnResult::Skipped);
        EXPECT_FALSE(run.next(LearnResult::Stopped));
        EXPECT_TRUE(run.finished());
        EXPECT_FALSE(run.cancelled());
        EXPECT_EQ(doc.LircEntries[0].Code, learnedFirst ? std::vector<T6ByteArray>{A} : std::vector<T6ByteArray>{});
        EXPECT_EQ(doc.LircModified, learnedFirst);
    }
}

// The failing table shows the order of the checks: missing name, then a name with a space or
// hyphen, then a code with a leading space or only 11 digits, then a name already in use. In the
// last case, editing entry 0 under the name K3 is refused because another entry already has that
// name.
TEST(LircKeyDialog, ChecksInOrderAndInsertPosition) {
    LircDocument doc;
    doc.LircEntries = {{"K1", "", {}, {}}, {"K2", "", {}, {}}, {"K3", "", {}, {}}};
    struct Case {
        KeyDialogInput in;
        std::string error;
    } failing[] = {
        {{true, -1, "", "", {}}, texts::kNoKeyName},
        {{true, -1, "KEY 1", "", {}}, texts::kInvalidKeyName},
        {{true, -1, "KEY-1", "", {}}, texts::kInvalidKeyName},
        {{true, -1, "KEY_1", "", {" 00001F4500CF"}}, texts::kInvalidCode},
        {{true, -1, "KEY_1", "", {"00001F4500C"}}, texts::kInvalidCode},
        {{true, -1, "K2", "", {}}, texts::keyExists("K2")},
        {{false, 0, "K3", "", {}}, texts::keyExists("K3")},
    };
    // Each case works on a copy, with pos set to 2 as a marker. A refused input must leave both
    // the entries and pos untouched.
    for (const auto& c : failing) {
        int pos = 2;
        LircDocument copy = doc;
        auto r = applyKeyDialog(copy, c.in, pos);
        EXPECT_EQ(r.error, std::optional<std::string>(c.error)) << c.in.name;
        EXPECT_EQ(copy.LircEntries, doc.LircEntries);
        EXPECT_EQ(pos, 2);
    }

    // Traced from the table: the new entry goes to index pos-1, clamped to 0 and to the entry
    // count, and -1 appends. Afterwards pos is index+1. For example, 0 gives index 0 and pos 1, 3
    // gives index 2 and pos 3, and 99 gives index 3 and pos 4.
    struct Position {
        int before, index, after;
    } positions[] = {{-1, 3, 4}, {0, 0, 1}, {1, 0, 1}, {3, 2, 3}, {99, 3, 4}};
    for (const auto& p : positions) {
        LircDocument copy = doc;
        int pos = p.before;
        // The blank code line is dropped and lower-case hex is accepted, so the stored codes equal
        // the upper-case parse of both non-blank lines.
        auto r = applyKeyDialog(copy, {true, -1, "KEY_1", "Hinweis", {"00001F4500CF", "   ", "0a0b0c0d0e0f"}}, pos);
        ASSERT_FALSE(r.error) << p.before;
        EXPECT_EQ(r.lircArrayIndex, p.index);
        EXPECT_EQ(pos, p.after);
        EXPECT_EQ(copy.LircEntries[static_cast<std::size_t>(p.index)],
                  (T_LircEntry{"KEY_1", "Hinweis", {StringToT6ByteArray("00001F4500CF"), StringToT6ByteArray("0A0B0C0D0E0F")}, {}}));
    }

    // Editing entry 1 with pos -1 replaces that entry in place with the new name, hint and empty
    // code list.
    LircDocument copy = doc;
    int pos = -1;
    auto r = applyKeyDialog(copy, {false, 1, "K2_NEU", "h", {}}, pos);
    ASSERT_FALSE(r.error);
    EXPECT_EQ(copy.LircEntries[1], (T_LircEntry{"K2_NEU", "h", {}, {}}));
}

// Matches exact fragments, including line breaks and the trailing space, so the layout of the text
// is part of what is checked. Only the false variant is checked for the phrase about leaving out
// this key.
TEST(LircLearnTexts, InconsistencyMessageLines) {
    auto single = inconsistencyMessage(true);
    EXPECT_NE(single.find("\n\n     - Fernbedienung nicht korrekt angelernt\n"), std::string::npos);
    EXPECT_NE(single.find("Sie können den Vorgang abbrechen oder den\nAnlernversuch wiederholen.\n"), std::string::npos);
    EXPECT_TRUE(single.ends_with("Empfängers.\n "));
    EXPECT_NE(inconsistencyMessage(false).find("um diese Taste\nauszulassen"), std::string::npos);
}

// A report that reaches the program in two parts is one code, never a code
// with zero bytes in place of the part still on its way.
#include <chrono>

#include "PtyPair.h"
#include "lirc/LearnSession.h"

// The six code bytes are sent in two halves of three. The first tick must not evaluate a padded
// code but must ask to be ticked again; the second tick evaluates the whole six-byte code.
TEST(LircLearnSession, SplitReportIsCollectedWhole) {
    using namespace std::chrono_literals;
    rivo::test::PtyPair pty;
    rivo::device::COMPort port;
    auto h = port.OpenComPort(pty.path());
    ASSERT_NE(h, rivo::device::kInvalidHandle);
    port.SetupComPort(h);
    LearnSession session(rivo::actions::DeviceLink{port, h, 18, 33});
    session.begin();
    // begin writes a command to the device; only the tail of what was written is checked.
    EXPECT_TRUE(pty.drain().ends_with("GQJV"));

    pty.send(std::string("\x0A\x1B\x2C", 3));
    auto first = session.tick(1000ms);
    EXPECT_FALSE(first.evaluated);
    // A next value is required, so the caller keeps ticking while the rest of the report is still
    // on its way.
    ASSERT_TRUE(first.next.has_value());
    pty.send(std::string("\x3D\x4E\x5F", 3));
    auto second = session.tick(1200ms);
    ASSERT_TRUE(second.evaluated);
    EXPECT_EQ(session.received(), std::vector<T6ByteArray>{(T6ByteArray{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F})});
    // 25 is the one-press progress, the same as the first row of the evaluation table.
    EXPECT_EQ(second.evaluation.progress, 25);
    // After the evaluation the session has written this tail to the device and nothing more.
    EXPECT_EQ(pty.drain(), "LQJV");

    session.end();
    EXPECT_EQ(session.captureState(), rivo::actions::CaptureState::Idle);
}
