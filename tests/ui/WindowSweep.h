#pragma once
// The windows' whole-state fault sweep: each window action that writes (and
// the openings of the windows that only read) against the stand-in at line
// speed, with one fault armed at a step of the stand-in's history of a run
// without fault, judged by the same whole-state judge as the terminal's
// sweep (WholeStateJudge.h): the stand-in's whole state, the files of the
// run's folder byte for byte, and what the window said through its
// prompter. A faulted run that shows the same messages as the run without
// fault claims success; any other says why, never with the success text.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MakerServerProcess.h"
#include "SimDevice.h"
#include "SweepSteps.h"
#include "WholeStateJudge.h"

namespace rivo::test::sweep {

// What a row's task is handed.
class WindowRun {
public:
    WindowRun(SimDevice& device, const std::string& dir, const MakerServerProcess* server, std::string fault)
        : d(device), server(server), dir_(dir), fault_(std::move(fault)) {}
    SimDevice& d;
    const MakerServerProcess* server;
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    // Arms the run's fault (if any); the steps count from here. A row that
    // does not arm late is armed before its task begins: the window's
    // opening reads are steps of its own.
    void arm();
    bool armed() const { return armed_; }
    std::size_t historyStart() const { return historyStart_; }

    // Before the task answers one of the window's questions (its own
    // dialogs; the prompter's questions call it themselves): a user who
    // answers late takes kLateAnswerMs first, the window's events running.
    void answering();
    unsigned questions() const { return questions_; }
    void answerLate() { late_ = true; }
    // What the window shows outside its message boxes that tells success
    // from failure (a key list, say): judged like a message.
    void shown(std::string text) { shown_.push_back(std::move(text)); }
    const std::vector<std::string>& shownTexts() const { return shown_; }

private:
    const std::string& dir_;
    std::string fault_;
    bool armed_ = false;
    bool late_ = false;
    unsigned questions_ = 0;
    std::size_t historyStart_ = 0;
    std::vector<std::string> shown_;
};

// Later than any time-out the device or the program keeps while a question
// is open: a program that measures a reply's time from before the question
// misreads a late answer.
inline constexpr unsigned kLateAnswerMs = 3500;

struct WindowRow {
    std::string name;  // letters and digits: part of the test's name
    std::vector<std::string> simArgs = {"--hardware", "18", "--firmware", "33"};
    // The device before the window opens (the stand-in's state file).
    std::function<void(Json&)> prepare;
    // Files in the run's folder: name -> content.
    std::map<std::string, std::string> files;
    bool writesDevice = false;
    bool server = false;
    // Opens the window, does the action to its end and closes the window.
    // It must not check anything itself: a faulted run may take any path.
    std::function<void(WindowRun&)> task;
    // The task arms the fault itself (WindowRun::arm) just before the
    // action, after steps that are not the action's (a teach-in's captures).
    bool armsLate = false;
    // Messages shown only when the action succeeded.
    std::vector<std::string> successTexts;
    std::vector<std::string> partialTexts;
    // For long tasks: the steps swept instead of the history's.
    std::vector<NamedStep> namedSteps;
};

struct WindowRecord {
    Observed seen;
    std::vector<std::string> messages;  // what the window said, in order, then what it showed
    unsigned questions = 0;             // questions the task answered
    std::vector<std::string> history;   // the stand-in's commands from the arming on
    bool connected = false;
    bool struck = false;  // the armed fault struck
};

// One run of the row on a fresh stand-in; `fault` is a fault-at line or
// empty; `late`: every question is answered kLateAnswerMs late.
WindowRecord runWindowRow(const WindowRow& row, const MakerServerProcess* server, const std::string& fault,
                          bool late = false);

// The verdict on a faulted run: the shared judge, with the window's
// messages compared to those of the run without fault.
Verdict judgeWindowRun(const WindowRow& row, const WindowRecord& clean, WindowRecord run);

// A run whose questions were answered late ends as the run answered at
// once: the same questions, messages, device and files. The complaints.
std::vector<std::string> judgeLateRun(const WindowRecord& atOnce, const WindowRecord& late);

}  // namespace rivo::test::sweep
