// The windows' whole-state fault sweep (WindowSweep.h): every window action
// that writes, and the openings of the windows that only read, each row
// against the well-filled device the terminal's sweep starts from, with
// each fault at the first, a middle and the last step of a run without
// fault (every step with RIVO_SWEEP_EVERY_STEP=1). Each (row, fault) is a
// ctest test of its own, so that they run side by side.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "RemoteUiSupport.h"
#include "SimDevice.h"
#include "SweepDevice.h"
#include "WindowSweep.h"
#include "actions/ActionTable.h"
#include "actions/ui/TF_OnOff_Config.h"
#include "actions/ui/TF_OutputAction.h"
#include "app/ui/ServerSession.h"
#include "clock/ClockTexts.h"
#include "clock/ui/TF_Timer.h"
#include "device/WriteCheck.h"
#include "lirc/LircDocument.h"
#include "lirc/LircFile.h"
#include "lirc/ui/LircUiContext.h"
#include "lirc/ui/TFLircdConf.h"
#include "maintenance/ConfigImage.h"
#include "maintenance/FirmwareTexts.h"
#include "maintenance/ui/TF_Firmware.h"
#include "maintenance/ui/TF_OtherSettings.h"
#include "maintenance/ui/TF_SaveConfig.h"
#include "maintenance/ui/TF_initDevice.h"
#include "remote/ProfileFile.h"
#include "remote/TeachLog.h"
#include "remote/ui/TF_ConfirmStandardMask.h"
#include "remote/ui/TF_ProtocolDetails.h"
#include "remote/ui/TF_Remote.h"
#include "remote/ui/TF_RepeatSettings.h"
#include "util/AtomicFile.h"
#include "util/ui/EventLoopWaiter.h"

using namespace rivo;
using rivo::test::sweep::WindowRow;
using rivo::test::sweep::WindowRun;
using util::Button;

namespace {

namespace sw = rivo::test::sweep;

// Long enough for any step of a task at line speed on a loaded machine: a
// hang guard, not a measure.
constexpr int kTaskMs = 120000;

bool waitFor(const std::function<bool()>& done, int ms = kTaskMs) { return QTest::qWaitFor(done, ms); }

template <class T>
T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(name);
}

void click(QWidget* w, const char* name) {
    if (auto* b = child<QAbstractButton>(w, name); b && b->isEnabled()) b->click();
}

// Acts on the next modal dialog of class T while it lives, as the run's
// user answers (late, when the run says so): a dialog that a faulted run
// never opens leaves nothing behind for the next run.
template <class T>
class OnDialog {
public:
    OnDialog(WindowRun& run, std::function<void(T*)> act) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &run, act] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer_.stop();
            run.answering();
            act(dialog);
        });
        timer_.start(20);
    }

private:
    QTimer timer_;
};

// ---- the remote window ----

struct RemoteWindow {
    explicit RemoteWindow(test::SimDevice& d) {
        test::loadDefinitions(state);
        window = std::make_unique<ui::TF_Remote>(state, d.device, d.prompter, waiter, log);
        window->show();
    }
    ~RemoteWindow() {
        waitFor([this] { return !window->saveRunning(); });
        window->close();
    }
    analysis::AnalysisState state;
    ui::EventLoopWaiter waiter;
    remote::TeachLog log{""};
    std::unique_ptr<ui::TF_Remote> window;
};

void openRemoteWindow(WindowRun& run) { RemoteWindow r(run.d); }

void renameProfile(WindowRun& run) {
    RemoteWindow r(run.d);
    QTest::mouseClick(child<QLabel>(r.window.get(), "Lb_Name"), Qt::LeftButton);
    auto* edit = child<QLineEdit>(r.window.get(), "Ed_Profilname");
    edit->setText("Wohnzimmer");
    QTest::keyClick(edit, Qt::Key_Return);
    // A failed rename leaves the editor open for another try.
    if (edit->isVisible()) QTest::keyClick(edit, Qt::Key_Escape);
}

void setRepeatTimes(WindowRun& run) {
    RemoteWindow r(run.d);
    OnDialog<ui::TF_RepeatSettings> settings(run, [](ui::TF_RepeatSettings* dialog) {
        dialog->findChild<QLineEdit*>("Ed_Delay")->setText("480");
        dialog->findChild<QLineEdit*>("Ed_Interval")->setText("100");
        dialog->findChild<QPushButton*>("Button1")->click();
    });
    click(r.window.get(), "Bt_RepeatSettings");
}

void editDetails(WindowRun& run) {
    RemoteWindow r(run.d);
    run.d.prompter.script({Button::Ok});  // "save to the device?"
    OnDialog<ui::TF_ProtocolDetails> editor(run, [](ui::TF_ProtocolDetails* dialog) {
        dialog->findChild<QLineEdit*>("Ed_Bits")->setText("24");
        dialog->findChild<QPushButton*>("Button1")->click();
        waitFor([dialog] { return !dialog->saveRunning(); });
        // A save that failed leaves the editor open: cancelled then.
        if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
    });
    click(r.window.get(), "Bt_Details");
}

void loadProfileFile(WindowRun& run) {
    RemoteWindow r(run.d);
    const std::string file = run.file("p.rcc");
    r.window->setFileChooser([file](bool) { return QString::fromStdString(file); });
    run.d.prompter.script({Button::No});  // do not save the device's profile first
    click(r.window.get(), "Bt_laden");
}

void saveProfileFile(WindowRun& run) {
    RemoteWindow r(run.d);
    const std::string file = run.file("p.rcc");
    r.window->setFileChooser([file](bool) { return QString::fromStdString(file); });
    run.d.prompter.script({Button::Yes});  // replace the file
    click(r.window.get(), "Bt_speichern");
}

// A teach-in of NEC key presses to its end; the fault is armed for the save
// that "Fertigstellen" starts, not for the captures before it.
void teachIn(WindowRun& run) {
    RemoteWindow r(run.d);
    auto* w = r.window.get();
    auto page = [w] { return w->findChild<QStackedWidget*>("Stack_Pages")->currentWidget()->objectName(); };
    test::queuePresses(run.d.sim, "NEC", 0x40, "12d");
    run.d.prompter.script({Button::No});  // do not save the device's profile first
    click(w, "Bt_erstellen");
    QTest::keyClicks(child<QLineEdit>(w, "Ed_Name"), "Gelernt");
    click(w, "Bt_Weiter1");
    click(w, "Bt_Start2");
    if (!waitFor([w] { return child<QWidget>(w, "Bt_Weiter2")->isVisible(); })) return;
    OnDialog<ui::TF_ConfirmStandardMask> mask(run, [](ui::TF_ConfirmStandardMask* d) { click(d, "Bt_Standard"); });
    click(w, "Bt_Weiter2");
    if (page() != "Panel4") return;
    run.arm();
    click(w, "Bt_Weiter4");
    waitFor([&] { return !w->saveRunning(); });
}

// ---- the switching-action windows ----

template <class Window>
void openActions(WindowRun& run) {
    actions::ActionTable table;
    Window w(table, run.d.device, run.d.prompter);
    w.show();
    click(&w, "Bt_Close");
    if (w.isVisible()) w.reject();
}

// Deletes the first entry and agrees to the transfer on closing.
template <class Window>
void deleteAction(WindowRun& run) {
    actions::ActionTable table;
    Window w(table, run.d.device, run.d.prompter);
    w.show();
    run.d.prompter.script({Button::Yes});
    click(&w, "Bt_Del");
    run.d.prompter.script({Button::Yes});
    click(&w, "Bt_Close");
    // A failed transfer keeps the window open: closed without a second try.
    if (w.isVisible()) {
        run.d.prompter.script({Button::No});
        w.reject();
    }
}

// ---- the clock window ----

struct ClockWindow {
    explicit ClockWindow(test::SimDevice& d) : w(d.device, d.prompter) {
        w.show();
        w.timer1()->stop();  // the poll's reads would make every run another
    }
    ~ClockWindow() { w.close(); }
    ui::TF_Timer w;
    void type(const std::vector<std::pair<const char*, const char*>>& fields) {
        for (auto [field, text] : fields) child<QLineEdit>(&w, field)->setText(text);
    }
};

void openClockWindow(WindowRun& run) { ClockWindow c(run.d); }

void setClock(WindowRun& run) {
    ClockWindow c(run.d);
    c.type({{"Ed_Tag", "05"}, {"Ed_Monat", "03"}, {"Ed_Jahr", "2031"}, {"Ed_Std", "07"}, {"Ed_Min", "08"}, {"Ed_Sek", "09"}});
    QTest::mouseClick(child<QPushButton>(&c.w, "Bt_SetTime"), Qt::LeftButton);
}

// The time with a correction typed by hand and the daylight-saving switch
// turned: every value the clock's write carries besides the time.
void setClockCorrection(WindowRun& run) {
    ClockWindow c(run.d);
    if (auto* autoCal = child<QCheckBox>(&c.w, "Chk_AutoCal"); autoCal->isChecked()) autoCal->click();
    c.type({{"Ed_Tag", "05"}, {"Ed_Monat", "03"}, {"Ed_Jahr", "2031"}, {"Ed_Std", "07"}, {"Ed_Min", "08"},
            {"Ed_Sek", "09"}, {"Ed_Korrektur", "-37"}});
    child<QCheckBox>(&c.w, "Chk_DayLightSaving")->click();
    QTest::mouseClick(child<QPushButton>(&c.w, "Bt_SetTime"), Qt::LeftButton);
}

void setWakeup(WindowRun& run) {
    ClockWindow c(run.d);
    if (auto* on = child<QCheckBox>(&c.w, "Chk_Wakeup"); !on->isChecked()) on->click();
    c.type({{"Ed_Wake_Tag", "24"}, {"Ed_Wake_Monat", "12"}, {"Ed_Wake_Jahr", "2032"}, {"Ed_Wake_Std", "18"},
            {"Ed_Wake_Min", "30"}});
    QTest::mouseClick(child<QPushButton>(&c.w, "Bt_SetWakeup"), Qt::LeftButton);
}

// ---- other settings, configuration, hardware version, firmware ----

void saveOtherSettings(WindowRun& run) {
    ui::TF_OtherSettings w(run.d.device, run.d.prompter);
    w.show();
    if (!w.isVisible()) return;  // closed on reads that disagree
    click(&w, "Radio_CfgLED_Red");
    click(&w, "Button1");
    if (w.isVisible()) static_cast<QDialog&>(w).reject();
}

// "Konfiguration sichern" with one of its buttons, to the sequence's end.
void configWindow(WindowRun& run, const char* button) {
    ui::TF_SaveConfig w(run.d.device, run.d.prompter);
    const std::string file = run.file("c.cfg");
    w.setFileChooser([file](bool) { return QString::fromStdString(file); });
    w.show();
    if (button) {
        run.d.prompter.script({Button::Yes});
        click(&w, button);
        waitFor([&] { return !w.running(); });
    }
    w.close();
}

void openConfigWindow(WindowRun& run) { configWindow(run, nullptr); }
void backup(WindowRun& run) { configWindow(run, "Bt_Speichern"); }
void restore(WindowRun& run) { configWindow(run, "Bt_Wiederherstellen"); }
void reset(WindowRun& run) { configWindow(run, "Bt_Zurucksetzen"); }

void chooseHardwareVersion(WindowRun& run) {
    ui::TF_initDevice w(run.d.device, run.d.prompter);
    run.d.prompter.script({Button::Ok});  // the warning before the write
    OnDialog<ui::TF_initDevice> choose(run, [](ui::TF_initDevice* dialog) {
        dialog->findChild<QPushButton*>("Button1")->click();
    });
    w.chooseVersion();
}

void installFirmware(WindowRun& run) {
    app::ServerSettings settings;
    settings.url = run.server->url();
    ui::ServerSession session(settings);
    ui::TF_Firmware w(run.d.device, run.d.prompter, session.access(), 21, run.server->url());
    w.show();
    auto* list = child<QListWidget>(&w, "ListBox1");
    if (!waitFor([list] { return list->count() > 1; })) return;
    list->setCurrentRow(1);
    click(&w, "Bt_Install");
    waitFor([&] { return !w.transfer().active(); });
    w.done(QDialog::Rejected);
}

// ---- LIRC learning ----

lirc::LircDocument twoKeys() {
    lirc::LircDocument doc;
    doc.LircEntries = {{"KEY_POWER", "", {lirc::StringToT6ByteArray("112233445566")}, {}}, {"KEY_OK", "", {}, {}}};
    doc.LinuxLineEnds = true;
    return doc;
}

std::string lircFile() {
    static const std::string text = [] {
        test::TempDir dir;
        lirc::LircDocument doc = twoKeys();
        lirc::saveFileTo(doc, dir.file("lircd.conf"), {});
        return *util::readWholeFile(dir.file("lircd.conf"));
    }();
    return text;
}

// The editor's key list as shown: each row's key and code.
std::string keyList(ui::TFLircdConf& w) {
    auto* grid = child<QTableWidget>(&w, "StringGrid1");
    std::string out;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c : {0, 1})
            out += (grid->item(r, c) ? grid->item(r, c)->text().toStdString() : std::string()) + (c ? "; " : " ");
    return out;
}

// "KEY_OK" learned in the editor window from a toggling handset, then the
// file saved.
void learnLircKey(WindowRun& run) {
    for (const char* c : {"0A1B2C3D4E5F", "0A1B2C3D4E60", "0A1B2C3D4E5F", "0A1B2C3D4E60"})
        run.d.sim.control(std::string("press ") + c);
    ui::EventLoopWaiter waiter;
    ui::LircUiContext ctx(run.d.device, run.d.prompter, waiter);
    ctx.keyNamesFile = std::string(RIVO_SOURCE_DATA_DIR) + "/lirc_keynames.txt";
    const std::string file = run.file("lircd.conf");
    ctx.chooseOpenFile = [file](QWidget*) { return QString::fromStdString(file); };
    ui::TFLircdConf w(ctx);
    w.show();
    w.openConfig();
    w.selectKey(1);
    w.learnMarkedKey(false);
    // The learning dialog tells its outcome in the key list, not in a
    // message: a device that falls silent looks like a handset nobody
    // presses, and the user ends the dialog without a code.
    run.shown("Tastenliste: " + keyList(w));
    if (ctx.doc.LircEntries.size() > 1 && !ctx.doc.LircEntries[1].Code.empty()) w.saveFile();
    run.d.prompter.script({Button::No});  // anything not saved stays so
    w.close();
}

const std::vector<WindowRow>& windowRows() {
    static const std::vector<WindowRow> rows = [] {
        auto device = sw::with({});
        const std::string profileFile = remote::profileFileBytes("Küche", sw::fileProtocol(), sw::kSweepFirmware);
        const std::string oldProfile = remote::profileFileBytes("Alt", test::necLikeProtocol(40), sw::kSweepFirmware);
        const std::string oldConfig = maintenance::configFileBytes(sw::kSweepFirmware, sw::distinctImage(3));
        const std::string newConfig = maintenance::configFileBytes(sw::kSweepFirmware, sw::distinctImage(5));
        std::vector<WindowRow> r = {
            // ---- opening only: never a write ----
            {.name = "RemoteWindowOpens", .prepare = device, .task = openRemoteWindow},
            {.name = "ClockWindowOpens", .prepare = device, .task = openClockWindow},
            {.name = "ConfigWindowOpens", .prepare = device, .task = openConfigWindow},
            {.name = "PowerWindowOpens", .prepare = device, .task = openActions<ui::TF_OnOff_Config>},
            {.name = "OutputWindowOpens", .prepare = device, .task = openActions<ui::TF_OutputAction>},
            // Reading, writing a file.
            {.name = "ProfileToFile", .prepare = device, .files = {{"p.rcc", oldProfile}}, .task = saveProfileFile},
            {.name = "Backup", .prepare = device, .files = {{"c.cfg", oldConfig}}, .task = backup},
            {.name = "LircLearn",
             .prepare = device,
             .files = {{"lircd.conf", lircFile()}},
             .task = learnLircKey},
            // ---- writing ----
            {.name = "TeachIn", .prepare = device, .writesDevice = true, .task = teachIn, .armsLate = true},
            {.name = "Rename", .prepare = device, .writesDevice = true, .task = renameProfile},
            {.name = "Details", .prepare = device, .writesDevice = true, .task = editDetails},
            {.name = "Repeat", .prepare = device, .writesDevice = true, .task = setRepeatTimes},
            {.name = "ProfileFromFile", .prepare = device, .files = {{"p.rcc", profileFile}}, .writesDevice = true,
             .task = loadProfileFile},
            {.name = "PowerTable", .prepare = device, .writesDevice = true, .task = deleteAction<ui::TF_OnOff_Config>},
            {.name = "OutputTable", .prepare = device, .writesDevice = true, .task = deleteAction<ui::TF_OutputAction>},
            {.name = "Clock", .prepare = device, .writesDevice = true, .task = setClock,
             .successTexts = {clock::texts::kClockSet}},
            {.name = "ClockCorrection", .prepare = device, .writesDevice = true, .task = setClockCorrection,
             .successTexts = {clock::texts::kClockSet}},
            {.name = "Wakeup", .prepare = device, .writesDevice = true, .task = setWakeup,
             .successTexts = {clock::texts::kWakeupSet}},
            {.name = "OtherSettings", .prepare = device, .writesDevice = true, .task = saveOtherSettings},
            {.name = "Restore", .prepare = device, .files = {{"c.cfg", newConfig}}, .writesDevice = true,
             .task = restore},
            {.name = "Reset", .prepare = device, .writesDevice = true, .task = reset},
            {.name = "HardwareVersion", .simArgs = {"--hardware", "16", "--edition", "0"}, .prepare = device,
             .writesDevice = true, .task = chooseHardwareVersion},
            {.name = "Firmware",
             .simArgs = {"--hardware", "18", "--firmware", "32"},
             .prepare = device,
             .writesDevice = true,
             .server = true,
             .task = installFirmware,
             // The update's own messages: it must be run again, or the new
             // firmware runs with a configuration not adapted to it.
             .partialTexts = {"Der Update-Vorgang muss wiederholt werden", "konnte nicht neu gestartet werden",
                              maintenance::texts::kNotAdapted}},
        };
        return r;
    }();
    return rows;
}

// The device's faults, then a user who answers every question late.
constexpr std::size_t kColumns = std::size(sw::kFaults) + 1;
constexpr std::size_t kLateColumn = std::size(sw::kFaults);

std::vector<std::string> sweepTags() {
    std::vector<std::string> tags;
    for (const auto& row : windowRows())
        for (std::size_t f = 0; f < kColumns; ++f) {
            std::string name = f == kLateColumn ? "late" : sw::kFaults[f];
            std::erase(name, '-');
            tags.push_back(row.name + "_" + name);
        }
    return tags;
}

std::string complaintsText(const std::vector<std::string>& complaints) {
    std::string out;
    for (const auto& c : complaints) out += "\n" + c;
    return out;
}

}  // namespace

class WindowSweepTest : public QObject {
    Q_OBJECT

private slots:
    void sweep_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("fault");
        const auto tags = sweepTags();
        for (std::size_t r = 0; r < windowRows().size(); ++r)
            for (std::size_t f = 0; f < kColumns; ++f)
                QTest::newRow(tags[r * kColumns + f].c_str()) << int(r) << int(f);
    }

    // After a fault at a step of the action the device holds its old state,
    // the new one, or the window said that it may hold a part; a window that
    // only reads leaves it as it was; files hold their old content or the
    // new; the success text never follows a fault.
    void sweep() {
        QFETCH(int, row);
        QFETCH(int, fault);
        const WindowRow& r = windowRows()[std::size_t(row)];
        std::unique_ptr<test::MakerServerProcess> server;
        if (r.server) server = std::make_unique<test::MakerServerProcess>();

        const sw::WindowRecord clean = sw::runWindowRow(r, server.get(), "");
        QVERIFY2(clean.connected, "the stand-in was not connected");
        if (std::size_t(fault) == kLateColumn) {
            if (clean.questions == 0) QSKIP("the window asks nothing on this path");
            // A reply that missed its time-out on a loaded machine takes
            // another path: a late answer that ends otherwise every time is
            // the program's fault.
            std::vector<std::string> complaints;
            for (int attempt = 0; attempt < 3; ++attempt) {
                const sw::WindowRecord late = sw::runWindowRow(r, server.get(), "", true);
                QVERIFY2(late.connected, "the stand-in was not connected");
                complaints = sw::judgeLateRun(clean, late);
                if (complaints.empty()) break;
            }
            qInfo("[ sweep ] %s / late: %u questions answered %u ms late, %s", r.name.c_str(), clean.questions,
                  sw::kLateAnswerMs, complaints.empty() ? "ends as when answered at once" : "ends otherwise");
            QVERIFY2(complaints.empty(), complaintsText(complaints).c_str());
            return;
        }
        const std::string faultName = sw::kFaults[fault];
        const sw::Json before = sw::comparableState(clean.seen.before, clean.seen.before);
        const sw::Json after = sw::comparableState(clean.seen.after, clean.seen.before);
        const std::string cleanSaid = "said without fault:\n" + clean.seen.said;
        if (r.writesDevice)
            QVERIFY2(after != before, ("the action must change the device for the sweep to tell; " + cleanSaid).c_str());
        else
            QVERIFY2(after == before, ("a window that only reads changed the device:\n" +
                                       sw::stateDifference(after, before) + cleanSaid).c_str());
        for (const auto& s : r.successTexts) QVERIFY2(clean.seen.said.find(s) != std::string::npos, cleanSaid.c_str());
        for (const char* failure : {device::kNoAnswer, device::kNotTaken, device::kReadsDiffer, device::kPartialWrite})
            QVERIFY2(clean.seen.said.find(failure) == std::string::npos, cleanSaid.c_str());

        if (std::getenv("RIVO_SWEEP_VERBOSE")) {
            std::string h;
            for (const auto& c : clean.history) h += c + " ";
            qInfo("history without fault: %s\nsaid:\n%s", h.c_str(), clean.seen.said.c_str());
        }
        std::vector<sw::Step> steps = r.namedSteps.empty() ? sw::stepsOf(clean.history) : sw::namedSteps(r.namedSteps);
        if (r.namedSteps.empty() && !sw::sweepEveryStep()) steps = sw::firstMiddleLast(steps);
        sw::Tally tally;
        std::vector<std::string> complaints;
        for (const sw::Step& step : steps) {
            sw::WindowRecord run;
            // A reply that missed its time-out on a loaded machine takes
            // another path, where the armed fault may never strike.
            for (int attempt = 0; attempt < 3 && !run.struck; ++attempt)
                run = sw::runWindowRow(r, server.get(), step.faultLine(faultName));
            if (!run.struck) {
                ++tally.unreached;
                continue;
            }
            sw::Verdict v = sw::judgeWindowRun(r, clean, run);
            if (std::getenv("RIVO_SWEEP_VERBOSE"))
                qInfo("%s %s: %d complaints; said:\n%s", step.label().c_str(), faultName.c_str(),
                      int(v.complaints.size()), run.seen.said.c_str());
            sw::count(tally, v);
            for (const auto& c : v.complaints)
                complaints.push_back(r.name + ": " + faultName + " at step " + step.label() + ": " + c);
        }
        sw::report(r.name, "window", faultName, steps.size(), tally);
        QVERIFY2(complaints.empty(), complaintsText(complaints).c_str());
    }
};

RIVO_UI_TEST_TAGS(sweep, sweepTags)
QTEST_MAIN(WindowSweepTest)
#include "test_window_sweep.moc"
