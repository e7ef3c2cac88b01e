// The window side of the core's interfaces: message boxes for the prompter,
// the event-loop wait, the tick driver, the single-instance lock.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

#include "SimProcess.h"
#include "app/ui/SingleInstance.h"
#include "util/ui/EventLoopWaiter.h"
#include "util/ui/MessageBoxPrompter.h"
#include "util/ui/TickTimer.h"

using rivo::util::Button;
using rivo::util::Buttons;
using rivo::util::Icon;

namespace {

// Acts on the next message box as soon as it is shown.
template <class F>
void onNextMessageBox(F act) {
    // The box is opened later, inside the blocking ask() or message() call, so this polls every 20
    // ms instead of waiting for a signal. The timer keeps firing inside the box's own modal loop.
    // It has no parent and deletes itself with deleteLater once it has acted.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A modal widget that is not a QMessageBox, or a box not yet shown, is passed over and the
        // poll simply goes on, so the action only ever sees a box that is on screen.
        if (!box || !box->isVisible()) return;
        // The poll stops before act runs, because act may click or press Escape and so spin the
        // event loop. Stopping first keeps the action to a single run.
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
}

// Sorting makes the comparison independent of how the style orders the buttons. That is why the
// expected lists in the data rows are alphabetical, for example "Abbrechen" before "OK".
QStringList buttonTexts(QMessageBox* box) {
    QStringList out;
    for (auto* b : box->buttons()) out << b->text();
    out.sort();
    return out;
}

}  // namespace

class InfrastructureTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the core button set and the Qt icon as ints, the expected captions in sorted
    // order, the caption to click, and the Button that ask() must return. An empty caption means
    // Escape, and those rows expect Cancel.
    void prompterShowsGermanButtonsAndReturnsTheClickedOne_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("click");  // "" = Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("Ja/Nein, Nein") << int(Buttons::YesNo) << int(QMessageBox::Question)
                                       << QStringList{"Ja", "Nein"} << "Nein" << int(Button::No);
        QTest::newRow("OK/Abbrechen, OK") << int(Buttons::OkCancel) << int(QMessageBox::Warning)
                                          << QStringList{"Abbrechen", "OK"} << "OK" << int(Button::Ok);
        QTest::newRow("OK/Abbrechen, Escape") << int(Buttons::OkCancel) << int(QMessageBox::Warning)
                                              << QStringList{"Abbrechen", "OK"} << "" << int(Button::Cancel);
        QTest::newRow("Ja/Nein/Abbrechen, Escape") << int(Buttons::YesNoCancel) << int(QMessageBox::Question)
                                                   << QStringList{"Abbrechen", "Ja", "Nein"} << ""
                                                   << int(Button::Cancel);
        QTest::newRow("Wiederholen/Ignorieren") << int(Buttons::RetryIgnore) << int(QMessageBox::Critical)
                                                << QStringList{"Ignorieren", "Wiederholen"} << "Wiederholen"
                                                << int(Button::Retry);
        QTest::newRow("Wiederholen/Abbrechen, Escape") << int(Buttons::RetryCancel) << int(QMessageBox::Critical)
                                                       << QStringList{"Abbrechen", "Wiederholen"} << ""
                                                       << int(Button::Cancel);
        QTest::newRow("Ja/Abbrechen, plain") << int(Buttons::YesCancel) << int(QMessageBox::NoIcon)
                                             << QStringList{"Abbrechen", "Ja"} << "Ja" << int(Button::Yes);
    }
    void prompterShowsGermanButtonsAndReturnsTheClickedOne() {
        QFETCH(int, set);
        QFETCH(int, icon);
        QFETCH(QStringList, texts);
        QFETCH(QString, click);
        QFETCH(int, answer);
        // The Qt icon in the row is mapped back to the core Icon. Anything other than Question,
        // Warning or NoIcon becomes Icon::Error, so the Critical rows also check that Error is
        // shown with the Critical icon.
        const Icon coreIcon = icon == QMessageBox::Question  ? Icon::Question
                              : icon == QMessageBox::Warning ? Icon::Warning
                              : icon == QMessageBox::NoIcon  ? Icon::Plain
                                                             : Icon::Error;
        rivo::ui::MessageBoxPrompter prompter;
        QStringList seen;
        int seenIcon = -1;
        QString seenText;
        // The hook must be set up before ask(), because ask() does not return until the box is
        // closed.
        onNextMessageBox([&](QMessageBox* box) {
            seen = buttonTexts(box);
            seenIcon = box->icon();
            seenText = box->text();
            // Escape only closes a QMessageBox that has an escape button, so the Escape rows also
            // prove that the prompter assigns one and maps it to Cancel.
            if (click.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (auto* b : box->buttons())
                if (b->text() == click) b->click();
        });
        // The question contains an umlaut and a line break. The comparison through fromUtf8
        // requires the prompter to decode its std::string as UTF-8 and keep the newline.
        Button got = prompter.ask("Überschreiben?\nWirklich?", static_cast<Buttons>(set), coreIcon);
        QCOMPARE(seen, texts);
        QCOMPARE(seenIcon, icon);
        QCOMPARE(seenText, QString::fromUtf8("Überschreiben?\nWirklich?"));
        QCOMPARE(int(got), answer);
    }

    void prompterMessageHasOnlyOk() {
        rivo::ui::MessageBoxPrompter prompter;
        QStringList seen;
        int seenIcon = -1;
        onNextMessageBox([&](QMessageBox* box) {
            seen = buttonTexts(box);
            seenIcon = box->icon();
            // message() shows exactly one button, so clicking the first button is enough to close
            // the box.
            box->buttons().front()->click();
        });
        prompter.message("Hinweis", Icon::Information);
        QCOMPARE(seen, QStringList{"OK"});
        QCOMPARE(seenIcon, int(QMessageBox::Information));
    }

    // The 10 ms single shot can only fire if waitMs runs the event loop instead of sleeping. The
    // elapsed bound of 115 leaves 5 ms of slack below the 120 requested, to allow for timer
    // granularity.
    void waiterKeepsEventsFlowing() {
        rivo::ui::EventLoopWaiter waiter;
        bool fired = false;
        QTimer::singleShot(10, [&] { fired = true; });
        QElapsedTimer t;
        t.start();
        waiter.waitMs(120);
        QVERIFY(fired);
        QVERIFY(t.elapsed() >= 115);
    }

    // Each call records the interval the previous call set, then returns the next value from
    // wanted. Trace: call 1 returns 30; call 2 sees 30 and returns 5; call 3 sees 5 and returns
    // 60; call 4 sees 60 and returns nullopt, which ends the timer. steps therefore ends at 3 and
    // intervals at 30, 5, 60.
    void tickTimerFollowsTheStepsIntervalsAndNeverNests() {
        rivo::ui::EventLoopWaiter waiter;
        int steps = 0;
        bool inStep = false, nested = false;
        std::vector<int> wanted{30, 5, 60};
        rivo::ui::TickTimer* timerPtr = nullptr;
        std::vector<int> intervals;
        rivo::ui::TickTimer timer([&]() -> std::optional<int> {
            // If the timer fired again while waitMs spins the event loop, the nested call would
            // find inStep still true.
            if (inStep) nested = true;
            inStep = true;
            // A step that waits keeps events flowing; the timer must not fire into it.
            waiter.waitMs(40);
            inStep = false;
            if (steps > 0) intervals.push_back(timerPtr->interval());
            if (steps == static_cast<int>(wanted.size())) return std::nullopt;
            return wanted[static_cast<std::size_t>(steps++)];
        });
        timerPtr = &timer;
        QSignalSpy finished(&timer, &rivo::ui::TickTimer::finished);
        // Starting with 0 runs the first step as soon as events are processed, yet active() must
        // already be true right after start.
        timer.start(0);
        QVERIFY(timer.active());
        QVERIFY(finished.wait(5000));
        QCOMPARE(steps, 3);
        QCOMPARE(intervals, (std::vector<int>{30, 5, 60}));
        QVERIFY(!nested);
        QVERIFY(!timer.active());
    }

    // The step calls stop() but still returns 10. After 150 ms, room for many 10 ms ticks, there
    // must be exactly one step and no finished signal, so a stop is not reported as finishing.
    void tickTimerStoppedInsideAStepStaysStopped() {
        int steps = 0;
        rivo::ui::TickTimer* self = nullptr;
        rivo::ui::TickTimer timer([&]() -> std::optional<int> {
            ++steps;
            self->stop();
            return 10;
        });
        self = &timer;
        QSignalSpy finished(&timer, &rivo::ui::TickTimer::finished);
        timer.start(0);
        QTest::qWait(150);
        QCOMPARE(steps, 1);
        QVERIFY(!timer.active());
        QCOMPARE(finished.count(), 0);
    }

    // The lock belongs to the object. A second holder is refused and reports held() as false.
    // Assigning an empty SingleInstance to first gives up its lock, after which a third object
    // acquires it.
    void secondInstanceIsRefused() {
        rivo::test::TempDir dir;
        std::string folder = dir.path() + "/Brovi";
        rivo::ui::SingleInstance first;
        QCOMPARE(first.acquire(folder), rivo::ui::SingleInstance::Result::Acquired);
        {
            rivo::ui::SingleInstance second;
            QCOMPARE(second.acquire(folder), rivo::ui::SingleInstance::Result::AlreadyRunning);
            QVERIFY(!second.held());
        }
        first = rivo::ui::SingleInstance{};
        rivo::ui::SingleInstance third;
        QCOMPARE(third.acquire(folder), rivo::ui::SingleInstance::Result::Acquired);
    }

    // The child acquires the lock and leaves through _exit, which runs no destructors, so the lock
    // file stays behind. The existence check proves this. The later acquire still succeeds, so the
    // lock cannot depend on the file's presence alone.
    void lockOfAVanishedRunIsTakenOver() {
        rivo::test::TempDir dir;
        std::string folder = dir.path() + "/Brovi";
        // A run that ended without unlocking (killed, crashed).
        pid_t child = fork();
        if (child == 0) {
            rivo::ui::SingleInstance crashed;
            _exit(crashed.acquire(folder) == rivo::ui::SingleInstance::Result::Acquired ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFileInfo::exists(QString::fromStdString(folder + "/Rivomatic_USB.lock")));
        rivo::ui::SingleInstance next;
        QCOMPARE(next.acquire(folder), rivo::ui::SingleInstance::Result::Acquired);
    }
};

QTEST_MAIN(InfrastructureTest)
#include "test_infrastructure.moc"
