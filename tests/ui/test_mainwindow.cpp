// The main window against the stand-in receiver (and, where the stand-in
// cannot tell what it was sent, against a recording pseudo-terminal).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

#include "FakeReceiverPty.h"
#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "app/MainWindowTexts.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/TForm1.h"
#include "clock/ui/TF_Timer.h"
#include "device/DeviceTexts.h"
#include "maintenance/ui/TF_initDevice.h"

using rivo::device::FunctionButton;
using rivo::test::FakeReceiverPty;
using rivo::test::ScriptedPrompter;
using rivo::test::SimProcess;
using rivo::test::TempDir;
using rivo::ui::TForm1;

namespace {

// Upper bound for a window's start-up sequence. When it runs out, start() returns nullptr, so the
// following QVERIFY(w) fails the test instead of letting it hang.
constexpr int kStartTimeoutMs = 15000;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so
// comparisons against expected text fail rather than throw.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the parent folders first, because the settings folder under a fresh temporary home does
// not exist yet. Binary mode writes "\n" unchanged and replaces any earlier content.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Object name of the page the panel stack currently shows. The tests compare it with
// "Panel_Connected" or "Panel_NoDevice" to tell whether a receiver is attached.
QString panelOf(TForm1& w) {
    return w.findChild<QStackedWidget*>("Stack_Panels")->currentWidget()->objectName();
}

// Text of the label with the given object name.
QString label(TForm1& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }

// Enabled state of the push button with the given object name.
bool enabled(TForm1& w, const char* name) { return w.findChild<QPushButton*>(name)->isEnabled(); }

// Object names of the eight function buttons. Tests loop over them to check that all are disabled
// when no device is attached or no window is registered.
const char* const kFunctionButtons[] = {"Bt_Remote", "Bt_OnOff_Config", "Bt_IO_Ports", "Bt_Wakeup",
                                        "Bt_OtherSettings", "Bt_Modules", "Bt_Config", "Bt_Firmware"};

}  // namespace

// Each test function gets its own temporary home folder through init() and cleanup(). A settings
// file written by one test therefore never reaches the next.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> home_;
    // Settings folder under the temporary home. After close(), the tests find the window's stored
    // settings in this folder.
    std::string folder() const { return home_->path() + "/Brovi"; }
    // Settings file that the window reads at start-up and rewrites on close.
    std::string ini() const { return folder() + "/Rivomatic_USB.ini"; }

    // Builds a minimal settings file with one [Allgemein] section, and an empty argument leaves
    // its key out. For example, writeIni("/tmp/x") writes
    // "[Allgemein]\ncheckUpdates=False\nPorts=/tmp/x\n". The "False" default keeps the start-up
    // update check off in tests that do not look at it.
    void writeIni(const std::string& ports, const std::string& checkUpdates = "False") {
        std::string text = "[Allgemein]\n";
        if (!checkUpdates.empty()) text += "checkUpdates=" + checkUpdates + "\n";
        if (!ports.empty()) text += "Ports=" + ports + "\n";
        writeFile(ini(), text);
    }

    // Shows a window, with a stand-in window behind every function button
    // unless told otherwise, and waits for its start-up sequence.
    std::unique_ptr<TForm1> start(ScriptedPrompter& prompter, bool withWindows = true) {
        // The window gets the scripted prompter, so every message it would show is recorded. Tests
        // then inspect those messages with texts(), contains() or entries().
        auto w = std::make_unique<TForm1>(&prompter);
        // Registers a no-op opener for every function button index. A button only becomes usable
        // once it has an opener, as buttonWithoutWindowStaysDisabled shows.
        if (withWindows)
            for (std::size_t i = 0; i < rivo::device::kFunctionButtons; ++i)
                w->setFunctionWindow(static_cast<FunctionButton>(i), [] {});
        w->show();
        // qWaitFor keeps the event loop running while it polls startupDone(). This lets the serial
        // exchange and any modal dialog inside the start-up make progress.
        if (!QTest::qWaitFor([&] { return w->startupDone(); }, kStartTimeoutMs)) return nullptr;
        return w;
    }

private slots:
    // QtTest runs init() before every test function. Pointing XDG_CONFIG_HOME at the new folder
    // sends all settings reads and writes there.
    void init() {
        home_ = std::make_unique<TempDir>();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home_->path()));
    }
    // Runs after every test function and drops that test's temporary folder.
    void cleanup() { home_.reset(); }

    void startupFindsStandInAndShowsConnectedPanel() {
        // The receiver is started with a chosen device name. The expected edition "Expert" and
        // versions 1.2/2.1 are what this test expects when no other option is given.
        SimProcess sim({"--name", "Wohnzimmer"});
        writeIni(sim.link());
        ScriptedPrompter prompter;
        // The elapsed time is only logged, never asserted, so slow machines do not fail this test.
        QElapsedTimer clock;
        clock.start();
        auto w = start(prompter);
        QVERIFY(w);
        qInfo("start-up to connected panel: %lld ms", static_cast<long long>(clock.elapsed()));
        QCOMPARE(panelOf(*w), QString("Panel_Connected"));
        QVERIFY(w->findChild<QWidget*>("Panel_Connected")->isVisible());
        QVERIFY(!w->findChild<QWidget*>("Panel_NoDevice")->isVisible());
        QCOMPARE(label(*w, "Lb_Devicename"), QString("Wohnzimmer"));
        QCOMPARE(label(*w, "Lb_Ausfuehrung"), QString("Expert"));
        QCOMPARE(label(*w, "Lb_Version1"), QString("1.2"));
        QCOMPARE(label(*w, "Lb_Version2"), QString("2.1"));
        QVERIFY(!label(*w, "Lb_Wakeup").isEmpty());
        QVERIFY(!w->findChild<QLabel*>("Lb_BasicHint")->isVisible());
        // Once connected, the status poll runs every 1000 ms.
        QVERIFY(w->statusTimer()->isActive());
        QCOMPARE(w->statusTimer()->interval(), 1000);
        // The status poll fills the clock within about a second.
        QRegularExpression clockText(R"(^\d\d\.\d\d\.20\d\d / \d\d:\d\d:\d\d$)");
        QTRY_VERIFY_WITH_TIMEOUT(clockText.match(label(*w, "Lb_Zeit")).hasMatch(), 5000);
        // A normal start-up shows no message at all.
        QCOMPARE(prompter.texts(), std::vector<std::string>{});
        auto* ports = w->findChild<QComboBox*>("Cmb_Ports");
        // Index 0 is always "Auto-Detect". The found link must appear after it (index > 0), and
        // the box is editable so a path can be typed.
        QCOMPARE(ports->itemText(0), QString("Auto-Detect"));
        QVERIFY(ports->isEditable());
        QVERIFY(ports->findText(QString::fromStdString(sim.link())) > 0);
    }

    // Each row gives the edition number passed to the receiver, the expected label and whether IO
    // ports and modules are usable. Row 3, "Basic extern", enables them like the expert editions;
    // only row 0 does not.
    void editionDecidesIoAndModules_data() {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expertButtons");
        QTest::newRow("Basic") << 0 << "Basic" << false;
        QTest::newRow("Expert") << 1 << "Expert" << true;
        QTest::newRow("Expert (PCI)") << 2 << "Expert (PCI)" << true;
        QTest::newRow("Basic extern") << 3 << "Basic extern" << true;
    }
    void editionDecidesIoAndModules() {
        QFETCH(int, edition);
        QFETCH(QString, text);
        QFETCH(bool, expertButtons);
        SimProcess sim({"--edition", std::to_string(edition)});
        writeIni(sim.link());
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        QCOMPARE(panelOf(*w), QString("Panel_Connected"));
        QCOMPARE(label(*w, "Lb_Ausfuehrung"), text);
        QCOMPARE(enabled(*w, "Bt_IO_Ports"), expertButtons);
        QCOMPARE(enabled(*w, "Bt_Modules"), expertButtons);
        // The other six buttons are enabled whatever the edition.
        for (const char* b : {"Bt_Remote", "Bt_OnOff_Config", "Bt_Wakeup", "Bt_OtherSettings", "Bt_Config", "Bt_Firmware"})
            QVERIFY2(enabled(*w, b), b);
        // The basic hint is visible exactly when the IO and module buttons are disabled, which is
        // the "Basic" row only.
        auto* hint = w->findChild<QLabel*>("Lb_BasicHint");
        QCOMPARE(hint->isVisible(), !expertButtons);
        QCOMPARE(hint->text(), QString::fromUtf8(rivo::device::texts::kBasicHint));
    }

    // Starts with no openers registered. Even with a device connected, all eight buttons must then
    // stay disabled. Registering one opener afterwards enables its button at once, without a
    // reconnect.
    void buttonWithoutWindowStaysDisabled() {
        SimProcess sim;
        writeIni(sim.link());
        ScriptedPrompter prompter;
        auto w = start(prompter, false);
        QVERIFY(w);
        QCOMPARE(panelOf(*w), QString("Panel_Connected"));
        for (const char* b : kFunctionButtons) QVERIFY2(!enabled(*w, b), b);
        int opened = 0;
        w->setFunctionWindow(FunctionButton::Bt_Remote, [&] {
            // The remote window exchanges its own commands: no status poll meanwhile.
            QVERIFY(!w->statusTimer()->isActive());
            ++opened;
        });
        QVERIFY(enabled(*w, "Bt_Remote"));
        QTest::mouseClick(w->findChild<QPushButton*>("Bt_Remote"), Qt::LeftButton);
        QCOMPARE(opened, 1);
        QVERIFY(w->statusTimer()->isActive());
    }

    void unplugSwitchesPanelAndReplugReconnects() {
        SimProcess sim;
        writeIni(sim.link());
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        QCOMPARE(panelOf(*w), QString("Panel_Connected"));
        // Logging is switched on first so the test can show that re-detection after the replug
        // switches it off again.
        w->findChild<QAction*>("Logfileaktivieren1")->trigger();
        QVERIFY(w->teachLog().enabled());

        // The receiver process answers control commands with "ok" when it accepts them.
        QCOMPARE(QString::fromStdString(sim.control("unplug")), QString("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(panelOf(*w), QString("Panel_NoDevice"), 5000);
        // Without a device, every function button is disabled, whether or not an opener is
        // registered.
        for (const char* b : kFunctionButtons) QVERIFY2(!enabled(*w, b), b);
        // The poll goes on, searching, so that the device is found again.
        QVERIFY(w->statusTimer()->isActive());

        QCOMPARE(QString::fromStdString(sim.control("replug")), QString("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(panelOf(*w), QString("Panel_Connected"), 10000);
        QVERIFY(enabled(*w, "Bt_Remote"));
        QCOMPARE(label(*w, "Lb_Version2"), QString("2.1"));
        // Re-detection runs the start-up sequence, which switches logging off.
        QVERIFY(!w->teachLog().enabled());
        QVERIFY(!w->findChild<QAction*>("Logfileaktivieren1")->isChecked());
        QCOMPARE(prompter.texts(), std::vector<std::string>{});
    }

    void connectByAutoDetectAndByTypedPath() {
        // Ports names a file that does not exist in the temporary folder. Start-up then finds
        // nothing, stays on the no-device panel with the poll stopped, and reports nothing.
        writeIni(home_->file("nothing-here"));
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        QCOMPARE(panelOf(*w), QString("Panel_NoDevice"));
        QVERIFY(!w->statusTimer()->isActive());
        QCOMPARE(prompter.texts(), std::vector<std::string>{});  // the start-up search reports nothing

        auto* connectButton = w->findChild<QPushButton*>("Bt_Connect");
        QCOMPARE(connectButton->text(), QString("Connect"));
        // With "Auto-Detect" in the box, Connect searches and, finding nothing, reports kNotFound.
        // Unlike the start-up search, this search does report.
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QVERIFY(prompter.contains(rivo::device::texts::kNotFound));

        auto* ports = w->findChild<QComboBox*>("Cmb_Ports");
        std::string missing = home_->file("ttyMISSING");
        // A typed path that does not exist gives the access message naming that exact path, and
        // the panel does not change.
        ports->setEditText(QString::fromStdString(missing));
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QVERIFY(prompter.contains("Auf " + missing + " kann nicht zugegriffen werden!"));
        QCOMPARE(panelOf(*w), QString("Panel_NoDevice"));

        // The receiver is started only now. Edition 0 is expected to show as "Basic". The plain
        // QCOMPARE right after the click means Connect finishes before the click returns.
        SimProcess sim({"--edition", "0"});
        ports->setEditText(QString::fromStdString(sim.link()));
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QCOMPARE(panelOf(*w), QString("Panel_Connected"));
        QCOMPARE(label(*w, "Lb_Ausfuehrung"), QString("Basic"));
        QVERIFY(w->statusTimer()->isActive());
    }

    // Only the exact text "True" counts as checked; "true" and "TRUE" do not. A missing key
    // defaults to checked and runs the update check once.
    void settingsFileDecidesUpdateCheck_data() {
        QTest::addColumn<QString>("stored");  // "-" = no entry
        QTest::addColumn<bool>("checked");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("lower-case true") << "true" << false;
        QTest::newRow("TRUE") << "TRUE" << false;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("no entry") << "-" << true;
    }
    void settingsFileDecidesUpdateCheck() {
        QFETCH(QString, stored);
        QFETCH(bool, checked);
        std::string path = home_->file("nothing-here");
        // The "-" row becomes an empty string, which makes writeIni leave the checkUpdates key
        // out.
        writeIni(path, stored == "-" ? "" : stored.toStdString());
        ScriptedPrompter prompter;
        auto w = std::make_unique<TForm1>(&prompter);
        int checks = 0;
        // Replaces the real update check with a counter, so the test sees whether start-up ran it
        // without going to the network.
        w->setStartupUpdateCheck([&] { ++checks; });
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->startupDone(); }, kStartTimeoutMs));
        auto* item = w->findChild<QAction*>("BeimStartnachUpdatessuchen1");
        QCOMPARE(item->isChecked(), checked);
        QCOMPARE(checks, checked ? 1 : 0);
        // Closing stores the check mark as "True"/"False" and keeps the rest.
        item->trigger();
        w->close();
        std::string after = readFile(ini());
        QVERIFY2(after.find(checked ? "checkUpdates=False" : "checkUpdates=True") != std::string::npos, after.c_str());
        QVERIFY2(after.find("Ports=" + path) != std::string::npos, after.c_str());
    }

    // With no settings file at all, the item starts checked, the check runs once, and closing
    // creates the file with checkUpdates=True.
    void noSettingsFileChecksForUpdates() {
        ScriptedPrompter prompter;
        auto w = std::make_unique<TForm1>(&prompter);
        int checks = 0;
        w->setStartupUpdateCheck([&] { ++checks; });
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->startupDone(); }, kStartTimeoutMs));
        QVERIFY(w->findChild<QAction*>("BeimStartnachUpdatessuchen1")->isChecked());
        QCOMPARE(checks, 1);
        w->close();
        QVERIFY(readFile(ini()).find("checkUpdates=True") != std::string::npos);
    }

    // The two ways out: closing the window, or the Beenden menu item.
    void endingSendsItsLastByte_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("window closed") << false;
        QTest::newRow("Beenden") << true;
    }
    void endingSendsItsLastByte() {
        QFETCH(bool, byMenu);
        std::string link = home_->file("ttyFAKE0");
        // A recording pseudo-terminal at the given path with default settings. It collects every
        // byte the window sends so the test can check the closing byte.
        FakeReceiverPty fake(link, {});
        writeIni(link);
        // What the user added by hand survives either way out, byte for byte.
        const std::string settings = "; von Hand\n" + readFile(ini()) + "\n[Fenster]\n# Position\nx=5\n";
        writeFile(ini(), settings);
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        QCOMPARE(panelOf(*w), QString("Panel_Connected"));
        QCOMPARE(label(*w, "Lb_Devicename"), QString("Fake"));
        if (byMenu)
            w->findChild<QAction*>("Beenden1")->trigger();
        else
            w->close();
        QVERIFY(!w->isVisible());
        // The device is disconnected by the time close() or trigger() returns.
        QVERIFY(!w->device().connected());
        // The menu exit must end with 'C' and closing the window with 'I'. QTRY waits because the
        // bytes arrive asynchronously.
        QTRY_VERIFY(!fake.received().empty() && fake.received().back() == (byMenu ? 'C' : 'I'));
        std::string got = fake.received();
        // Only one of the two closing bytes is ever sent.
        QCOMPARE(got.find(byMenu ? 'I' : 'C'), std::string::npos);
        QCOMPARE(readFile(ini()), settings);
        // Nothing follows the last byte.
        QTest::qWait(1200);
        QCOMPARE(fake.received(), got);
    }

    void logSwitchAndExport() {
        writeIni(home_->file("nothing-here"));
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        auto* logItem = w->findChild<QAction*>("Logfileaktivieren1");
        auto* exportItem = w->findChild<QAction*>("Logfileexportieren1");
        QVERIFY(!logItem->isChecked());
        QVERIFY(!exportItem->isEnabled());

        auto& log = w->teachLog();
        // The shell hands its log the file in its application data folder.
        QCOMPARE(log.file(), rivo::remote::logFilePath(w->appDataFolder()));
        // A write while logging is off returns false and does not make the export available.
        QVERIFY(!log.write("vor dem Einschalten"));
        QVERIFY(!exportItem->isEnabled());
        logItem->trigger();
        QVERIFY(log.enabled());
        QVERIFY(logItem->isChecked());
        QVERIFY(log.write("erster Code, warte auf weitere..."));
        QVERIFY(exportItem->isEnabled());

        std::string target = home_->file("export.txt");
        w->setExportFileChooser([&] { return QString::fromStdString(target); });
        exportItem->trigger();
        std::string exported = readFile(target);
        // The exported line is the written text after two spaces, ending in CR LF. Text written
        // before logging was switched on must not appear.
        QVERIFY(exported.ends_with("  erster Code, warte auf weitere...\r\n"));
        QVERIFY(exported.find("vor dem Einschalten") == std::string::npos);

        // A second export to the same name leaves the first copy alone.
        log.write("zweite Zeile");
        // The message count is saved so the test can show that the second export, which must leave
        // the existing target unchanged, adds no message either.
        const std::size_t said = prompter.entries().size();
        exportItem->trigger();
        QCOMPARE(readFile(target), exported);
        QCOMPARE(prompter.entries().size(), said);  // a copy that failed is passed over, as always

        // Something that no teach-in wrote in the log's place (a FIFO
        // nobody writes): the export says so at once and copies nothing,
        // instead of freezing the window while it waits for the FIFO.
        std::filesystem::remove(log.file());
        // mkfifo returns 0 on success. The FIFO takes the log file's place so the export meets
        // something that is not a regular file.
        QCOMPARE(::mkfifo(log.file().c_str(), 0600), 0);
        const std::string second = home_->file("export2.txt");
        w->setExportFileChooser([&] { return QString::fromStdString(second); });
        exportItem->trigger();
        // The export names the FIFO in its message and creates no target file.
        QVERIFY(prompter.contains("ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)"));
        QVERIFY(!std::filesystem::exists(second));

        // A second trigger switches logging off and clears the check mark.
        logItem->trigger();
        QVERIFY(!log.enabled());
        QVERIFY(!logItem->isChecked());
    }

    // Either version v1.0 is picked and confirmed, or the dialog is dismissed.
    void unknownHardwareAsksForTheVersion_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("v1.0 chosen") << true;
        QTest::newRow("dialog closed") << false;
    }
    void unknownHardwareAsksForTheVersion() {
        QFETCH(bool, choose);
        // Hardware 0 is a version the window does not know, which opens the version dialog during
        // start-up. Edition 0 is given as well.
        SimProcess sim({"--hardware", "0", "--edition", "0"});
        writeIni(sim.link());
        ScriptedPrompter prompter;
        QStringList offered;
        QString selected;
        // Works the dialog while its modal loop runs inside the start-up.
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<rivo::ui::TF_initDevice*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            driver.stop();
            auto* versions = dlg->findChild<QComboBox*>("cmb_Versions");
            for (int i = 0; i < versions->count(); ++i) offered << versions->itemText(i);
            selected = versions->currentText();
            if (choose) {
                // Index 0 is "v1.0", while the dialog preselects "v1.2". Button1 confirms the
                // choice.
                versions->setCurrentIndex(0);
                QTest::mouseClick(dlg->findChild<QPushButton*>("Button1"), Qt::LeftButton);
            } else {
                dlg->reject();
            }
        });
        driver.start();
        auto w = start(prompter);
        QVERIFY(w);
        QCOMPARE(offered, QStringList({"v1.0", "v1.2"}));
        QCOMPARE(selected, QString("v1.2"));
        QCOMPARE(panelOf(*w), QString("Panel_Connected"));
        // Parses without exceptions. Bad input gives a discarded value whose dump lacks the key,
        // so the QVERIFY2 below fails and prints the text.
        auto state = nlohmann::json::parse(sim.control("state"), nullptr, false);
        if (choose) {
            // A warning is shown before the chosen version is written.
            QVERIFY(prompter.contains("Führen Sie diesen Vorgang nur mit einem Rivomatic USB aus!"));
            // After choosing v1.0, the window reports 16 and the receiver's state shows hardware
            // 16.
            QCOMPARE(w->device().DeviceVersion, 16);
            QCOMPARE(label(*w, "Lb_Version1"), QString("1.0"));
            QVERIFY(enabled(*w, "Bt_Remote"));
            QVERIFY(w->statusTimer()->isActive());
            QVERIFY2(state.dump().find("\"hardware\":16") != std::string::npos, state.dump().c_str());
        } else {
            // Dismissing the dialog leaves 255 and "unbekannt", all buttons disabled and no poll.
            // The receiver keeps hardware 0.
            QCOMPARE(w->device().DeviceVersion, 255);
            QCOMPARE(label(*w, "Lb_Version1"), QString("unbekannt"));
            QCOMPARE(label(*w, "Lb_Devicename"), QString("unbekannt"));
            for (const char* b : kFunctionButtons) QVERIFY2(!enabled(*w, b), b);
            QVERIFY(!w->statusTimer()->isActive());
            QVERIFY2(state.dump().find("\"hardware\":0") != std::string::npos, state.dump().c_str());
        }
    }

    // The same dialog run against the recording pseudo-terminal, so the exact bytes sent for the
    // choice can be checked.
    void hardwareVersionCommandBytes() {
        std::string link = home_->file("ttyFAKE0");
        FakeReceiverPty fake(link, {.hardware = 0, .firmware = 17, .edition = 0});
        writeIni(link);
        ScriptedPrompter prompter;
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<rivo::ui::TF_initDevice*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            driver.stop();
            dlg->findChild<QComboBox*>("cmb_Versions")->setCurrentIndex(0);
            QTest::mouseClick(dlg->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        });
        driver.start();
        auto w = start(prompter);
        QVERIFY(w);
        // The explicit length 7 builds the string from exactly these seven bytes. QTRY waits until
        // they appear anywhere in the received data.
        QTRY_VERIFY(fake.received().find(std::string("EHQJV\x02\x10", 7)) != std::string::npos);
    }

    // The window is built but never shown or started, so menu contents and their enabled state are
    // checked as built.
    void menuHoldsEveryItemInOrder() {
        writeIni(home_->file("nothing-here"));
        ScriptedPrompter prompter;
        TForm1 w(&prompter);
        QCOMPARE(w.windowTitle(), QString("Brovi Rivomatic - Konfigurations-Programm"));
        QCOMPARE(w.minimumSize(), w.maximumSize());  // fixed size
        // Lists a menu as text. Separators become "|" and disabled items get " (aus)" appended, so
        // one comparison checks order, separators and enabled state together.
        auto items = [&](const char* menu) {
            QStringList out;
            for (QAction* a : w.findChild<QMenu*>(menu)->actions())
                out << (a->isSeparator() ? QString("|") : a->text() + (a->isEnabled() ? "" : " (aus)"));
            return out;
        };
        QCOMPARE(items("Datei1"), QStringList({"Beenden"}));
        QCOMPARE(items("Tools1"), QStringList({"LIRC-Configfile erstellen (aus)", "|", "ToggleBit-Rechner (aus)", "|",
                                               "Logfile erstellen", "Logfile exportieren (aus)"}));
        QCOMPARE(items("Hilfe1"), QStringList({"Hilfe-Inhalt", "|", "Jetzt nach Updates suchen (aus)",
                                               "Download-WebSeite aufrufen (aus)", "beim Start nach Updates suchen",
                                               "|", "Info (aus)"}));
        QStringList bar;
        for (QAction* a : w.menuBar()->actions()) bar << a->text();
        QCOMPARE(bar, QStringList({"Datei", "Tools", "Hilfe"}));

        // The calculator opens with the status poll paused.
        bool opened = false;
        // The calculator hook checks from inside the call that Status_Timer is off while the
        // calculator is open.
        w.setToggleCalculator([&] {
            opened = true;
            QVERIFY(!w.device().panel().Status_Timer);
        });
        // "oggleBitRechner1" is the action's object name as it stands.
        QVERIFY(w.findChild<QAction*>("oggleBitRechner1")->isEnabled());
        w.findChild<QAction*>("oggleBitRechner1")->trigger();
        QVERIFY(opened);
    }

    void helpShowsTopicsAndSaysWhenOneIsMissing() {
        writeIni(home_->file("nothing-here"));
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        w->findChild<QAction*>("Inhalt1")->trigger();
        QVERIFY(w->helpWindow().isVisible());
        QVERIFY(w->helpWindow().shownText().contains("Hilfe"));
        // F1 on a button opens that button's topic.
        auto* remote = w->findChild<QPushButton*>("Bt_Remote");
        // Without a device Remote is disabled. It is enabled here so it can take focus and receive
        // the F1 key.
        remote->setEnabled(true);
        remote->setFocus();
        QTest::keyClick(remote, Qt::Key_F1);
        QVERIFY(w->helpWindow().shownText().contains("Fernbedienung anlernen"));
        // F1 in the open Tools menu on a log item opens the log topic.
        auto* tools = w->findChild<QMenu*>("Tools1");
        // The menu must be open and exposed to have an active action that receives F1. Afterwards
        // the menu must be closed.
        tools->popup(w->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(tools));
        tools->setActiveAction(w->findChild<QAction*>("Logfileaktivieren1"));
        QTest::keyClick(tools, Qt::Key_F1);
        QVERIFY(w->helpWindow().shownText().contains("Logfile der Fernbedienungs-Erkennung"));
        QVERIFY(!tools->isVisible());
        // A topic number with no page shows the "keine Hilfeseite" text instead.
        w->showHelp(60900000);
        QVERIFY(w->helpWindow().shownText().contains("keine Hilfeseite"));
    }

    // The help works beside a modal window: help left open before the
    // clock window opened, and the help the clock window's link opens, can
    // both be closed while the clock window stays open. Window-system clicks,
    // unlike events sent to a widget, are refused to a window that a modal
    // one blocks.
    void helpWorksBesideAModalWindow() {
        writeIni(home_->file("nothing-here"));
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        TForm1* main = w.get();
        rivo::ui::HelpWindow& help = main->helpWindow();
        // Clicks Schließen through the help window's platform window. Such a click is refused
        // while a modal window blocks help. The lambda returns whether the help window ended up
        // hidden.
        auto clickClose = [&help] {
            for (auto* b : help.findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8("Schließen") && help.windowHandle())
                    QTest::mouseClick(help.windowHandle(), Qt::LeftButton, {}, b->mapTo(&help, b->rect().center()));
            return !help.isVisible();
        };
        // Help is opened before the clock window, to check that it can still be closed afterwards.
        main->showHelp(60500000);
        QVERIFY(help.isVisible());
        // The clock window's help requests are routed to the main window's showHelp, so they reach
        // the same help window.
        rivo::ui::TF_Timer clockWindow(main->device(), main->prompter(), [main](int t) { main->showHelp(t); }, main);
        bool modal = false, closedOpenedBefore = false, opened = false, closedOpenedByLink = false;
        bool clockStillOpen = false;
        QString shown;
        // Queued to run from the event loop after clockWindow opens. The checks after open()
        // expect these flags to be set, so the lambda has run by the time open() returns.
        QTimer::singleShot(0, [&] {
            modal = QApplication::activeModalWidget() == &clockWindow;
            // As a user would: once the clock window has the focus.
            const bool focused =
                QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == clockWindow.windowHandle(); }, 15000);
            closedOpenedBefore = focused && clickClose();
            // Emitting the signal directly triggers the clock window's help link. Its help page
            // must contain "60504010".
            emit clockWindow.findChild<QLabel*>("Label5")->linkActivated("#");
            opened = help.isVisible();
            shown = help.shownText();
            closedOpenedByLink = clickClose();
            clockStillOpen = clockWindow.isVisible();
            // Rejecting ends the clock window, which lets open() return to the checks below.
            clockWindow.reject();
        });
        clockWindow.open();
        QVERIFY(modal);
        QVERIFY(closedOpenedBefore);
        QVERIFY(opened);
        QVERIFY2(shown.contains("60504010"), qPrintable(shown));
        QVERIFY(closedOpenedByLink);
        QVERIFY(clockStillOpen);
    }
};

// QTEST_MAIN supplies main(). It runs every private slot as a test, with init() before and
// cleanup() after each one.
QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
