// The windows that write to the receiver judge their writes as the terminal
// does, against the stand-in at line speed with a fault injected at one step:
// a write the device does not acknowledge is read back, and a read-back that
// is garbled or missing is never called success; values that go back with
// one field changed are read twice, and two reads that disagree write
// nothing; a write of several commands that stops says that the device may
// hold a part of it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QStackedWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "ActionUiSupport.h"
#include "MakerServerProcess.h"
#include "RemoteUiSupport.h"
#include "SimDevice.h"
#include "WholeState.h"
#include "actions/ActionTexts.h"
#include "actions/ui/TF_OnOff_Config.h"
#include "actions/ui/TF_OutputAction.h"
#include "app/ui/ServerSession.h"
#include "clock/ClockTexts.h"
#include "clock/ui/TF_Timer.h"
#include "device/WriteCheck.h"
#include "maintenance/ConfigTransfer.h"
#include "maintenance/ui/TF_OtherSettings.h"
#include "maintenance/ui/TF_SaveConfig.h"
#include "maintenance/ui/TF_initDevice.h"
#include "remote/ProfileExchange.h"
#include "remote/ProfileFile.h"
#include "remote/TeachLog.h"
#include "remote/ui/TF_ProtocolDetails.h"
#include "remote/ui/TF_Remote.h"
#include "remote/ui/TF_RepeatSettings.h"
#include "util/AtomicFile.h"
#include "util/ui/EventLoopWaiter.h"

using namespace rivo;
using rivo::test::SimDevice;

namespace {

const std::vector<std::string> kSimArgs = {"--hardware", "18", "--firmware", "33"};

template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    if (!c) qFatal("no control %s", name);
    return c;
}

std::vector<std::string> lastSaid(const test::ScriptedPrompter& p, std::size_t n) {
    auto all = p.texts();
    if (all.size() < n) return all;
    return {all.end() - static_cast<std::ptrdiff_t>(n), all.end()};
}

std::string allSaid(const test::ScriptedPrompter& p) {
    std::string out;
    for (const auto& t : p.texts()) out += "\n  " + t;
    return out;
}

// What the stand-in holds, without its runtime state.
std::string stored(const SimDevice& d) {
    auto j = nlohmann::json::parse(d.sim.control("state"));
    j.erase("runtime");
    return j.dump();
}

bool arm(const SimDevice& d, const std::string& fault) { return d.sim.control(fault) == "ok"; }

// Acts on the next modal dialog of class T while the watch lives; `seen`
// says whether one came.
template <class T>
class DialogWatch {
public:
    explicit DialogWatch(std::function<void(T*)> act) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer_.stop();
            seen = true;
            act(dialog);
        });
        timer_.start();
    }
    bool seen = false;

private:
    QTimer timer_;
};

struct RemoteWindow {
    explicit RemoteWindow(SimDevice& d) {
        window = std::make_unique<ui::TF_Remote>(state, d.device, d.prompter, waiter, log);
    }
    analysis::AnalysisState state;
    ui::EventLoopWaiter waiter;
    remote::TeachLog log;
    std::unique_ptr<ui::TF_Remote> window;
};

analysis::TProtocol fileProtocol() {
    analysis::TProtocol p;
    p.Coding = 1;
    p.Modulation = 2;
    p.Bits = 32;
    p.Header = {16, 8};
    p.RepeatDelay = 30;
    p.RepeatInterval = 7;
    for (auto& s : p.System) s = 0x42;
    return p;
}

// ---- the tasks, each from opening its window to its end, with `fault`
// sent to the stand-in just before the click that writes ----

void setClock(SimDevice& d, const std::string& fault) {
    ui::TF_Timer w(d.device, d.prompter);
    w.show();
    w.timer1()->stop();  // the poll's reads would take the fault
    const std::pair<const char*, const char*> typed[] = {{"Ed_Tag", "05"}, {"Ed_Monat", "03"}, {"Ed_Jahr", "2026"},
                                                         {"Ed_Std", "07"}, {"Ed_Min", "08"},   {"Ed_Sek", "09"}};
    for (auto [field, text] : typed) child<QLineEdit>(&w, field)->setText(text);
    QVERIFY(arm(d, fault));
    QTest::mouseClick(child<QPushButton>(&w, "Bt_SetTime"), Qt::LeftButton);
}

void setWakeup(SimDevice& d, const std::string& fault) {
    ui::TF_Timer w(d.device, d.prompter);
    w.show();
    w.timer1()->stop();
    child<QCheckBox>(&w, "Chk_Wakeup")->click();
    const std::pair<const char*, const char*> typed[] = {
        {"Ed_Wake_Tag", "24"}, {"Ed_Wake_Monat", "12"}, {"Ed_Wake_Jahr", "2026"}, {"Ed_Wake_Std", "18"}, {"Ed_Wake_Min", "30"}};
    for (auto [field, text] : typed) child<QLineEdit>(&w, field)->setText(text);
    QVERIFY(arm(d, fault));
    QTest::mouseClick(child<QPushButton>(&w, "Bt_SetWakeup"), Qt::LeftButton);
    // Not shown as done: the fields keep what was typed, for another try.
    QCOMPARE(child<QLineEdit>(&w, "Ed_Wake_Tag")->text(), QString("24"));
}

void saveOtherSettings(SimDevice& d, const std::string& fault) {
    ui::TF_OtherSettings w(d.device, d.prompter);
    w.show();
    child<QRadioButton>(&w, "Radio_CfgLED_Green")->click();
    QVERIFY(arm(d, fault));
    QTest::mouseClick(child<QPushButton>(&w, "Button1"), Qt::LeftButton);
    QVERIFY(w.isVisible());
}

void setRepeat(SimDevice& d, const std::string& fault) {
    RemoteWindow r(d);
    r.window->show();
    QVERIFY(arm(d, fault));
    DialogWatch<ui::TF_RepeatSettings> watch([](ui::TF_RepeatSettings* dialog) {
        dialog->findChild<QLineEdit*>("Ed_Delay")->setText("480");
        dialog->findChild<QLineEdit*>("Ed_Interval")->setText("100");
        dialog->findChild<QPushButton*>("Button1")->click();
    });
    child<QPushButton>(r.window.get(), "Bt_RepeatSettings")->click();
    QVERIFY(watch.seen);
}

void loadProfile(SimDevice& d, const std::string& fault) {
    test::TempDir dir;
    const std::string file = dir.file("p.rcc");
    QVERIFY(!remote::saveProfileFile(file, "Geladen", fileProtocol(), 33));
    RemoteWindow r(d);
    r.window->setFileChooser([file](bool) { return QString::fromStdString(file); });
    r.window->show();
    d.prompter.script({util::Button::No});  // do not save the device's profile first
    QVERIFY(arm(d, fault));
    child<QPushButton>(r.window.get(), "Bt_laden")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!r.window->saveRunning(), 15000);
}

// The remote window's `button` opens dialog T on the device's protocol; with
// `fault` at its reads the dialog must not open (closed at once if it does).
template <class T>
void remoteDialogStaysShut(SimDevice& d, const std::string& fault, const char* button) {
    RemoteWindow r(d);
    r.window->show();
    QVERIFY(arm(d, fault));
    DialogWatch<T> watch([](T* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    child<QPushButton>(r.window.get(), button)->click();
    QVERIFY2(!watch.seen, "the dialog opened on a block read differently");
}

// Values that go back whole with a change, read by a window: the command
// whose first reply is garbled, and the write that must not follow.
struct ReadTwiceCase {
    const char* name;
    const char* read;
    std::function<void(SimDevice&, const std::string&)> task;
    const char* write;
};

const std::vector<ReadTwiceCase>& readTwiceCases() {
    static const std::vector<ReadTwiceCase> cases = {
        {"other settings", "ER1",
         [](SimDevice& d, const std::string& fault) {
             // The window reads when it opens.
             QVERIFY(arm(d, fault));
             ui::TF_OtherSettings w(d.device, d.prompter);
             w.show();
             // Closed before anything could be written back.
             QTRY_VERIFY(!w.isVisible());
             QVERIFY(!child<QPushButton>(&w, "Button1")->isEnabled());
         },
         "ES1"},
        {"repeat", "FPR",
         [](SimDevice& d, const std::string& fault) {
             remoteDialogStaysShut<ui::TF_RepeatSettings>(d, fault, "Bt_RepeatSettings");
         },
         "FPS"},
        // What a file, a download or the details editor does not change
        // goes back from the device's protocol: the window's own read at
        // its opening was once, for showing.
        {"profile from a file", "FPR",
         [](SimDevice& d, const std::string& fault) {
             test::TempDir dir;
             const std::string file = dir.file("p.rcc");
             QVERIFY(!remote::saveProfileFile(file, "Geladen", fileProtocol(), 33));
             RemoteWindow r(d);
             r.window->setFileChooser([file](bool) { return QString::fromStdString(file); });
             r.window->show();
             QVERIFY(arm(d, fault));
             d.prompter.script({util::Button::No});  // do not save the device's profile first
             child<QPushButton>(r.window.get(), "Bt_laden")->click();
             QVERIFY(!r.window->saveRunning());
         },
         "FPS"},
        {"download", "FPR",
         [](SimDevice& d, const std::string& fault) {
             test::MakerServerProcess server;
             app::ServerSettings settings;
             settings.url = server.url();
             ui::ServerSession session(settings);
             RemoteWindow r(d);
             r.window->setServerAccess(session.access());
             r.window->setDownloadChooser(
                 [] { return std::optional(remote::ProfileReply{"Vom Server", fileProtocol()}); });
             r.window->show();
             QVERIFY(arm(d, fault));
             child<QPushButton>(r.window.get(), "Bt_download")->click();
             QVERIFY(!r.window->saveRunning());
         },
         "FPS"},
        {"details editor from the remote window", "FPR",
         [](SimDevice& d, const std::string& fault) {
             remoteDialogStaysShut<ui::TF_ProtocolDetails>(d, fault, "Bt_Details");
         },
         "FPS"},
        {"reset", "TCR",
         [](SimDevice& d, const std::string& fault) {
             ui::TF_SaveConfig w(d.device, d.prompter);
             w.show();
             QVERIFY(arm(d, fault));
             d.prompter.script({util::Button::Yes});
             QTest::mouseClick(child<QPushButton>(&w, "Bt_Zurucksetzen"), Qt::LeftButton);
             QVERIFY(!w.running());
             QVERIFY(!child<QWidget>(&w, "Pnl_Progress")->isVisible());
         },
         "EC"},
    };
    return cases;
}

}  // namespace

class WriteChecksTest : public QObject {
    Q_OBJECT

private slots:
    // A write the device does not acknowledge, with the fault at its
    // read-back (a garbled reply) or at the write itself (the device hangs
    // or is pulled before it takes it): the window says why instead of the
    // success, and a write of several commands adds that a part of it may
    // be in the device.
    void unacknowledgedWritesAreReadBackBeforeSuccessIsSaid() {
        struct Case {
            const char* name;
            void (*task)(SimDevice&, const std::string&);
            const char* fault;
            std::vector<std::string> said;  // the last messages, in order
            const char* success;            // never shown
        } cases[] = {
            {"clock, read-back garbled", setClock, "fault-at 1 corrupt TR", {device::kNotTaken, device::kPartialWrite},
             clock::texts::kClockSet},
            {"clock, hangs at the time", setClock, "fault-at 1 silent TS", {device::kNoAnswer, device::kPartialWrite},
             clock::texts::kClockSet},
            {"wake-up, read-back garbled", setWakeup, "fault-at 1 corrupt WR", {device::kNotTaken},
             clock::texts::kWakeupSet},
            {"wake-up, hangs at the write", setWakeup, "fault-at 1 silent WS", {device::kNoAnswer},
             clock::texts::kWakeupSet},
            {"other settings, read-back garbled", saveOtherSettings, "fault-at 1 corrupt ER1", {device::kNotTaken},
             nullptr},
            // The window reads the block twice before the dialog; the third
            // read is the read-back.
            {"repeat, read-back garbled", setRepeat, "fault-at 3 corrupt FPR", {device::kNotTaken}, nullptr},
            {"profile from a file, name read back garbled", loadProfile, "fault-at 1 corrupt FNR",
             {device::kNotTaken, device::kPartialWrite}, nullptr},
            {"profile from a file, pulled at the name", loadProfile, "fault-at 1 unplug FNS",
             {device::kNoAnswer, device::kPartialWrite}, nullptr},
        };
        for (const Case& c : cases) {
            SimDevice d(kSimArgs);
            QVERIFY2(d.ready(), c.name);
            c.task(d, c.fault);
            const std::string context = std::string(c.name) + ", said:" + allSaid(d.prompter);
            QVERIFY2(lastSaid(d.prompter, c.said.size()) == c.said, context.c_str());
            if (c.success) QVERIFY2(!d.prompter.contains(c.success), context.c_str());
            QVERIFY2(nlohmann::json::parse(d.sim.control("state"))["runtime"]["fault"] == "off",
                     (context + "\nthe fault never struck").c_str());
        }
    }

    // "Uhr stellen" writes back the daylight-saving switch the clock window
    // shows: one reply garbled or lost as the window opens must neither show
    // the switch turned over nor write it so.
    void daylightSavingShownIsReadUntilTwoReadsAgree() {
        for (const char* fault : {"fault-at 1 corrupt TDR", "fault-at 1 drop-reply TDR"}) {
            SimDevice d(kSimArgs, [](test::SimProcess& sim) {
                test::sweep::prepareSimState(sim, [](nlohmann::json& j) { j["clock"]["daylight_saving"] = true; });
            });
            QVERIFY2(d.ready(), fault);
            QVERIFY(arm(d, fault));
            ui::TF_Timer w(d.device, d.prompter);
            w.show();
            w.timer1()->stop();
            const std::string context = std::string(fault) + ", said:" + allSaid(d.prompter);
            QVERIFY2(nlohmann::json::parse(d.sim.control("state"))["runtime"]["fault"] == "off",
                     (context + "\nthe fault never struck").c_str());
            QVERIFY2(child<QCheckBox>(&w, "Chk_DayLightSaving")->isChecked(), context.c_str());
            const std::pair<const char*, const char*> typed[] = {{"Ed_Tag", "05"}, {"Ed_Monat", "03"},
                                                                 {"Ed_Jahr", "2026"}, {"Ed_Std", "07"},
                                                                 {"Ed_Min", "08"}, {"Ed_Sek", "09"}};
            for (auto [field, text] : typed) child<QLineEdit>(&w, field)->setText(text);
            QTest::mouseClick(child<QPushButton>(&w, "Bt_SetTime"), Qt::LeftButton);
            QVERIFY2(d.prompter.contains(clock::texts::kClockSet), (context + allSaid(d.prompter)).c_str());
            QVERIFY2(test::sweep::simWholeState(d.sim)["clock"]["daylight_saving"] == true,
                     (context + "\nthe switch was turned over").c_str());
        }
    }

    // Values that go back whole with a change, the first read garbled: the
    // second read disagrees, the window says so and writes nothing. For the
    // reset it is the clock correction the reset image carries.
    void valuesWrittenBackAreReadTwiceFirst_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < readTwiceCases().size(); ++i)
            QTest::newRow(readTwiceCases()[i].name) << static_cast<int>(i);
    }
    void valuesWrittenBackAreReadTwiceFirst() {
        QFETCH(int, row);
        const ReadTwiceCase& c = readTwiceCases()[static_cast<std::size_t>(row)];
        SimDevice d(kSimArgs);
        QVERIFY2(d.ready(), c.name);
        const std::string before = stored(d);
        const int writes = test::commandCount(d.sim, c.write);
        c.task(d, std::string("fault-at 1 corrupt ") + c.read);
        const std::string context = std::string(c.name) + ", said:" + allSaid(d.prompter);
        QVERIFY2(lastSaid(d.prompter, 1) == std::vector<std::string>{device::kReadsDiffer}, context.c_str());
        QVERIFY2(test::commandCount(d.sim, c.write) == writes, context.c_str());
        QVERIFY2(stored(d) == before, (context + "\nthe device changed").c_str());
    }

    // The details editor stores the block without an acknowledgement: it is
    // read back, and "Speichern" keeps the dialog open, with the verdict,
    // when the read-back is garbled or lost or the device was pulled; the
    // profile stays what it was.
    void detailsEditorReadsBackAndStaysOpenOnAFailedSave() {
        struct Case {
            const char* fault;
            const char* said;
        } cases[] = {
            {"fault-at 1 corrupt FPR", device::kNotTaken},
            {"fault-at 1 drop-reply FPR", device::kNoAnswer},
            {"fault-at 1 unplug FPS", device::kNoAnswer},
        };
        for (const Case& c : cases) {
            SimDevice d(kSimArgs);
            QVERIFY2(d.ready(), c.fault);
            analysis::AnalysisState state;
            state.FirmwareVersion = 33;
            state.CurrentProtocol = fileProtocol();
            const analysis::TProtocol before = state.CurrentProtocol;
            ui::TF_ProtocolDetails w(state, d.device, d.prompter);
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            auto* bits = child<QLineEdit>(&w, "Ed_Bits");
            bits->setText("24");
            QVERIFY(w.detailsChanged());
            QVERIFY(arm(d, c.fault));
            d.prompter.script({util::Button::Ok});
            child<QPushButton>(&w, "Button1")->click();
            QTRY_VERIFY_WITH_TIMEOUT(!w.saveRunning(), 10000);
            const std::string context = std::string(c.fault) + ", said:" + allSaid(d.prompter);
            QVERIFY2(lastSaid(d.prompter, 1) == std::vector<std::string>{c.said}, context.c_str());
            QVERIFY2(w.isVisible() && w.result() != QDialog::Accepted, context.c_str());
            QVERIFY2(child<QPushButton>(&w, "Button1")->isEnabled(), context.c_str());
            QCOMPARE(bits->text(), QString("24"));
            QVERIFY2(state.CurrentProtocol == before, context.c_str());
        }
    }

    // Renaming in the remote window is read back and compared: a garbled or
    // lost read-back is said, and the editor stays open for another try.
    void renameInTheRemoteWindowIsReadBack() {
        struct Case {
            const char* fault;
            const char* said;
        } cases[] = {
            {"fault-at 1 corrupt FNR", device::kNotTaken},
            {"fault-at 1 drop-reply FNR", device::kNoAnswer},
        };
        for (const Case& c : cases) {
            SimDevice d(kSimArgs);
            QVERIFY2(d.ready(), c.fault);
            RemoteWindow r(d);
            r.window->show();
            auto* name = child<QLabel>(r.window.get(), "Lb_Name");
            const QString shown = name->text();
            QTest::mouseClick(name, Qt::LeftButton);
            auto* edit = child<QLineEdit>(r.window.get(), "Ed_Profilname");
            QVERIFY(edit->isVisible());
            edit->setText("Wohnzimmer");
            QVERIFY(arm(d, c.fault));
            QTest::keyClick(edit, Qt::Key_Return);
            const std::string context = std::string(c.fault) + ", said:" + allSaid(d.prompter);
            QVERIFY2(lastSaid(d.prompter, 1) == std::vector<std::string>{c.said}, context.c_str());
            QVERIFY2(edit->isVisible(), context.c_str());
            QVERIFY2(name->text() != "Wohnzimmer", context.c_str());
            if (std::string(c.said) == device::kNoAnswer) QCOMPARE(name->text(), shown);
        }
    }

    // A save whose read-back failed: the window shows what the device holds,
    // and "Profil speichern" writes the profile that was sent, not what came
    // back. Closing the window during a save finishes it and says how it
    // ended.
    void aFailedSaveKeepsTheProfileThatWasSent() {
        test::TempDir dir;
        const std::string in = dir.file("p.rcc"), out = dir.file("out.rcc");
        QVERIFY(!remote::saveProfileFile(in, "Geladen", fileProtocol(), 33));
        SimDevice d(kSimArgs);
        QVERIFY(d.ready());
        RemoteWindow r(d);
        r.window->setFileChooser([&](bool save) { return QString::fromStdString(save ? out : in); });
        r.window->show();
        d.prompter.script({util::Button::No});  // do not save the device's profile first
        // Two reads before the file is applied; the third is the read-back.
        QVERIFY(arm(d, "fault-at 3 drop-reply FPR"));
        child<QPushButton>(r.window.get(), "Bt_laden")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!r.window->saveRunning(), 15000);
        QVERIFY2(d.prompter.contains(device::kNoAnswer), allSaid(d.prompter).c_str());
        QVERIFY(r.window->Bt_speichernClick());
        QVERIFY(*util::readWholeFile(out) == *util::readWholeFile(in));

        // Closed while the next save runs: it is finished, and said.
        d.prompter.clear();
        QVERIFY(arm(d, "fault-at 3 corrupt FPR"));
        d.prompter.script({util::Button::No});
        child<QPushButton>(r.window.get(), "Bt_laden")->click();
        QVERIFY(r.window->saveRunning());
        r.window->close();
        QVERIFY(!r.window->saveRunning());
        QVERIFY2(lastSaid(d.prompter, 2) == (std::vector<std::string>{device::kNotTaken, device::kPartialWrite}),
                 allSaid(d.prompter).c_str());
    }

    // Both action windows read the table twice when they open: a pin
    // direction lost on the way (read as 0xFF, every pin an input) or an
    // inversion garbled is said, and nothing can be edited, so it never goes
    // back.
    void actionWindowsReadTheTableTwice_data() {
        QTest::addColumn<bool>("outputs");
        QTest::addColumn<QString>("fault");
        QTest::newRow("power, pin directions lost") << false << QString("fault-at 1 drop-reply SIR");
        QTest::newRow("outputs, pin directions lost") << true << QString("fault-at 1 drop-reply SIR");
        QTest::newRow("power, inversion garbled in the second read") << false << QString("fault-at 2 corrupt SVR");
        QTest::newRow("outputs, inversion garbled") << true << QString("fault-at 1 corrupt SVR");
    }
    void actionWindowsReadTheTableTwice() {
        QFETCH(bool, outputs);
        QFETCH(QString, fault);
        SimDevice d(kSimArgs);
        QVERIFY(d.ready());
        actions::ActionTable preset;
        preset.PinDirections = 0b00000110;
        preset.PinInvert = 0b00000001;
        preset.OnOffActions.push_back({{1, 2, 3, 4, 5, 6}, 1, 0});
        QVERIFY(test::putTable(d, preset));
        QVERIFY(arm(d, fault.toStdString()));
        actions::ActionTable table;
        auto w = test::actionWindow(outputs, table, d);
        w->show();
        const std::string context = std::string(outputs ? "output" : "power") + " window, " + fault.toStdString() +
                                    ", said:" + allSaid(d.prompter);
        QVERIFY2(nlohmann::json::parse(d.sim.control("state"))["runtime"]["fault"] == "off",
                 (context + "\nthe fault never struck").c_str());
        QVERIFY2(lastSaid(d.prompter, 1) == std::vector<std::string>{device::kReadsDiffer}, context.c_str());
        QVERIFY2(!child<QPushButton>(w.get(), "Bt_Add")->isEnabled(), context.c_str());
        QVERIFY(!table.ReadComplete);
    }

    // The table a window writes on closing is read back: a garbled
    // read-back is a failed transfer that may have left a part, and the
    // window stays open.
    void actionTableWrittenOnClosingIsReadBack() {
        SimDevice d(kSimArgs);
        QVERIFY(d.ready());
        actions::ActionTable preset;
        preset.OnOffActions = {{{1, 2, 3, 4, 5, 6}, 1, 0}, {{7, 8, 0, 0, 0, 0}, 2, 0}};
        QVERIFY(test::putTable(d, preset));
        actions::ActionTable table;
        ui::TF_OnOff_Config w(table, d.device, d.prompter);
        w.show();
        d.prompter.script({util::Button::Yes});
        child<QPushButton>(&w, "Bt_Del")->click();
        QCOMPARE(table.OnOffActions.size(), std::size_t(1));
        QVERIFY(arm(d, "fault-at 1 corrupt SIR"));
        d.prompter.clear();
        d.prompter.script({util::Button::Yes});
        child<QPushButton>(&w, "Bt_Close")->click();
        QVERIFY2(lastSaid(d.prompter, 2) ==
                     (std::vector<std::string>{actions::texts::kTransferFailed, device::kPartialWrite}),
                 allSaid(d.prompter).c_str());
        QVERIFY(w.isVisible());
        d.prompter.script({util::Button::No});
        w.close();
    }

    // The hardware version chosen in "Gerät initialisieren" is read back;
    // a garbled read-back leaves the device unidentified (255), so nothing
    // goes on with a version it may not hold.
    void hardwareVersionChosenIsReadBack() {
        SimDevice d({"--hardware", "18", "--edition", "0"});
        QVERIFY(d.ready());
        ui::TF_initDevice w(d.device, d.prompter);
        QVERIFY(arm(d, "fault-at 1 corrupt VV"));
        d.prompter.script({util::Button::Ok});
        test::onNextDialog<ui::TF_initDevice>([](ui::TF_initDevice* dialog) {
            child<QPushButton>(dialog, "Button1")->click();
        });
        QCOMPARE(w.chooseVersion(), 255);
        QVERIFY2(lastSaid(d.prompter, 1) == std::vector<std::string>{device::kNotTaken}, allSaid(d.prompter).c_str());
    }

    // A reset that loses an "OK" part-way leaves the blocks written so far;
    // the window says so after its own message.
    void aResetStoppedPartWaySaysThatThePartIsInTheDevice() {
        SimDevice d(kSimArgs);
        QVERIFY(d.ready());
        ui::TF_SaveConfig w(d.device, d.prompter);
        w.show();
        QSignalSpy finished(&w, &ui::TF_SaveConfig::sequenceFinished);
        const std::string before = d.sim.control("eeprom");
        QVERIFY(arm(d, "drop-ok 3"));
        d.prompter.script({util::Button::Yes});
        QTest::mouseClick(child<QPushButton>(&w, "Bt_Zurucksetzen"), Qt::LeftButton);
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.front().front().toBool(), false);
        QCOMPARE(lastSaid(d.prompter, 2),
                 (std::vector<std::string>{maintenance::kWriteFailedMessage, device::kPartialWrite}));
        QVERIFY(!child<QLabel>(&w, "Lb_Fertig")->isVisible());
        QVERIFY(d.sim.control("eeprom") != before);
    }
};

QTEST_MAIN(WriteChecksTest)
#include "test_writechecks.moc"
