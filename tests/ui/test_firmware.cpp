// The firmware window against both stand-ins: its list, the questions
// before an install, the progress panel during a real transfer, the close
// question, and the change log; and the window as the main window opens it.
#include <QAction>
#include <QElapsedTimer>
#include <QTimer>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRunner.h"
#include "MakerServerProcess.h"
#include "RemoteUiSupport.h"
#include "ScreenCheck.h"
#include "ScriptedPrompter.h"
#include "SimDevice.h"
#include "app/ui/FirmwareWindowLauncher.h"
#include "app/ui/ServerSession.h"
#include "app/ui/TForm1.h"
#include "maintenance/FirmwareTexts.h"
#include "maintenance/ui/TFChangeLog.h"
#include "maintenance/ui/TF_Firmware.h"

using namespace rivo;
using rivo::test::MakerServerProcess;
using rivo::util::Button;

namespace {

app::ServerSettings at(const std::string& url) {
    app::ServerSettings s;
    s.url = url;
    return s;
}

struct FirmwareWindow {
    FirmwareWindow(std::vector<std::string> simArgs, std::function<void(MakerServerProcess&)> prepare = {})
        : d(std::move(simArgs)) {
        if (prepare) prepare(server);
        window = std::make_unique<ui::TF_Firmware>(d.device, d.prompter, session.access(), 21, server.url());
        window->setTransferRunning([this](bool on) { running.push_back(on); });
        window->show();
    }
    template <class T>
    T* child(const char* name) {
        return window->findChild<T*>(name);
    }
    QListWidget* list() { return child<QListWidget>("ListBox1"); }
    QPushButton* install() { return child<QPushButton>("Bt_Install"); }
    bool listed() { return list()->count() > 0 || child<QLabel>("Pnl_NoEntry")->isVisible(); }
    nlohmann::json simState() { return nlohmann::json::parse(d.sim.control("state")); }

    MakerServerProcess server;
    ui::ServerSession session{at(server.url())};
    test::SimDevice d;
    std::unique_ptr<ui::TF_Firmware> window;
    std::vector<bool> running;
};

// The main window on the stand-in, with "Firmware" wired as the program
// wires it, against the stand-in server.
struct MainWithFirmware {
    explicit MainWithFirmware(std::vector<std::string> simArgs) : sim(std::move(simArgs)) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path()));
        std::filesystem::create_directories(home.path() + "/Brovi");
        std::ofstream(home.path() + "/Brovi/Rivomatic_USB.ini")
            << "[Allgemein]\ncheckUpdates=False\nPorts=" << sim.link() << "\n";
    }
    bool start() {
        main.setFunctionWindow(device::FunctionButton::Bt_Firmware, [this] { launcher.open(); });
        main.show();
        return QTest::qWaitFor([&] { return main.startupDone(); }, 15000);
    }
    // "Firmware" in the main window: returns once the modal window has
    // closed, so what the test does in it runs from `inWindow`, called once
    // the window is up and shows its list. A window still open `closeWithin`
    // ms after that is closed here, so that a test fails instead of hanging;
    // false then.
    bool openFirmwareWindow(std::function<void()> inWindow, int closeWithin = 120000) {
        bool closedInTime = true;
        // Polled, not waited for: the window reads its list in a loop of its
        // own, which a wait begun inside it would keep from returning. So
        // the test goes in only once that read is over: the list shown and
        // "Schließen" enabled, which happens at its end (a list alone may
        // be the last opening's, and on a busy machine the poll may come
        // round while the read still runs).
        QTimer poll;
        QElapsedTimer since;
        since.start();
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* w = qobject_cast<ui::TF_Firmware*>(QApplication::activeModalWidget());
            const bool listRead = listed() && child<QPushButton>("Button1")->isEnabled();
            if (!done && w && (listRead || since.elapsed() > 60000)) {
                done = true;
                if (listRead) inWindow();
                if (QTest::qWaitFor([&] { return !w->isVisible(); }, closeWithin)) return;
                closedInTime = false;
                w->done(QDialog::Rejected);  // no question: the test has already failed
            }
        });
        poll.start(20);
        main.findChild<QPushButton*>("Bt_Firmware")->click();
        return closedInTime;
    }
    bool listed() { return launcher.window().findChild<QListWidget*>("ListBox1")->count() > 0; }
    template <class T>
    T* child(const char* name) {
        return launcher.window().findChild<T*>(name);
    }
    std::string logFile() {
        std::ifstream in(remote::logFilePath(main.appDataFolder()));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    nlohmann::json simState() { return nlohmann::json::parse(sim.control("state")); }

    test::TempDir home;
    test::SimProcess sim;
    MakerServerProcess server;
    ui::ServerSession session{at(server.url())};
    test::ScriptedPrompter prompter;
    ui::TForm1 main{&prompter};
    ui::FirmwareWindowLauncher launcher{main, session.access(), server.url()};
};

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : " | ") + t;
    return out;
}

}  // namespace

class FirmwareUiTest : public QObject {
    Q_OBJECT

private slots:
    void listSelectsTheInstalledVersionAndInstallsWithProgress();
    void questionsBeforeAnInstall();
    void emptyListSaysSo();
    void closingDuringTheTransferAsksFirst();
    void closingWhileTheUpdateModeIsEnteredAsksFirst();
    void entryForAnotherHardwareIsRefused();
    void versionInfoShowsTheChangeLog();
    void fromTheMainWindowNotesReachWindowAndLogFileAndTheInitialisationPaints();
    void afterARestartFailureTheNextOpeningClosesWithoutTheQuestion();
    void screens();
};

void FirmwareUiTest::listSelectsTheInstalledVersionAndInstallsWithProgress() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
    QVERIFY(w.d.ready());
    QTRY_VERIFY(w.listed());
    QCOMPARE(w.list()->count(), 3);
    QCOMPARE(w.list()->item(0)->text(), QString("Version 2.0"));
    QCOMPARE(w.list()->currentRow(), 0);  // the installed 2.0
    QCOMPARE(w.child<QLabel>("Lb_aktVersion")->text(), QString("v2.0"));
    QVERIFY(w.install()->isEnabled());
    QVERIFY(w.child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!w.child<QWidget>("Panel2")->isVisible());

    std::vector<int> bar;
    QObject::connect(w.child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged,
                     [&bar](int v) { bar.push_back(v); });
    w.list()->setCurrentRow(1);  // 2.1 over 2.0: no question
    w.install()->click();
    QVERIFY(w.child<QWidget>("Panel2")->isVisible());
    QVERIFY(!w.child<QPushButton>("Button1")->isEnabled());
    QVERIFY(!w.install()->isEnabled());
    QCOMPARE(w.running, std::vector<bool>{true});
    QTRY_VERIFY_WITH_TIMEOUT(!w.window->isVisible(), 120000);
    QCOMPARE(w.window->result(), int(QDialog::Accepted));
    QCOMPARE(w.running, (std::vector<bool>{true, false}));
    QCOMPARE(w.d.prompter.texts(), std::vector<std::string>{});
    QCOMPARE(w.simState()["firmware"].get<int>(), 33);
    QCOMPARE(w.d.device.FirmwareVersion, 33);
    auto mem = test::simEeprom(w.d.sim);
    QCOMPARE(int(mem[34]), 48);
    QCOMPARE(int(mem[35]), 24);
    // The bar climbs through the erase (to 7) and the write (9 to 100).
    QVERIFY(bar.size() > 10);
    QVERIFY(std::is_sorted(bar.begin(), bar.end()));
    QVERIFY(bar.back() >= 90 && bar.back() <= 100);  // counted in records, which go on past the last packet
    QVERIFY(std::find(bar.begin(), bar.end(), 7) != bar.end());
}

void FirmwareUiTest::questionsBeforeAnInstall() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "33"});
    QTRY_VERIFY(w.listed());
    QCOMPARE(w.list()->currentRow(), 1);  // 2.1 installed
    auto& p = w.d.prompter;
    auto clickWith = [&](int row, std::initializer_list<Button> answers) {
        p.clear();
        p.script(answers);
        if (row < 0)
            w.list()->clearSelection();
        else
            w.list()->setCurrentRow(row);
        w.install()->click();
        return p.texts();
    };
    QCOMPARE(clickWith(1, {Button::Cancel}), std::vector<std::string>{maintenance::texts::kSameVersion});
    QCOMPARE(clickWith(0, {Button::No}), std::vector<std::string>{maintenance::texts::kDowngrade});
    auto newer = clickWith(2, {});
    QCOMPARE(newer.size(), std::size_t(1));
    QCOMPARE(newer[0], std::string(maintenance::texts::kNeedsNewerProgram) + w.server.url() + ")");
    QCOMPARE(clickWith(-1, {}), std::vector<std::string>{maintenance::texts::kNoSelection});
    // Nothing started: no transfer, the device still in normal operation.
    QVERIFY(w.running.empty());
    QVERIFY(!w.child<QWidget>("Panel2")->isVisible());
    QCOMPARE(w.simState()["update_mode"].get<bool>(), false);
}

void FirmwareUiTest::emptyListSaysSo() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"}, [](MakerServerProcess& server) {
        std::ofstream(server.catalogue() + "/firmware.lst", std::ios::trunc) << "ID=1&FVersion=18&HVersion=16&SVersion=20\n";
    });
    QTRY_VERIFY(w.listed());
    QVERIFY(w.child<QLabel>("Pnl_NoEntry")->isVisible());
    QCOMPARE(w.child<QLabel>("Pnl_NoEntry")->text(), QString::fromUtf8(maintenance::texts::kNoFirmware));
    QVERIFY(!w.install()->isEnabled());
    QVERIFY(!w.child<QPushButton>("Button2")->isEnabled());
}

void FirmwareUiTest::closingDuringTheTransferAsksFirst() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
    QTRY_VERIFY(w.listed());
    w.list()->setCurrentRow(1);
    w.install()->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.window->UpdateRunning(), 30000);
    w.d.prompter.script({Button::No});
    w.window->reject();  // the close box
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.d.prompter.texts(), std::vector<std::string>{maintenance::texts::kCloseWhileRunning});
    QVERIFY(w.window->UpdateRunning());
    int progress = w.window->transfer().progress();
    QTRY_VERIFY(w.window->transfer().progress() > progress);  // still going
    w.d.prompter.script({Button::Yes});
    w.window->reject();
    QVERIFY(!w.window->isVisible());
    QCOMPARE(w.window->result(), int(QDialog::Rejected));
    QVERIFY(!w.window->transfer().active());
    QCOMPARE(w.running, (std::vector<bool>{true, false}));
    // Abandoned half-way: the device waits in update mode.
    QTest::qWait(200);
    QCOMPARE(w.simState()["update_mode"].get<bool>(), true);
}

void FirmwareUiTest::closingWhileTheUpdateModeIsEnteredAsksFirst() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
    QTRY_VERIFY(w.listed());
    w.list()->setCurrentRow(1);
    w.install()->click();
    // "EF" is on its way; the first erase packet is not yet.
    QVERIFY(w.window->transfer().active());
    QVERIFY(!w.window->UpdateRunning());
    w.d.prompter.script({Button::No});
    w.window->reject();
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.d.prompter.texts(), std::vector<std::string>{maintenance::texts::kCloseWhileRunning});
    w.d.prompter.script({Button::Yes});
    w.window->reject();
    QVERIFY(!w.window->isVisible());
    QVERIFY(!w.window->transfer().active());
    QCOMPARE(w.running, (std::vector<bool>{true, false}));
}

void FirmwareUiTest::entryForAnotherHardwareIsRefused() {
    // A mixed-up server list: the entries of hardware 1.0 for a 1.2 device.
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"},
                     [](MakerServerProcess& server) { QVERIFY(server.setFault("other-hardware")); });
    QTRY_VERIFY(w.listed());
    QCOMPARE(w.list()->count(), 4);
    const std::string eeprom = w.d.sim.control("eeprom");
    w.list()->setCurrentRow(2);  // 2.1 for hardware 1.0
    w.install()->click();
    QCOMPARE(w.d.prompter.texts().size(), std::size_t(1));
    const std::string shown = w.d.prompter.texts()[0];
    QVERIFY2(shown.rfind(maintenance::texts::kOtherHardware, 0) == 0, shown.c_str());
    QVERIFY2(shown.find("Hardware-Version 1.0") != std::string::npos, shown.c_str());
    QVERIFY2(shown.find("Hardware-Version 1.2") != std::string::npos, shown.c_str());
    QVERIFY(w.running.empty());
    QVERIFY(!w.child<QWidget>("Panel2")->isVisible());
    QCOMPARE(w.simState()["update_mode"].get<bool>(), false);
    QCOMPARE(w.simState()["firmware"].get<int>(), 32);
    QCOMPARE(w.d.sim.control("eeprom"), eeprom);
}

void FirmwareUiTest::versionInfoShowsTheChangeLog() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
    QTRY_VERIFY(w.listed());
    w.list()->setCurrentRow(1);
    QString shown, title, closeButton;
    test::onNextDialog<ui::TFChangeLog>([&](ui::TFChangeLog* log) {
        shown = log->text();
        title = log->windowTitle();
        closeButton = log->findChild<QPushButton*>("Button1")->text();
        log->findChild<QPushButton*>("Button1")->click();
    });
    w.child<QPushButton>("Button2")->click();
    QCOMPARE(shown, QString::fromUtf8("Version 2.1\n- Tasten-Wiederholung einstellbar"));
    QCOMPARE(title, QString::fromUtf8("Change-Log Viewer"));
    QCOMPARE(closeButton, QString::fromUtf8("Fenster schließen"));
    QVERIFY(w.d.prompter.texts().empty());
}

void FirmwareUiTest::fromTheMainWindowNotesReachWindowAndLogFileAndTheInitialisationPaints() {
    // A blank configuration memory, the device waiting in update mode: the
    // update initialises the configuration afterwards.
    MainWithFirmware m({"--hardware", "18", "--firmware", "32", "--blank"});
    QCOMPARE(m.sim.control("bootloader"), std::string("ok"));
    QVERIFY(m.start());
    m.main.findChild<QAction*>("Logfileaktivieren1")->trigger();
    QVERIFY(m.main.teachLog().enabled());

    std::vector<int> initialising;
    QString windowLog;
    const bool closed = m.openFirmwareWindow([&] {
        m.sim.control("drop-ack once");  // one reopening: one note
        auto* label = m.child<QLabel>("Lb_Progress");
        QObject::connect(m.child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, [&initialising, label](int v) {
            if (label->text() == QString::fromUtf8(maintenance::texts::kInitialising)) initialising.push_back(v);
        });
        m.child<QListWidget>("ListBox1")->setCurrentRow(1);  // 2.1
        m.child<QPushButton>("Bt_Install")->click();
        // The transfer goes on by itself; the window closes when it is done.
        if (QTest::qWaitFor([&] { return m.child<QPlainTextEdit>("Memo_Log")->isVisible(); }, 30000))
            windowLog = m.child<QPlainTextEdit>("Memo_Log")->toPlainText();
    });
    QVERIFY2(closed, qPrintable(QString::fromStdString("Window still open; asked: " + joined(m.prompter.texts()))));
    QCOMPARE(m.launcher.window().result(), int(QDialog::Accepted));
    QVERIFY2(windowLog.contains(QString::fromUtf8("Port neu geöffnet, Versuch 2")), qPrintable(windowLog));
    QCOMPARE(m.simState()["firmware"].get<int>(), 33);
    QVERIFY2(m.logFile().find("Port neu geöffnet, Versuch 2") != std::string::npos, m.logFile().c_str());
    // Each of the eight blocks moved the bar while the window showed it.
    QVERIFY2(initialising.size() >= 8, QByteArray::number(int(initialising.size())));
    QCOMPARE(initialising.back(), 100);
    QVERIFY(std::find(initialising.begin(), initialising.end(), 50) != initialising.end());
    auto mem = test::simEeprom(m.sim);
    QCOMPARE(std::string(mem.begin() + 42, mem.begin() + 56), std::string("not configured"));
}

void FirmwareUiTest::afterARestartFailureTheNextOpeningClosesWithoutTheQuestion() {
    MainWithFirmware m({"--hardware", "18", "--firmware", "32"});
    QVERIFY(m.start());
    using Phase = maintenance::FirmwareTransfer::Phase;
    bool failed = false, runningAfterFailure = false;
    QVERIFY(m.openFirmwareWindow([&] {
        auto& w = m.launcher.window();
        m.child<QListWidget>("ListBox1")->setCurrentRow(1);
        m.child<QPushButton>("Bt_Install")->click();
        // The device leaves the update mode and does not come back.
        if (!QTest::qWaitFor([&] { return w.transfer().phase() == Phase::FindDevice; }, 120000)) return;
        // The way out is still on the line when the phase changes; pulled
        // before it arrives, the device would come back in update mode.
        if (!QTest::qWaitFor([&] { return !m.simState()["update_mode"].get<bool>(); }, 5000)) return;
        m.sim.control("unplug");
        failed = QTest::qWaitFor([&] { return w.transfer().phase() == Phase::Failed; }, 30000);
        runningAfterFailure = w.UpdateRunning();
        m.prompter.clear();
        m.prompter.script({Button::Yes});
        w.reject();  // the close box: "Ja"
    }));
    QVERIFY(failed);
    QVERIFY(runningAfterFailure);
    QCOMPARE(m.prompter.texts(), std::vector<std::string>{maintenance::texts::kCloseWhileRunning});

    // The device is back; the next opening's "Schließen" asks nothing.
    QCOMPARE(m.sim.control("replug"), std::string("ok"));
    m.main.device().startupSequence(m.prompter);  // as the main window finds it again
    QVERIFY(m.main.device().DeviceFound);
    m.prompter.clear();
    bool runningAtOpening = true;
    QVERIFY(m.openFirmwareWindow([&] {
        // The list still shows the last opening's entries until the window
        // has read it anew; the flag must be gone by then.
        runningAtOpening = !QTest::qWaitFor([&] { return !m.launcher.window().UpdateRunning(); }, 5000);
        // "Schließen" is still disabled from the transfer until the list has
        // been read; a click before that would be lost on a busy machine.
        QVERIFY(QTest::qWaitFor([&] { return m.child<QPushButton>("Button1")->isEnabled(); }, 30000));
        m.child<QPushButton>("Button1")->click();
    }));
    QVERIFY(!runningAtOpening);
    QVERIFY(!m.launcher.window().isVisible());
    for (const auto& t : m.prompter.texts()) QVERIFY2(t != maintenance::texts::kCloseWhileRunning, t.c_str());
}

void FirmwareUiTest::screens() {
    {
        FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
        QTRY_VERIFY(w.listed());
        test::shoot(w.window.get(), "firmware_list");
        w.list()->setCurrentRow(1);
        w.install()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.window->transfer().progress() >= 30, 60000);
        test::shoot(w.window.get(), "firmware_progress");
        w.d.prompter.script({Button::Yes});
        w.window->reject();
    }
    FirmwareWindow empty({"--hardware", "18", "--firmware", "32"}, [](MakerServerProcess& server) {
        std::ofstream(server.catalogue() + "/firmware.lst", std::ios::trunc) << "\n";
    });
    QTRY_VERIFY(empty.listed());
    test::shoot(empty.window.get(), "firmware_empty");
}

QTEST_MAIN(FirmwareUiTest)
#include "test_firmware.moc"
