// The clock window, the configuration window and the small maintenance
// windows against the stand-in receiver, offscreen: field rules by key
// presses, unsent edits surviving a message box, the progress panel of a
// backup, restore and reset, the other settings, the release notes. With
// RIVO_SCREENSHOT_DIR set, each window is also saved there as a PNG.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "CliRunner.h"
#include "ScriptedPrompter.h"
#include "SimDevice.h"
#include "WholeState.h"
#include "clock/ClockTexts.h"
#include "clock/ui/TF_Timer.h"
#include "device/WriteCheck.h"
#include "maintenance/ConfigTransfer.h"
#include "maintenance/ui/TFChangeLog.h"
#include "maintenance/ui/TF_Firmware.h"
#include "maintenance/ui/TF_Info.h"
#include "maintenance/ui/TF_OtherSettings.h"
#include "maintenance/ui/TF_SaveConfig.h"
#include "maintenance/ui/TF_Zusatzmodule.h"
#include "util/AtomicFile.h"

using namespace rivo;
using rivo::test::SimDevice;
using rivo::test::TempDir;

namespace {

void save(QWidget* w, const QString& name) {
    QString dir = qEnvironmentVariable("RIVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + "/" + name + ".png"));
}

template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    if (!c) qFatal("no control %s", name);
    return c;
}

nlohmann::json simState(const SimDevice& d) { return nlohmann::json::parse(d.sim.control("state")); }

using Counts = std::map<std::string, int>;

// What the stand-in carried out since `before` was taken, by command.
Counts commandCounts(const SimDevice& d) { return nlohmann::json::parse(d.sim.control("commands")).get<Counts>(); }
// As JSON text, so that a difference shows in the test's output.
QString sentSince(const SimDevice& d, const Counts& before) {
    Counts now = commandCounts(d);
    for (auto it = now.begin(); it != now.end();) {
        auto was = before.find(it->first);
        it->second -= was == before.end() ? 0 : was->second;
        it = it->second == 0 ? now.erase(it) : std::next(it);
    }
    return QString::fromStdString(nlohmann::json(now).dump());
}
QString counted(const Counts& c) { return QString::fromStdString(nlohmann::json(c).dump()); }

}  // namespace

class ClockWindowsTest : public QObject {
    Q_OBJECT

    // Types into a field as a user does: click, then the keys.
    // The clock window shown with its poll stopped and the wake-up fields
    // enabled, ready for entries in both groups.
    static void showForEntries(ui::TF_Timer& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.timer1()->stop();
        child<QCheckBox>(&w, "Chk_Wakeup")->click();
    }

    static void type(QLineEdit* e, const QString& keys) {
        e->setFocus();
        QTest::keyClicks(e, keys);
    }

private slots:
    void timerShowsTheDeviceWhenOpened() {
        SimDevice d({"--firmware", "33"});
        QVERIFY(d.ready());
        d.device.request("WSQJV2612241830");
        QTRY_VERIFY_WITH_TIMEOUT(test::timesCarriedOut(d.sim, "WS") == 1, 20000);
        ui::TF_Timer w(d.device, d.prompter);
        w.show();
        QVERIFY(w.timer1()->isActive());
        QCOMPARE(child<QLineEdit>(&w, "Ed_Wake_Tag")->text(), QString("24"));
        QCOMPARE(child<QLineEdit>(&w, "Ed_Wake_Jahr")->text(), QString("2026"));
        QCOMPARE(child<QLineEdit>(&w, "Ed_Wake_Min")->text(), QString("30"));
        QVERIFY(child<QCheckBox>(&w, "Chk_Wakeup")->isChecked());
        QCOMPARE(child<QLineEdit>(&w, "Ed_Korrektur")->text(), QString("-1452"));
        QVERIFY(child<QLabel>(&w, "Lb_Time_Big")->text().endsWith(" Uhr"));
        QCOMPARE(child<QLabel>(&w, "Lb_Date_Big")->text().size(), 10);
        // Freshly set clock: no automatic calibration yet.
        QVERIFY(!child<QCheckBox>(&w, "Chk_AutoCal")->isEnabled());
        save(&w, "timer");
        w.close();
        QVERIFY(!w.timer1()->isActive());
    }

    void timerFieldRulesByKeys() {
        SimDevice d({"--firmware", "33"});
        QVERIFY(d.ready());
        ui::TF_Timer w(d.device, d.prompter);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* day = child<QLineEdit>(&w, "Ed_Tag");
        auto* month = child<QLineEdit>(&w, "Ed_Monat");
        auto* year = child<QLineEdit>(&w, "Ed_Jahr");
        auto* hour = child<QLineEdit>(&w, "Ed_Std");

        // Letters are refused; two digits move on to the month.
        type(day, "x3");
        QCOMPARE(day->text(), QString("3"));
        QTest::keyClicks(day, "1");
        QCOMPARE(day->text(), QString("31"));
        QVERIFY(month->hasFocus());
        QTest::keyClicks(month, "04");
        QVERIFY(year->hasFocus());
        // The day is judged against the month as soon as the month changes.
        QVERIFY(ui::TF_Timer::isRed(day));
        type(day, "");
        day->selectAll();
        QTest::keyClicks(day, "31");
        QVERIFY(ui::TF_Timer::isRed(day));
        // A full field takes no third digit unless part of it is selected.
        day->setFocus();
        day->deselect();
        day->setCursorPosition(2);
        QTest::keyClicks(day, "5");
        QCOMPARE(day->text(), QString("31"));
        // Changing the month to 5 makes the day fit again.
        month->setFocus();
        month->selectAll();
        QTest::keyClicks(month, "05");
        QVERIFY(!ui::TF_Timer::isRed(day));

        // Year: 24 becomes 2024 when the field is left; 2010 and 150 are red.
        type(year, "24");
        hour->setFocus();
        QCOMPARE(year->text(), QString("2024"));
        QVERIFY(!ui::TF_Timer::isRed(year));
        for (const char* red : {"2010", "150"}) {
            year->setFocus();
            year->selectAll();
            QTest::keyClicks(year, red);
            QVERIFY2(ui::TF_Timer::isRed(year), red);
        }
        // 29.02.2024 is accepted, 29.02.2023 red (typed month and year first).
        for (auto [y, isRed] : {std::pair{"2024", false}, std::pair{"2023", true}}) {
            month->setFocus();
            month->selectAll();
            QTest::keyClicks(month, "02");
            year->selectAll();
            QTest::keyClicks(year, y);
            day->setFocus();
            day->selectAll();
            QTest::keyClicks(day, "29");
            QCOMPARE(ui::TF_Timer::isRed(day), isRed);
        }
        // A single digit gets its leading zero when the field is left.
        hour->setFocus();
        hour->clear();
        QTest::keyClicks(hour, "7");
        day->setFocus();
        QCOMPARE(hour->text(), QString("07"));

        // The set button goes by the colours: 29.02.2023 is refused, nothing sent.
        std::string before = d.sim.control("state");
        QTest::mouseClick(child<QPushButton>(&w, "Bt_SetTime"), Qt::LeftButton);
        QVERIFY(d.prompter.contains("Bitte geben Sie eine vollständige Uhrzeit ein!") ||
                d.prompter.contains("Das angegebene Datum ist ungültig!"));
        QCOMPARE(d.prompter.texts().back(), std::string(clock::texts::kInvalidDate));
        QCOMPARE(d.sim.control("state"), before);
    }

    // A day that fitted its month when typed, then the month or year
    // changed: the day turns red and nothing is sent, for the clock and for
    // the wake-up time alike.
    void timerRefusesADayThatNoLongerFits() {
        SimDevice d({"--firmware", "33"});
        QVERIFY(d.ready());
        ui::TF_Timer w(d.device, d.prompter);
        showForEntries(w);
        if (QTest::currentTestFailed()) return;
        struct Group {
            QString prefix;
            const char* button;
        } groups[] = {{"Ed_", "Bt_SetTime"}, {"Ed_Wake_", "Bt_SetWakeup"}};
        struct Change {
            const char *day, *month, *year;  // as typed first
            const char* field;               // then changed by keys
            const char* to;
        } changes[] = {{"31", "05", "2026", "Monat", "04"}, {"29", "02", "2024", "Jahr", "2023"}};
        for (const Group& g : groups)
            for (const Change& c : changes) {
                const QString name = QString("%1 %2.%3.%4 -> %5").arg(g.button, c.day, c.month, c.year, c.to);
                auto field = [&](const char* f) { return w.findChild<QLineEdit*>(g.prefix + f); };
                const std::pair<const char*, const char*> typed[] = {
                    {"Tag", c.day}, {"Monat", c.month}, {"Jahr", c.year}, {"Std", "07"}, {"Min", "08"}, {"Sek", "09"}};
                for (auto [f, text] : typed)
                    if (QLineEdit* e = field(f)) {
                        e->setFocus();
                        e->selectAll();
                        QTest::keyClicks(e, text);
                    }
                QLineEdit* day = field("Tag");
                QVERIFY2(!ui::TF_Timer::isRed(day), qPrintable(name));
                QLineEdit* changed = field(c.field);
                changed->setFocus();
                changed->selectAll();
                QTest::keyClicks(changed, c.to);
                QVERIFY2(ui::TF_Timer::isRed(day), qPrintable(name));
                Counts before = commandCounts(d);
                QTest::mouseClick(child<QPushButton>(&w, g.button), Qt::LeftButton);
                QCOMPARE(d.prompter.texts().back(), std::string(clock::texts::kInvalidDate));
                QCOMPARE(sentSince(d, before), QString("{}"));
            }
    }

    // A year pasted with letters in it is no year: both set buttons refuse it
    // and send nothing.
    void timerRefusesAYearWithLetters() {
        SimDevice d({"--firmware", "33"});
        QVERIFY(d.ready());
        ui::TF_Timer w(d.device, d.prompter);
        showForEntries(w);
        if (QTest::currentTestFailed()) return;
        for (auto [prefix, button] : {std::pair{"Ed_", "Bt_SetTime"}, std::pair{"Ed_Wake_", "Bt_SetWakeup"}}) {
            const std::pair<const char*, const char*> pasted[] = {
                {"Tag", "05"}, {"Monat", "03"}, {"Jahr", "20ab"}, {"Std", "07"}, {"Min", "08"}, {"Sek", "09"}};
            for (auto [f, text] : pasted)
                if (auto* e = w.findChild<QLineEdit*>(QString(prefix) + f)) e->setText(text);
            Counts before = commandCounts(d);
            QTest::mouseClick(child<QPushButton>(&w, button), Qt::LeftButton);
            QCOMPARE(d.prompter.texts().back(), std::string(clock::texts::kInvalidDate));
            QCOMPARE(sentSince(d, before), QString("{}"));
        }
    }

    // Opening reads each value once, and so does setting the clock: the
    // window shows what the setting read back (the clock read back to check
    // it took the time) instead of asking again. The daylight-saving switch
    // is read twice as the window opens: setting the clock writes it back.
    void timerReadsEachValueOnce() {
        SimDevice d({"--firmware", "33"});
        QVERIFY(d.ready());
        ui::TF_Timer w(d.device, d.prompter);
        Counts before = commandCounts(d);
        w.show();
        w.timer1()->stop();
        QCOMPARE(sentSince(d, before), counted({{"WR", 1}, {"TCR", 1}, {"TCL", 1}, {"TDR", 2}, {"TR", 1}}));

        auto setText = [&](const char* name, const char* text) { child<QLineEdit>(&w, name)->setText(text); };
        setText("Ed_Tag", "05");
        setText("Ed_Monat", "03");
        setText("Ed_Jahr", "2026");
        setText("Ed_Std", "07");
        setText("Ed_Min", "08");
        setText("Ed_Sek", "09");
        setText("Ed_Korrektur", "-12");
        d.prompter.script({util::Button::Yes});
        before = commandCounts(d);
        QTest::mouseClick(child<QPushButton>(&w, "Bt_SetTime"), Qt::LeftButton);
        QCOMPARE(d.prompter.texts().back(), std::string(clock::texts::kClockSet));
        QCOMPARE(sentSince(d, before),
                 counted({{"TCS", 1}, {"TS", 1}, {"TDS", 1}, {"TCR", 1}, {"TCL", 1}, {"TDR", 1}, {"TR", 1}}));
        // What the setting read back is on show.
        QCOMPARE(child<QLineEdit>(&w, "Ed_Korrektur")->text(), QString("-12"));
        QVERIFY(!child<QCheckBox>(&w, "Chk_AutoCal")->isEnabled());
    }

    void timerKeepsUnsentEditsWhenAMessageCloses() {
        SimDevice d({"--firmware", "33"});
        QVERIFY(d.ready());
        ui::TF_Timer w(d.device, d.prompter);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* wakeDay = child<QLineEdit>(&w, "Ed_Wake_Tag");
        auto* korrektur = child<QLineEdit>(&w, "Ed_Korrektur");
        QVERIFY(!child<QCheckBox>(&w, "Chk_Wakeup")->isChecked());
        QVERIFY(!wakeDay->isEnabled());
        child<QCheckBox>(&w, "Chk_Wakeup")->click();
        QVERIFY(wakeDay->isEnabled());
        type(wakeDay, "24");
        korrektur->setText("-12");
        // An incomplete new time: a message box, nothing sent, nothing re-read.
        QTest::mouseClick(child<QPushButton>(&w, "Bt_SetTime"), Qt::LeftButton);
        QCOMPARE(d.prompter.texts().back(), std::string(clock::texts::kIncompleteDate));
        // A message box takes the focus and gives it back; the window
        // becomes active again without reading the device.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Timer1Timer();  // the clock poll goes on meanwhile
        QCOMPARE(wakeDay->text(), QString("24"));
        QCOMPARE(korrektur->text(), QString("-12"));
        QVERIFY(child<QCheckBox>(&w, "Chk_Wakeup")->isChecked());
    }

    void timerSetsClockAndWakeupAndFollowsTheTwelveHourRule() {
        SimDevice d({"--firmware", "33"});
        QVERIFY(d.ready());
        ui::TF_Timer w(d.device, d.prompter);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto setText = [&](const char* name, const char* text) { child<QLineEdit>(&w, name)->setText(text); };
        setText("Ed_Tag", "05");
        setText("Ed_Monat", "03");
        setText("Ed_Jahr", "2026");
        setText("Ed_Std", "07");
        setText("Ed_Min", "08");
        setText("Ed_Sek", "09");
        setText("Ed_Korrektur", "-12");
        d.prompter.script({util::Button::Yes});
        QTest::mouseClick(child<QPushButton>(&w, "Bt_SetTime"), Qt::LeftButton);
        QVERIFY(d.prompter.contains("Sie haben den Korrektur-Wert verändert."));
        QCOMPARE(d.prompter.texts().back(), std::string(clock::texts::kClockSet));
        QCOMPARE(child<QLineEdit>(&w, "Ed_Korrektur")->text(), QString("-12"));
        w.Timer1Timer();
        QVERIFY(child<QLabel>(&w, "Lb_Date_Big")->text() == "05.03.2026");

        auto* autoCal = child<QCheckBox>(&w, "Chk_AutoCal");
        QCOMPARE(d.sim.control("since-set 43200"), std::string("ok"));
        w.Timer1Timer();
        QVERIFY(autoCal->isEnabled());
        autoCal->click();
        QVERIFY(!child<QLineEdit>(&w, "Ed_Korrektur")->isEnabled());
        QCOMPARE(d.sim.control("since-set 40000"), std::string("ok"));
        w.Timer1Timer();
        QVERIFY(!autoCal->isEnabled());
        QVERIFY(!autoCal->isChecked());
        QVERIFY(child<QLineEdit>(&w, "Ed_Korrektur")->isEnabled());

        // Wake-up on, then off.
        child<QCheckBox>(&w, "Chk_Wakeup")->click();
        setText("Ed_Wake_Tag", "24");
        setText("Ed_Wake_Monat", "12");
        setText("Ed_Wake_Jahr", "2026");
        setText("Ed_Wake_Std", "18");
        setText("Ed_Wake_Min", "30");
        QTest::mouseClick(child<QPushButton>(&w, "Bt_SetWakeup"), Qt::LeftButton);
        QCOMPARE(d.prompter.texts().back(), std::string(clock::texts::kWakeupSet));
        QVERIFY(simState(d)["clock"]["wakeup"] == "1A0C18121E");
        child<QCheckBox>(&w, "Chk_Wakeup")->click();
        QVERIFY(child<QLineEdit>(&w, "Ed_Wake_Tag")->text().isEmpty());
        QTest::mouseClick(child<QPushButton>(&w, "Bt_SetWakeup"), Qt::LeftButton);
        QCOMPARE(d.prompter.texts().back(), std::string(clock::texts::kWakeupOffDone));
        QVERIFY(simState(d)["clock"]["wakeup"] == "0000000000");
    }

    void saveConfigShowsProgressAndPausesTheStatusPoll() {
        TempDir dir;
        SimDevice d({"--hardware", "18", "--firmware", "33"});
        QVERIFY(d.ready());
        d.device.setStatusTimer(true);
        ui::TF_SaveConfig w(d.device, d.prompter);
        QString file = QString::fromStdString(dir.file("w.cfg"));
        w.setFileChooser([&](bool) { return file; });
        w.show();
        auto* panel = child<QWidget>(&w, "Pnl_Progress");
        QVERIFY(!panel->isVisible());
        QSignalSpy finished(&w, &ui::TF_SaveConfig::sequenceFinished);
        QList<int> bars;
        bool pollDuringRun = false;
        auto* bar = child<QProgressBar>(&w, "ProgressBar1");
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
            if (!w.running()) return;
            bars << v;
            // No status request may fall between two blocks.
            pollDuringRun = pollDuringRun || d.device.panel().Status_Timer;
        });
        QTest::mouseClick(child<QPushButton>(&w, "Bt_Speichern"), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QCOMPARE(child<QLabel>(&w, "Lb_Titel")->text(), QString("Konfiguration wird gespeichert"));
        QVERIFY(!child<QLabel>(&w, "Lb_Fertig")->isVisible());
        QVERIFY(!d.device.panel().Status_Timer);
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.front().front().toBool(), true);
        QCOMPARE(bars, (QList<int>{13, 25, 38, 50, 63, 75, 88, 100}));
        QVERIFY(!pollDuringRun);
        QVERIFY(child<QLabel>(&w, "Lb_Fertig")->isVisible());
        QCOMPARE(child<QLabel>(&w, "Lb_Fertig")->text(), QString("Konfiguration erfolgreich gespeichert"));
        QVERIFY(d.device.panel().Status_Timer);
        QCOMPARE(util::readWholeFile(dir.file("w.cfg"))->size(), 298u);
        save(&w, "saveconfig_done");
        QTest::mouseClick(child<QPushButton>(&w, "Bt_ok"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());

        // A restore that loses an "OK" keeps the panel without OK and says so.
        d.sim.control("drop-ok 3");
        bars.clear();
        finished.clear();
        QTest::mouseClick(child<QPushButton>(&w, "Bt_Wiederherstellen"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&w, "Lb_Titel")->text(), QString("Konfiguration wird geladen"));
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.front().front().toBool(), false);
        // The blocks before the lost "OK" and its own are in the device: a part.
        const auto said = d.prompter.texts();
        QVERIFY(said.size() >= 2);
        QCOMPARE(std::vector<std::string>(said.end() - 2, said.end()),
                 (std::vector<std::string>{maintenance::kWriteFailedMessage, device::kPartialWrite}));
        QVERIFY(panel->isVisible());
        QVERIFY(!child<QPushButton>(&w, "Bt_ok")->isVisible());
        QVERIFY(!child<QLabel>(&w, "Lb_Fertig")->isVisible());
        QCOMPARE(bar->value(), 25);

        // A file that is no backup: the message, the panel not even shown.
        w.hide();
        w.show();
        QVERIFY(!panel->isVisible());
        QVERIFY(!util::writeFileAtomically(dir.file("bad.cfg"), std::string(297, 'x')));
        file = QString::fromStdString(dir.file("bad.cfg"));
        QTest::mouseClick(child<QPushButton>(&w, "Bt_Wiederherstellen"), Qt::LeftButton);
        QCOMPARE(d.prompter.texts().back(), std::string(maintenance::kRejectedFileMessage));
        QVERIFY(!panel->isVisible());

        // Reset: "Abbrechen" sends nothing; "Ja" runs it to the end.
        std::string before = d.sim.control("eeprom");
        d.prompter.script({util::Button::Cancel});
        QTest::mouseClick(child<QPushButton>(&w, "Bt_Zurucksetzen"), Qt::LeftButton);
        QCOMPARE(d.sim.control("eeprom"), before);
        QVERIFY(!panel->isVisible());
        finished.clear();
        QVERIFY2(d.prompter.contains("Wollen Sie die Konfiguration wirklich"), d.prompter.texts().back().c_str());
        d.prompter.script({util::Button::Yes});
        QTest::mouseClick(child<QPushButton>(&w, "Bt_Zurucksetzen"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&w, "Lb_Titel")->text(), QString("Konfiguration zurücksetzen"));
        save(&w, "saveconfig_running");
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.front().front().toBool(), true);
        QCOMPARE(child<QLabel>(&w, "Lb_Fertig")->text(), QString("Konfiguration wurde zurückgesetzt"));
        QVERIFY(d.sim.control("eeprom") != before);
    }

    void saveConfigHelpTopics() {
        SimDevice d({"--hardware", "18", "--firmware", "33"});
        QVERIFY(d.ready());
        QList<int> topics;
        ui::TF_SaveConfig w(d.device, d.prompter, [&](int t) { topics << t; });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (const char* button : {"Bt_Speichern", "Bt_Wiederherstellen", "Bt_Zurucksetzen", "Bt_Close"}) {
            child<QPushButton>(&w, button)->setFocus();
            QTest::keyClick(&w, Qt::Key_F1);
        }
        QCOMPARE(topics, (QList<int>{60600000, 60700000, 60800000, 60600000}));
    }

    // F1 in the clock, other-settings, add-on-module and firmware windows
    // opens each one's topic, also from a field that filters its keys.
    void helpKeyOpensEachWindowsTopic() {
        device::Device device;
        test::ScriptedPrompter prompter;
        std::vector<int> opened;
        auto record = [&](int topic) { opened.push_back(topic); };
        ui::TF_Timer clockWindow(device, prompter, record);
        ui::TF_OtherSettings otherSettings(device, prompter);
        otherSettings.setHelpOpener(record);
        ui::TF_Zusatzmodule modules;
        modules.setHelpOpener(record);
        ui::TF_Firmware firmware(device, prompter, util::ServerAccess{}, 21, "");
        firmware.setHelpOpener(record);
        const std::pair<QWidget*, int> cases[] = {{&clockWindow, 60504000},
                                                  {child<QLineEdit>(&clockWindow, "Ed_Tag"), 60504000},
                                                  {&otherSettings, 60505000},
                                                  {&modules, 60506000},
                                                  {&firmware, 60900000}};
        for (const auto& [target, topic] : cases) {
            opened.clear();
            QTest::keyClick(target, Qt::Key_F1);
            QCOMPARE(opened, std::vector<int>{topic});
        }
    }

    void saveConfigFailedBackupDoesNotClaimSuccess() {
        TempDir dir;
        SimDevice d({"--hardware", "18", "--firmware", "33"});
        QVERIFY(d.ready());
        ui::TF_SaveConfig w(d.device, d.prompter);
        w.setFileChooser([&](bool) { return QString::fromStdString(dir.file("x.cfg")); });
        w.show();
        QSignalSpy finished(&w, &ui::TF_SaveConfig::sequenceFinished);
        QTest::mouseClick(child<QPushButton>(&w, "Bt_Speichern"), Qt::LeftButton);
        d.sim.control("silent on");
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.front().front().toBool(), false);
        QVERIFY(d.prompter.contains(maintenance::kReadFailedMessage));
        QVERIFY(d.prompter.contains(maintenance::kBackupNotWritten));
        QVERIFY(!child<QLabel>(&w, "Lb_Fertig")->isVisible());
        QVERIFY(child<QPushButton>(&w, "Bt_ok")->isVisible());
        QVERIFY(!QFile::exists(QString::fromStdString(dir.file("x.cfg"))));
    }

    // A FIFO picked to restore from is refused at once, instead of the
    // window waiting for it up to the read's quiet limit; nothing starts.
    void restoreRefusesAFifoAtOnce() {
        TempDir dir;
        SimDevice d({"--hardware", "18", "--firmware", "33"});
        QVERIFY(d.ready());
        const std::string fifo = dir.file("pipe.cfg");
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        ui::TF_SaveConfig w(d.device, d.prompter);
        w.setFileChooser([&](bool) { return QString::fromStdString(fifo); });
        w.show();
        const std::size_t commands = test::sweep::simHistoryNames(d.sim).size();
        QTest::mouseClick(child<QPushButton>(&w, "Bt_Wiederherstellen"), Qt::LeftButton);
        QVERIFY(d.prompter.contains("\"" + fifo + "\" ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)"));
        QVERIFY(!w.running());
        QCOMPARE(test::sweep::simHistoryNames(d.sim).size(), commands);
    }

    void otherSettingsShowAndSave() {
        SimDevice d({"--firmware", "17"});
        QVERIFY(d.ready());
        d.device.port().WriteComString(d.device.ComHandle, std::string("ES1QJV\x05", 7));
        QTRY_VERIFY_WITH_TIMEOUT(test::timesCarriedOut(d.sim, "ES1") == 1, 20000);
        ui::TF_OtherSettings w(d.device, d.prompter);
        w.show();
        QVERIFY(child<QRadioButton>(&w, "Radio_CfgLED_Red")->isChecked());
        QVERIFY(child<QCheckBox>(&w, "chk_PowerFail")->isChecked());
        save(&w, "othersettings");
        child<QRadioButton>(&w, "Radio_CfgLED_Green")->click();
        child<QCheckBox>(&w, "chk_PowerFail")->click();
        QTest::mouseClick(child<QPushButton>(&w, "Button1"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // "ES1" has no reply: the stand-in's state shows when it was taken.
        QTRY_VERIFY_WITH_TIMEOUT(nlohmann::json::parse(d.sim.control("state"))["other_settings"] == 2, 20000);
    }

    void infoShowsReleaseNotesOrSaysTheyAreMissing() {
        TempDir dir;
        test::ScriptedPrompter prompter;
        std::optional<std::string> notes;
        ui::TF_Info w(prompter, [&] { return notes; });
        w.show();
        save(&w, "info");
        w.Button2Click();
        QCOMPARE(prompter.texts().back(), std::string("Leider konnte die Release-Notes Datei nicht gefunden werden!"));
        QVERIFY(!util::writeFileAtomically(dir.file("changelog.txt"), "Version 2\n- eins\n- zwei\n"));
        notes = dir.file("changelog.txt");
        QString shown;
        QTimer::singleShot(0, [&] {
            shown = w.changeLog().text();
            save(&w.changeLog(), "changelog");
            w.changeLog().accept();
        });
        w.Button2Click();
        QCOMPARE(shown, QString("Version 2\n- eins\n- zwei"));

        ui::TF_Zusatzmodule modules;
        modules.show();
        QVERIFY(child<QLabel>(&modules, "Lb_None")->text().contains("keine Zusatzmodule"));
        save(&modules, "zusatzmodule");
    }
};

QTEST_MAIN(ClockWindowsTest)
#include "test_clockwindows.moc"
