// Learning LIRC codes through the stand-in: its control socket queues the
// key codes a handset would send, the program captures them over the serial
// link and decides what to store.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "CliRunner.h"
#include "HangGuard.h"
#include "SimDevice.h"
#include "lirc/LearnSession.h"
#include "lirc/LircFile.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::lirc;
using Step = LearnEvaluation::Step;

namespace {

const std::string A = "0A1B2C3D4E5F", B = "0A1B2C3D4E60", C = "112233445566";

T6ByteArray code(const std::string& text) { return StringToT6ByteArray(text); }

struct Attempt {
    std::vector<int> progress;  // shown after each press
    Step end = Step::Continue;  // Continue: no further press came
};

// Presses the keys on the handset one at a time, as a user does after each
// shown step ("press": each waits until the program listens again), and
// learns until the evaluation ends the attempt or no further press arrives.
Attempt learn(test::SimDevice& d, LearnSession& session, const std::vector<std::string>& presses, T_LircEntry& entry,
              bool add) {
    Attempt a;
    if (presses.empty()) return a;
    session.begin();
    EXPECT_EQ(d.sim.control("press " + presses[0]), "ok");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && a.progress.size() < presses.size()) {
        auto step = session.tick();
        if (!step.evaluated) {
            std::this_thread::sleep_for(step.next.value_or(std::chrono::milliseconds(50)));
            continue;
        }
        a.progress.push_back(step.evaluation.progress);
        if (step.evaluation.step == Step::Learned) storeLearned(entry, step.evaluation, add);
        if (step.evaluation.step != Step::Continue) {
            a.end = step.evaluation.step;
            break;
        }
        std::this_thread::sleep_for(LearnSession::kPauseAfterCode);
        session.resume();
        if (a.progress.size() < presses.size()) {
            EXPECT_EQ(d.sim.control("press " + presses[a.progress.size()]), "ok");
        }
    }
    session.end();
    return a;
}

// "LQJV" has no acknowledgement: the stand-in has carried it out once its
// state says so, a few milliseconds at line speed after it was sent.
bool captureStops(test::SimDevice& d) {
    return test::waitFor([&] { return d.sim.control("state").find("\"key_capture\":false") != std::string::npos; });
}

// The stand-in left free for the terminal program, and a file of keys.
struct TerminalSetup {
    test::SimDevice d;
    test::TempDir dir;
    std::string file = dir.file("lircd.conf");
    bool ready() {
        if (!d.ready()) return false;
        d.device.closeByWindow();
        return true;
    }
    void writeKeys(std::vector<T_LircEntry> keys, bool linuxLineEnds) {
        LircDocument doc;
        doc.LircEntries = std::move(keys);
        doc.LinuxLineEnds = linuxLineEnds;
        ASSERT_FALSE(saveFileTo(doc, file, {}).has_value());
    }
};

// How often the program has started key capture ("G") so far.
long captureStarts(test::SimDevice& d) {
    auto history = nlohmann::json::parse(d.sim.control("history"));
    return std::count(history.begin(), history.end(), "G");
}

// Runs the terminal program and presses each key once the program listens
// for it (one more capture start in the stand-in's history), as a user does
// after each step shown; then waits for the program's end.
test::CliResult learnPressing(test::SimDevice& d, const std::vector<std::string>& args, const std::string& input,
                              const std::vector<std::string>& presses) {
    long starts = captureStarts(d);
    auto run = std::async(std::launch::async, [&] { return test::runCli(args, input); });
    for (const auto& press : presses) {
        while (captureStarts(d) <= starts) {
            if (run.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) return run.get();
        }
        starts = captureStarts(d);
        EXPECT_EQ(d.sim.control("keycode " + press), "ok");
    }
    return run.get();
}

}  // namespace

TEST(LircLearnDevice, PressSequencesStoreWhatTheyShould) {
    test::SimDevice d;
    ASSERT_TRUE(d.ready());
    struct Case {
        std::vector<std::string> presses;
        std::vector<int> progress;
        Step end;
        std::vector<std::string> stored;
    } cases[] = {
        {{A, A}, {25, 100}, Step::Learned, {A}},
        {{A, B, A, B}, {25, 50, 75, 100}, Step::Learned, {A, B}},
        {{A, B, B, B}, {25, 50, 75, 100}, Step::Learned, {B}},
        {{A, B, C}, {25, 50, 75}, Step::Inconsistent, {C}},
        // Reports that reach the program in two parts are each one whole code.
        {{A + " split 3", A + " split 2"}, {25, 100}, Step::Learned, {A}},
    };
    for (const auto& c : cases) {
        LearnSession session(actions::deviceLink(d.device));
        T_LircEntry entry{"KEY_OK", "", {code(C)}, {}};
        auto a = learn(d, session, c.presses, entry, false);
        SCOPED_TRACE(c.presses.size());
        EXPECT_EQ(a.progress, c.progress);
        EXPECT_EQ(a.end, c.end);
        std::vector<T6ByteArray> want;
        for (const auto& s : c.stored) want.push_back(code(s));
        EXPECT_EQ(entry.Code, want);
        // Every way out leaves the receiver quiet.
        EXPECT_TRUE(captureStops(d)) << d.sim.control("state");
    }
}

TEST(LircLearnDevice, RunOverATemplateWithSkipAndCancel) {
    test::SimDevice d;
    ASSERT_TRUE(d.ready());
    LircDocument doc;
    doc.LircEntries = {{"KEY_POWER", "Ein/Aus", {}, {}}, {"KEY_1", "", {code(C)}, {}}, {"KEY_2", "", {}, {}},
                       {"KEY_3", "", {}, {}}};
    const auto before = doc.LircEntries;

    // Learned, skipped, then cancelled at the third key: all as before.
    {
        LearnAllRun run(doc);
        LearnSession session(actions::deviceLink(d.device));
        EXPECT_EQ(learn(d, session, {A, A}, doc.LircEntries[0], false).end, Step::Learned);
        EXPECT_EQ(doc.LircEntries[0].Code, std::vector<T6ByteArray>{code(A)});
        ASSERT_TRUE(run.next(LearnResult::Learned));
        ASSERT_TRUE(run.next(LearnResult::Skipped));
        ASSERT_EQ(run.current(), 2);
        EXPECT_EQ(learn(d, session, {B}, doc.LircEntries[2], false).end, Step::Continue);
        EXPECT_FALSE(run.next(LearnResult::Cancelled));
        EXPECT_EQ(doc.LircEntries, before);
        EXPECT_FALSE(doc.LircModified);
    }
    // The whole run: every key learned or skipped, the file marked changed.
    {
        LearnAllRun run(doc);
        LearnSession session(actions::deviceLink(d.device));
        const std::vector<std::vector<std::string>> presses{{A, A}, {}, {B, A, B, A}, {C, C}};
        while (run.current() >= 0) {
            auto i = static_cast<std::size_t>(run.current());
            if (presses[i].empty()) {
                run.next(LearnResult::Skipped);
                continue;
            }
            auto a = learn(d, session, presses[i], doc.LircEntries[i], false);
            run.next(a.end == Step::Learned ? LearnResult::Learned : LearnResult::Cancelled);
        }
        EXPECT_FALSE(run.cancelled());
        EXPECT_TRUE(doc.LircModified);
        EXPECT_EQ(doc.LircEntries[0].Code, std::vector<T6ByteArray>{code(A)});
        EXPECT_EQ(doc.LircEntries[1].Code, std::vector<T6ByteArray>{code(C)});
        EXPECT_EQ(doc.LircEntries[2].Code, (std::vector<T6ByteArray>{code(B), code(A)}));
        EXPECT_EQ(doc.LircEntries[3].Code, std::vector<T6ByteArray>{code(C)});
    }
}

TEST(LircLearnDevice, TerminalLearnsOneKeyAndWritesTheFile) {
    TerminalSetup t;
    ASSERT_TRUE(t.ready());
    auto& d = t.d;
    const auto& file = t.file;
    t.writeKeys({{"KEY_POWER", "", {code(C)}, {}}, {"KEY_OK", "", {}, {}}}, true);

    for (const auto& p : {A, B, A, B}) ASSERT_EQ(d.sim.control("press " + p), "ok");
    // The time-outs only end a run whose presses went missing.
    auto r = test::runCli({"--port", d.sim.link(), "lirc", "learn", file, "--key", "KEY_OK", "--timeout", "20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("100%"), std::string::npos) << r.out;

    for (const auto& p : {C, C}) ASSERT_EQ(d.sim.control("press " + p), "ok");
    r = test::runCli({"--port", d.sim.link(), "lirc", "learn", file, "--key", "KEY_OK", "--add", "--timeout", "20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    test::ScriptedPrompter prompter;
    LircDocument back;
    ASSERT_TRUE(readFromFile(back, file, prompter));
    ASSERT_EQ(back.LircEntries.size(), 2u);
    EXPECT_EQ(back.LircEntries[0].Code, std::vector<T6ByteArray>{code(C)});
    EXPECT_EQ(back.LircEntries[1].Code, (std::vector<T6ByteArray>{code(A), code(B), code(C)}));
    EXPECT_TRUE(back.LinuxLineEnds);
    // A fresh device's profile is "not configured"; LIRC gets it as one word.
    EXPECT_NE(util::readWholeFile(file)->find("  name            not_configured\n"), std::string::npos);

    // A key the file does not have: nothing is learned or written.
    std::string beforeCancel = *util::readWholeFile(file);
    r = test::runCli({"--port", d.sim.link(), "lirc", "learn", file, "--key", "KEY_NOPE"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(*util::readWholeFile(file), beforeCancel);
}

TEST(LircLearnDevice, TerminalRunSkipsAndCancelsAtTheThirdKey) {
    TerminalSetup t;
    ASSERT_TRUE(t.ready());
    auto& d = t.d;
    const auto& file = t.file;
    t.writeKeys({{"KEY_1", "", {code(C)}, {}}, {"KEY_2", "", {}, {}}, {"KEY_3", "", {}, {}}, {"KEY_4", "", {}, {}}}, false);
    std::string before = *util::readWholeFile(file);

    // "s" skips a key, "a" cancels; the question before discarding is
    // answered "1" (Ja).
    auto r = test::runCli({"--port", d.sim.link(), "lirc", "learn", file}, "s\ns\na\n1\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Beim Abbrechen werden alle schon angelernten Tastencodes verworfen."), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("KEY_3"), std::string::npos);
    EXPECT_EQ(r.out.find("KEY_4"), std::string::npos);
    EXPECT_EQ(*util::readWholeFile(file), before);
    EXPECT_TRUE(captureStops(d));

    // Inconsistent presses: the error names the causes; cancelling there
    // (answer "2") ends a single-key run without writing.
    for (const auto& p : {A, B, C}) ASSERT_EQ(d.sim.control("press " + p), "ok");
    r = test::runCli({"--port", d.sim.link(), "lirc", "learn", file, "--key", "KEY_2", "--timeout", "20"}, "2\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Es konnte kein konsistentes Signal empfangen werden!"), std::string::npos) << r.err;
    EXPECT_EQ(*util::readWholeFile(file), before);
}

TEST(LircLearnDevice, TerminalRunSkipsAKeyWhenTheInconsistencyQuestionIsCancelled) {
    TerminalSetup t;
    ASSERT_TRUE(t.ready());
    auto& d = t.d;
    t.writeKeys({{"KEY_1", "", {code(C)}, {}}, {"KEY_2", "", {}, {}}, {"KEY_3", "", {}, {}}, {"KEY_4", "", {}, {}}}, true);
    // KEY_1 and KEY_3 get three different codes; "2" (Abbrechen) leaves
    // each out, as the question says, and the run goes on.
    for (const auto& p : {A, B, C, A, A, A, B, C, C, C}) ASSERT_EQ(d.sim.control("press " + p), "ok");
    auto r = test::runCli({"--port", d.sim.link(), "lirc", "learn", t.file, "--timeout", "20"}, "2\n2\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    test::ScriptedPrompter prompter;
    LircDocument back;
    ASSERT_TRUE(readFromFile(back, t.file, prompter));
    ASSERT_EQ(back.LircEntries.size(), 4u);
    EXPECT_EQ(back.LircEntries[0].Code, std::vector<T6ByteArray>{code(C)}) << "skipped: as it was";
    EXPECT_EQ(back.LircEntries[1].Code, std::vector<T6ByteArray>{code(A)});
    EXPECT_TRUE(back.LircEntries[2].Code.empty());
    EXPECT_EQ(back.LircEntries[3].Code, std::vector<T6ByteArray>{code(C)});
}

// A run that loses the device after learning a key asks before discarding
// it, as a cancel does. Without anyone to answer, the file stays as it was
// and the keys already learned are shown with their codes; "Nein" keeps
// them in the file.
TEST(LircLearnDevice, ALostDeviceAsksAndNothingLearnedVanishesUnseen) {
    TerminalSetup t;
    ASSERT_TRUE(t.ready());
    auto& d = t.d;
    struct Case {
        const char* name;
        std::string input;
        int exitCode;
        bool listed, written;
    } cases[] = {
        {"nobody to answer", "", 9, true, false},
        {"Ja: discarded", "1\n", 9, false, false},
        {"Nein: kept", "2\n", 9, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.writeKeys({{"KEY_1", "", {}, {}}, {"KEY_2", "", {code(C)}, {}}, {"KEY_3", "", {}, {}}}, true);
        const std::string before = *util::readWholeFile(t.file);
        // Pulled as the program starts listening for the second key: A, A
        // took two capture starts.
        ASSERT_EQ(d.sim.control("fault-at 3 unplug G"), "ok");
        auto r = learnPressing(d, {"--port", d.sim.link(), "lirc", "learn", t.file}, c.input, {A, A});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find("Das Gerät antwortet nicht mehr."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(texts::kCancelRunQuestion), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Bis zum Abbruch angelernt waren:\n  KEY_1 " + A + "\n") != std::string::npos, c.listed)
            << r.err;
        test::ScriptedPrompter prompter;
        LircDocument back;
        ASSERT_TRUE(readFromFile(back, t.file, prompter));
        if (c.written) {
            EXPECT_EQ(back.LircEntries[0].Code, std::vector<T6ByteArray>{code(A)});
            EXPECT_EQ(back.LircEntries[1].Code, std::vector<T6ByteArray>{code(C)});
            EXPECT_TRUE(back.LircEntries[2].Code.empty());
        } else {
            EXPECT_EQ(*util::readWholeFile(t.file), before);
        }
        ASSERT_EQ(d.sim.control("replug"), "ok");
    }
}

// The same for --timeout: "Nein" goes on waiting for the key; a time-out
// that finds nobody to answer keeps the file and shows what was learned.
TEST(LircLearnDevice, ATimeOutAsksLikeACancel) {
    TerminalSetup t;
    ASSERT_TRUE(t.ready());
    auto& d = t.d;
    t.writeKeys({{"KEY_1", "", {}, {}}, {"KEY_2", "", {code(C)}, {}}}, true);
    const std::string before = *util::readWholeFile(t.file);
    auto r = learnPressing(d, {"--port", d.sim.link(), "lirc", "learn", t.file, "--timeout", "5"}, "2\n", {B, B});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string question = texts::kCancelRunQuestion;
    auto first = r.err.find(question);
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(question, first + 1), std::string::npos) << "asked again after \"Nein\"\n" << r.err;
    EXPECT_NE(r.err.find("Bis zum Abbruch angelernt waren:\n  KEY_1 " + B + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(*util::readWholeFile(t.file), before);
    EXPECT_TRUE(captureStops(d));
}
