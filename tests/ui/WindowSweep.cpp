#include "WindowSweep.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "util/AtomicFile.h"
#include "util/ui/EventLoopWaiter.h"

namespace rivo::test::sweep {

void WindowRun::arm() {
    if (armed_) return;
    armed_ = true;
    historyStart_ = simHistoryNames(d.sim).size();
    if (!fault_.empty() && d.sim.control(fault_) != "ok") throw std::runtime_error("not armed: " + fault_);
}

void WindowRun::answering() {
    ++questions_;
    if (late_) ui::EventLoopWaiter().waitMs(kLateAnswerMs);
}

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

// A window the task did not expect (a message box of a faulted path is the
// prompter's, but a dialog of the window's own may open) would wait for a
// click forever; once nothing else has handled it for a while it is
// closed, as a user would.
class DialogReaper {
public:
    DialogReaper() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w != seen_) {
                seen_ = w;
                ticks_ = 0;
                return;
            }
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && ++ticks_ >= 100) dialog->reject();
        });
        timer_.start(100);
    }

private:
    QTimer timer_;
    QWidget* seen_ = nullptr;
    int ticks_ = 0;
};

}  // namespace

WindowRecord runWindowRow(const WindowRow& row, const MakerServerProcess* server, const std::string& fault,
                          bool late) {
    WindowRecord r;
    TempDir dir;
    for (const auto& [name, content] : row.files)
        if (util::writeFileAtomically(dir.file(name), content)) throw std::runtime_error("cannot write " + name);
    // The device's pauses as the program takes them: a read-back waits for
    // the device to have stored what it reads.
    ui::EventLoopWaiter pauses;
    SimDevice d(row.simArgs, [&](SimProcess& sim) { prepareSimState(sim, row.prepare); }, &pauses);
    r.connected = d.ready();
    if (!r.connected) return r;
    d.prompter.clear();
    RunNames names{{{dir.path(), "<run>"}, {d.sim.dir(), "<sim>"}}};
    addFolder(r.seen.filesBefore, "run", dir.path(), names);
    r.seen.before = simWholeState(d.sim);

    WindowRun run(d, dir.path(), server, fault);
    if (late) run.answerLate();
    d.prompter.beforeAnswer = [&run] { run.answering(); };
    {
        DialogReaper reaper;
        // Armed before the window opens unless the task arms later.
        if (!row.armsLate) run.arm();
        row.task(run);
        // Events the task's end posted (a deleteLater) are handled.
        QTest::qWait(0);
    }
    addFolder(r.seen.filesAfter, "run", dir.path(), names);
    r.seen.after = simWholeState(d.sim);
    const auto history = simHistoryNames(d.sim);
    r.history.assign(history.begin() + static_cast<std::ptrdiff_t>(std::min(run.historyStart(), history.size())),
                     history.end());
    r.struck = Json::parse(d.sim.control("state"))["runtime"]["fault"] == "off";
    d.prompter.beforeAnswer = nullptr;
    r.messages = d.prompter.texts();
    r.messages.insert(r.messages.end(), run.shownTexts().begin(), run.shownTexts().end());
    r.questions = run.questions();
    r.seen.said = joined(r.messages);
    return r;
}

Verdict judgeWindowRun(const WindowRow& row, const WindowRecord& clean, WindowRecord r) {
    r.seen.endedAsSuccess = r.messages == clean.messages;
    r.seen.saidFailure = std::any_of(r.messages.begin(), r.messages.end(), [&](const std::string& m) {
        return std::find(clean.messages.begin(), clean.messages.end(), m) == clean.messages.end();
    });
    return judgeWholeState({row.writesDevice, row.successTexts, row.partialTexts}, clean.seen, r.seen);
}

}  // namespace rivo::test::sweep

namespace rivo::test::sweep {

std::vector<std::string> judgeLateRun(const WindowRecord& atOnce, const WindowRecord& late) {
    std::vector<std::string> complaints;
    auto complain = [&](const std::string& text) {
        complaints.push_back(text + "\nsaid when answered late:\n" + late.seen.said + "said when answered at once:\n" +
                             atOnce.seen.said);
    };
    if (late.questions != atOnce.questions)
        complain("asked " + std::to_string(late.questions) + " questions instead of " + std::to_string(atOnce.questions));
    if (late.messages != atOnce.messages) complain("said something else");
    const Json want = comparableState(atOnce.seen.after, atOnce.seen.before);
    const Json got = comparableState(late.seen.after, late.seen.before);
    if (got != want) complain("the device holds something else:\n" + stateDifference(got, want));
    if (late.seen.filesAfter != atOnce.seen.filesAfter)
        complain("the files differ:\n" + fileDifference(late.seen.filesAfter, atOnce.seen.filesAfter));
    return complaints;
}

}  // namespace rivo::test::sweep
