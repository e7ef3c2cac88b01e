// The remote window and its teach-in wizard against the stand-in receiver:
// key presses are synthesized and queued through its control socket, every
// page is reached by clicks, and what the stand-in holds afterwards is read
// back from its memory.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

#include "CliRunner.h"
#include "RemoteUiSupport.h"
#include "SimDevice.h"
#include "device/WriteCheck.h"
#include "remote/ConfirmDialogs.h"
#include "remote/ProfileStorage.h"
#include "remote/TeachLog.h"
#include "remote/ProfileFile.h"
#include "remote/ui/TF_ConfirmStandardMask.h"
#include "remote/ui/TF_RepeatSettings.h"
#include "app/ui/TForm1.h"
#include "app/ui/RemoteWindowLauncher.h"
#include "remote/ui/TF_Remote.h"
#include "remote/ui/TTF_ConfirmRawMode.h"
#include "remote/ui/TeachSignals.h"
#include "analysis/ui/TF_SignalView.h"
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include "util/Codec1252.h"
#include "util/ui/EventLoopWaiter.h"

using namespace rivo;
using rivo::test::SimDevice;
using rivo::ui::TF_Remote;

namespace {

constexpr int kPhaseTimeoutMs = 40000;

struct Fixture {
    explicit Fixture(std::vector<std::string> simArgs = {}) : d(std::move(simArgs)), log("") {
        definitionsLoaded = test::loadDefinitions(state);
        window = std::make_unique<TF_Remote>(state, d.device, d.prompter, waiter, log);
    }
    SimDevice d;
    analysis::AnalysisState state;
    ui::EventLoopWaiter waiter;
    remote::TeachLog log;
    bool definitionsLoaded = false;
    std::unique_ptr<TF_Remote> window;

    QString page() const { return window->findChild<QStackedWidget*>("Stack_Pages")->currentWidget()->objectName(); }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }
    QString text(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
    bool visible(const char* name) const { return window->findChild<QWidget*>(name)->isVisible(); }
    void click(const char* name) const {
        auto* b = window->findChild<QAbstractButton*>(name);
        QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
        b->click();
    }
    // The NEC definition as the device would store it.
    analysis::TProtocol nec() const {
        analysis::TProtocol p = state.Codings.at(analysis::getCodingIndex(state, 2)).Protocol;
        p.Coding = 2;
        return p;
    }
    // A profile file (NEC under `name`) that every "Profil laden" chooses;
    // then the window is shown.
    void showWithProfileFile(const std::string& path, const std::string& name) {
        QVERIFY(!remote::saveProfileFile(path, name, nec(), 33));
        window->setFileChooser([path](bool) { return QString::fromStdString(path); });
        window->show();
    }
    // "Profil erstellen" with a fresh device (nothing to save first), a name, "Weiter".
    void toDetectionPage(const char* name) {
        d.prompter.script({util::Button::No});  // do not save the current profile first
        click("Bt_erstellen");
        QCOMPARE(page(), QString("Panel1"));
        QTest::keyClicks(window->findChild<QLineEdit*>("Ed_Name"), name);
        click("Bt_Weiter1");
        QCOMPARE(page(), QString("Panel2"));
    }
};

// The main window with the stand-in (profile "Flur") as its port and the
// remote window behind "Fernbedienung", as the program wires it.
struct MainWithRemote {
    MainWithRemote() {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path()));
        std::filesystem::create_directories(home.path() + "/Brovi");
        std::ofstream(home.path() + "/Brovi/Rivomatic_USB.ini")
            << "[Allgemein]\ncheckUpdates=False\nPorts=" << sim.link() << "\n";
    }
    // Shows the main window and waits for its start-up.
    bool start() {
        main.setFunctionWindow(device::FunctionButton::Bt_Remote, [this] { launcher.open(); });
        main.show();
        return QTest::qWaitFor([&] { return main.startupDone(); }, 15000);
    }
    test::TempDir home;
    test::SimProcess sim{{"--name", "Flur"}};
    test::ScriptedPrompter prompter;
    ui::TForm1 main{&prompter};
    ui::RemoteWindowLauncher launcher{main};
};

}  // namespace

class RemoteWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheDevicesProfileAndHidesRepeatOnOldFirmware();
    void standardTemplateTeachInEndsWithTheProfileInTheDevice();
    void fullTeachInThroughAllThreePhases();
    void signalViewShowsTheCapturesOfTheRun();
    void goingBack();
    void theNameAndTheRawTickOutliveGoingBack();
    void rawPageUpDownsStayInRange();
    void closingDuringAPhaseStopsIt();
    void renamingInPlace();
    void nameEditorRefusesTheSeventeenthCharacter();
    void profileFilesSaveAndLoad();
    void aNameTheDeviceRefusesLoadsNothing();
    void aSaveReadsTheProfileBackOnce();
    void theWindowKeepsItsStateBetweenOpenings();
    void closingDuringTheSaveCompletesIt();
    void repeatSettingsAreSentOnOk();
    void giveUpOffersRawMode();
    void missingDefinitionsAreAskedFor();
    void definitionsAreReadAtEveryOpening();
    void theDefinitionsDialogStartsBesideTheProgram();
    void opensFromTheMainWindowWithStatusPollingPaused();
};

void RemoteWindowTest::showsTheDevicesProfileAndHidesRepeatOnOldFirmware() {
    for (int fw : {32, 33}) {
        Fixture f({"--firmware", std::to_string(fw)});
        QVERIFY(f.d.ready());
        // A profile put into the device beforehand is what the window shows.
        const auto access = remote::deviceAccess(f.d.device);
        analysis::TProtocol nec = f.state.Codings.at(analysis::getCodingIndex(f.state, 2)).Protocol;
        nec.Coding = 2;
        // Each part stored before the next is sent: the name has no length,
        // and neither part a reply.
        remote::StoreProtocolToDevice(access, nec);
        QTRY_VERIFY_WITH_TIMEOUT(test::timesCarriedOut(f.d.sim, "FPS") == 1, 20000);
        QVERIFY(!remote::StoreConfigNameToDevice(access, "Flur & Diele"));
        QTRY_VERIFY_WITH_TIMEOUT(test::timesCarriedOut(f.d.sim, "FNS") == 1, 20000);
        f.window->show();
        QCOMPARE(f.page(), QString("Pnl_Main"));
        QCOMPARE(f.text("Lb_Name"), QString("Flur & Diele"));
        QCOMPARE(f.text("Lb_Protokoll"), QString("NEC"));
        QCOMPARE(f.text("Lb_Modulation"), QString(analysis::ModulationNames[nec.Modulation]));
        QCOMPARE(f.visible("Bt_RepeatSettings"), fw >= 33);
        QVERIFY(!f.button("Bt_download")->isEnabled());
        QVERIFY(!f.button("Bt_upload")->isEnabled());
    }
}

void RemoteWindowTest::standardTemplateTeachInEndsWithTheProfileInTheDevice() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    f.window->show();
    QVERIFY(test::queuePresses(f.d.sim, "NEC", 0x40, "12d") > 0);
    f.toDetectionPage("Wohnzimmer");
    QVERIFY(f.visible("Bt_Start2") && !f.visible("Bt_Cancel2") && !f.visible("Bt_Weiter2"));
    f.click("Bt_Start2");
    QVERIFY(f.visible("Bt_Cancel2") && !f.button("Bt_Zuruck2")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(f.visible("Bt_Weiter2"), kPhaseTimeoutMs);
    QVERIFY(f.visible("Panel2_2") && !f.visible("Panel2_1"));
    QCOMPARE(f.text("Lb_Protokoll2"), QString("NEC"));
    QVERIFY(!f.window->teachTimerActive());

    bool asked = false;
    test::clickInNextDialog<ui::TF_ConfirmStandardMask>("Bt_Standard", &asked);
    f.click("Bt_Weiter2");
    QVERIFY(asked);
    // Phases 2 and 3 skipped: page 4's result with "Fertigstellen".
    QCOMPARE(f.page(), QString("Panel4"));
    QVERIFY(f.visible("Panel4_2") && f.visible("Bt_Weiter4"));
    f.click("Bt_Weiter4");
    QCOMPARE(f.page(), QString("Panel5"));
    QTRY_COMPARE_WITH_TIMEOUT(f.page(), QString("Pnl_Main"), 5000);

    const auto stored = test::storedProfile(f.d.sim);
    QCOMPARE(stored.name, std::string("Wohnzimmer"));
    QCOMPARE(int(stored.protocol.Coding), 2);
    QCOMPARE(f.text("Lb_Name"), QString("Wohnzimmer"));
    QCOMPARE(f.text("Lb_Protokoll"), QString("NEC"));
    QCOMPARE(f.window->findChild<QLineEdit*>("Ed_Name")->text(), QString());  // stored, so cleared
    QVERIFY(f.window->profileUnsaved());
    // The read-back found what was sent: no message after the save.
    QVERIFY2(!f.d.prompter.contains(device::kNotTaken) && !f.d.prompter.contains(device::kNoAnswer),
             f.d.prompter.texts().empty() ? "" : f.d.prompter.texts().back().c_str());
}

// Every capture of the detection phase is kept as the analysis recorded it;
// "Signal anzeigen" opens the view on the newest, and a new profile starts
// a new run.
void RemoteWindowTest::signalViewShowsTheCapturesOfTheRun() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    f.window->show();
    QVERIFY(test::queuePresses(f.d.sim, "NEC", 0x40, "12d") > 0);
    f.toDetectionPage("Signale");
    QVERIFY(f.visible("Bt_Signal") && !f.button("Bt_Signal")->isEnabled());
    f.click("Bt_Start2");
    QTRY_VERIFY_WITH_TIMEOUT(f.visible("Bt_Weiter2"), kPhaseTimeoutMs);
    const auto& captures = f.window->signalCaptures().captures();
    QVERIFY(captures.size() >= 6);
    for (const auto& c : captures) {
        QVERIFY(c.analysis.decoded);
        QCOMPARE(c.analysis.codingName, std::string("NEC"));
        // Read pulse-distance (32 bits) or, the first frame, bit-serially (49).
        QCOMPARE(c.analysis.bits.size(), std::size_t(c.analysis.frame.Bits));
    }
    QCOMPARE(captures.back().title, QString("Erkennung, Taste %1").arg(captures.size()));
    int shown = -1, count = 0;
    f.window->signalCaptures().setViewRunner([&](ui::TF_SignalView& view) {
        shown = view.currentCapture();
        count = view.captureCount();
    });
    f.click("Bt_Signal");
    QCOMPARE(count, static_cast<int>(captures.size()));
    QCOMPARE(shown, count - 1);
    f.click("Bt_Zuruck2");  // to page 2's start
    f.click("Bt_Zuruck2");  // to the main view
    QCOMPARE(f.page(), QString("Pnl_Main"));
    QVERIFY(!f.visible("Bt_Signal"));
    f.d.prompter.script({util::Button::No});
    f.click("Bt_erstellen");
    QVERIFY(f.window->signalCaptures().captures().empty());
}

void RemoteWindowTest::fullTeachInThroughAllThreePhases() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    f.window->show();
    QVERIFY(test::queuePresses(f.d.sim, "MCE", 0x0F04, "7d,6s,40d") > 0);
    f.toDetectionPage("MCE");
    f.click("Bt_Start2");
    QTRY_VERIFY_WITH_TIMEOUT(f.visible("Bt_Weiter2"), kPhaseTimeoutMs);
    test::clickInNextDialog<ui::TF_ConfirmStandardMask>("Bt_Neu");
    f.click("Bt_Weiter2");
    QCOMPARE(f.page(), QString("Panel3"));
    QVERIFY(f.visible("Bt_Start3") && f.button("Bt_Zuruck3")->isEnabled());
    f.click("Bt_Start3");
    QTRY_VERIFY_WITH_TIMEOUT(f.visible("Bt_Weiter3"), kPhaseTimeoutMs);
    QCOMPARE(f.text("Lb_ToggleBit"), QString("Bit 15 wurde als Togglebit erkannt."));
    f.click("Bt_Weiter3");
    QCOMPARE(f.page(), QString("Panel4"));
    f.click("Bt_Start4");
    QTRY_VERIFY_WITH_TIMEOUT(f.visible("Bt_Weiter4"), kPhaseTimeoutMs);
    f.click("Bt_Weiter4");
    QTRY_COMPARE_WITH_TIMEOUT(f.page(), QString("Pnl_Main"), 5000);

    const auto stored = test::storedProfile(f.d.sim);
    QCOMPARE(stored.name, std::string("MCE"));
    QCOMPARE(int(stored.protocol.Coding), 18);
    QCOMPARE(int(stored.protocol.ToggleBit), 15);
    QCOMPARE(int(stored.protocol.Mask[0]), 0xFF);
    QCOMPARE(f.text("Lb_Name"), QString("MCE"));
    QCOMPARE(f.text("Lb_Protokoll"), QString("MCE"));
}

void RemoteWindowTest::goingBack() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    f.window->show();
    // Page 2 before any detection: back to the main view, not to page 1.
    f.toDetectionPage("Test");
    f.click("Bt_Zuruck2");
    QCOMPARE(f.page(), QString("Pnl_Main"));

    // Page 2 result: back to page 2's start.
    QVERIFY(test::queuePresses(f.d.sim, "MCE", 0x0F04, "7d") > 0);
    f.toDetectionPage("Test");
    f.click("Bt_Start2");
    QTRY_VERIFY_WITH_TIMEOUT(f.visible("Bt_Weiter2"), kPhaseTimeoutMs);
    const auto detected = f.window->engine().currentProtocol();
    f.click("Bt_Zuruck2");
    QCOMPARE(f.page(), QString("Panel2"));
    QVERIFY(f.visible("Bt_Start2") && f.visible("Panel2_1") && !f.visible("Panel2_2"));

    // Page 3 start: back to page 2. The protocol found stays, so "Weiter"
    // is reached again by detecting anew.
    QVERIFY(test::queuePresses(f.d.sim, "MCE", 0x0F04, "7d", 9) > 0);
    f.click("Bt_Start2");
    QTRY_VERIFY_WITH_TIMEOUT(f.visible("Bt_Weiter2"), kPhaseTimeoutMs);
    QCOMPARE(int(f.window->engine().currentProtocol().Coding), int(detected.Coding));
    test::clickInNextDialog<ui::TF_ConfirmStandardMask>("Bt_Neu");
    f.click("Bt_Weiter2");
    QCOMPARE(f.page(), QString("Panel3"));
    f.click("Bt_Zuruck3");
    QCOMPARE(f.page(), QString("Panel2"));
    QCOMPARE(int(f.window->engine().currentProtocol().ToggleBit), 0);
}

// Back on the main view and into the wizard again: page 1 still holds the
// name typed and page 2 the RAW tick; only a save clears the name.
void RemoteWindowTest::theNameAndTheRawTickOutliveGoingBack() {
    Fixture f;
    QVERIFY(f.d.ready());
    f.window->show();
    f.toDetectionPage("Keller");
    auto* raw = f.window->findChild<QCheckBox*>("Chk_RAW_Mode");
    raw->setChecked(true);
    f.click("Bt_Zuruck2");
    QCOMPARE(f.page(), QString("Pnl_Main"));
    f.d.prompter.script({util::Button::No});
    f.click("Bt_erstellen");
    QCOMPARE(f.page(), QString("Panel1"));
    QCOMPARE(f.window->findChild<QLineEdit*>("Ed_Name")->text(), QString("Keller"));
    f.click("Bt_Weiter1");
    QCOMPARE(f.page(), QString("Panel2"));
    QVERIFY(raw->isChecked());
}

void RemoteWindowTest::rawPageUpDownsStayInRange() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    f.window->show();
    QVERIFY(test::queuePresses(f.d.sim, "NEC", 0x40, "8d") > 0);
    f.toDetectionPage("Roh");
    f.window->findChild<QCheckBox*>("Chk_RAW_Mode")->setChecked(true);
    f.click("Bt_Start2");
    QTRY_COMPARE_WITH_TIMEOUT(f.page(), QString("Panel6"), kPhaseTimeoutMs);
    auto* tolerance = f.window->findChild<QLineEdit*>("Ed_Tolerance");
    auto* ignore = f.window->findChild<QLineEdit*>("Ed_IgnoreBits");
    const int maxIgnore = f.window->engine().view().ignoreBitsMax;
    QVERIFY(maxIgnore > 0);
    for (int i = 0; i < 12; ++i) f.click("UpDown_Tolerance_Up");
    QCOMPARE(tolerance->text(), QString("10"));
    for (int i = 0; i < 12; ++i) f.click("UpDown_Tolerance_Down");
    QCOMPARE(tolerance->text(), QString("0"));
    f.click("UpDown_Tolerance_Up");
    f.click("UpDown_Tolerance_Up");
    for (int i = 0; i < maxIgnore + 3; ++i) f.click("UpDown_IgnoreBits_Up");
    QCOMPARE(ignore->text(), QString::number(maxIgnore));
    f.click("UpDown_IgnoreBits_Down");
    f.click("Bt_Weiter6");
    QTRY_COMPARE_WITH_TIMEOUT(f.page(), QString("Pnl_Main"), 5000);
    const auto stored = test::storedProfile(f.d.sim);
    QCOMPARE(stored.name, std::string("Roh"));
    QCOMPARE(int(stored.protocol.EPS), 2);
    QCOMPARE(int(stored.protocol.Mode), maxIgnore - 1);
}

void RemoteWindowTest::closingDuringAPhaseStopsIt() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    f.window->show();
    const auto before = test::storedProfile(f.d.sim);
    f.toDetectionPage("Halb");
    f.click("Bt_Start2");
    QTest::qWait(250);
    QVERIFY(f.window->teachTimerActive());
    // Presses arriving after the close are never read.
    f.window->close();
    QVERIFY(!f.window->teachTimerActive());
    QVERIFY(!f.window->engine().running());
    QVERIFY(test::queuePresses(f.d.sim, "NEC", 0x40, "6d") > 0);
    QTest::qWait(400);
    // The receiver itself stays armed and may take one press; the window
    // asks for none.
    const int queued = test::queuedCaptures(f.d.sim);
    QVERIFY(queued >= 5);
    QTest::qWait(600);
    QCOMPARE(test::queuedCaptures(f.d.sim), queued);
    QCOMPARE(test::storedProfile(f.d.sim).eeprom, before.eeprom);
}

void RemoteWindowTest::renamingInPlace() {
    Fixture f;
    QVERIFY(f.d.ready());
    f.window->show();
    auto* name = f.window->findChild<QLabel*>("Lb_Name");
    auto* editor = f.window->findChild<QLineEdit*>("Ed_Profilname");
    QTest::mouseClick(name, Qt::LeftButton);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), name->text());

    // Pasted text longer than 16 characters is refused on Enter; the editor stays.
    editor->setText("ABCDEFGHIJKLMNOPQRST");
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(f.d.prompter.contains("Der Profilname darf max. 16 Zeichen lang sein!"));
    QVERIFY(editor->isVisible());
    editor->setText("   ");
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(f.d.prompter.contains("Geben Sie einen Namen für das Profil ein!"));

    // Leading blanks: checked without them, stored with them.
    editor->setText("  Küche");
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!editor->isVisible());
    QCOMPARE(name->text(), QString("  Küche"));
    QTRY_COMPARE(QString::fromStdString(util::fromCp1252(test::storedProfile(f.d.sim).name)), QString("  Küche"));

    // Escape ends the editing without sending.
    QTest::mouseClick(name, Qt::LeftButton);
    editor->setText("Anders");
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    QCOMPARE(name->text(), QString("  Küche"));
}

void RemoteWindowTest::nameEditorRefusesTheSeventeenthCharacter() {
    Fixture f;
    QVERIFY(f.d.ready());
    f.window->show();
    f.d.prompter.script({util::Button::No});
    f.click("Bt_erstellen");
    auto* edit = f.window->findChild<QLineEdit*>("Ed_Name");
    QTest::keyClicks(edit, "ABCDEFGHIJKLMNOPQR");
    QCOMPARE(edit->text(), QString("ABCDEFGHIJKLMNOP"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString("ABCDEFGHIJKLMNO"));
    // An empty name is refused with the message and the page stays.
    edit->clear();
    f.click("Bt_Weiter1");
    QVERIFY(f.d.prompter.contains("Sie müssen einen Namen für das Profile angeben!"));
    QCOMPARE(f.page(), QString("Panel1"));
    f.click("Bt_Cancel1");
    QCOMPARE(f.page(), QString("Pnl_Main"));
}

void RemoteWindowTest::profileFilesSaveAndLoad() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    test::TempDir dir;
    const std::string saved = dir.file("aktuell.rcc");
    const std::string other = dir.file("anderes.rcc");
    analysis::TProtocol nec = f.state.Codings.at(analysis::getCodingIndex(f.state, 2)).Protocol;
    nec.Coding = 2;
    nec.RepeatDelay = 30;
    QVERIFY(!remote::saveProfileFile(other, "Geladen", nec, 33));
    QString chosen;
    f.window->setFileChooser([&](bool) { return chosen; });
    f.window->show();
    QVERIFY(f.window->profileUnsaved());

    // "Profil speichern": the device's profile into the file; nothing left unsaved.
    chosen = QString::fromStdString(saved);
    f.click("Bt_speichern");
    QVERIFY(!f.window->profileUnsaved());
    QCOMPARE(std::filesystem::file_size(saved), std::uintmax_t(remote::kProfileFileSize));

    // "Profil laden": no question now; the file goes to the device.
    chosen = QString::fromStdString(other);
    f.click("Bt_laden");
    QVERIFY(f.d.prompter.entries().empty());
    QCOMPARE(f.page(), QString("Panel5"));
    QTRY_COMPARE_WITH_TIMEOUT(f.page(), QString("Pnl_Main"), 5000);
    QVERIFY(f.d.prompter.entries().empty());  // read back as sent: nothing to say
    const auto stored = test::storedProfile(f.d.sim);
    QCOMPARE(stored.name, std::string("Geladen"));
    QCOMPARE(int(stored.protocol.Coding), 2);
    QCOMPARE(int(stored.protocol.RepeatDelay), 30);
    QCOMPARE(f.text("Lb_Name"), QString("Geladen"));
    QCOMPARE(f.text("Lb_Protokoll"), QString("NEC"));

    // A broken file: its message, and the device keeps its profile.
    std::ofstream(dir.file("kaputt.rcc")) << "kein Profil";
    chosen = QString::fromStdString(dir.file("kaputt.rcc"));
    f.click("Bt_laden");
    QVERIFY(f.d.prompter.contains("Fehler beim Einlesen der Datei!"));
    QCOMPARE(f.page(), QString("Pnl_Main"));
    QCOMPARE(test::storedProfile(f.d.sim).name, std::string("Geladen"));

    // A FIFO nobody writes: refused at once rather than read until the
    // read's quiet limit, the window frozen meanwhile.
    const std::string fifo = dir.file("pipe.rcc");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    chosen = QString::fromStdString(fifo);
    f.click("Bt_laden");
    QVERIFY(f.d.prompter.contains("\"" + fifo + "\" ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)"));
    QCOMPARE(f.page(), QString("Pnl_Main"));
    QCOMPARE(test::storedProfile(f.d.sim).name, std::string("Geladen"));
}

void RemoteWindowTest::aNameTheDeviceRefusesLoadsNothing() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    test::TempDir dir;
    const analysis::TProtocol nec = f.nec();
    // A file from elsewhere whose name holds byte 0x81, which Windows-1252
    // leaves unassigned and the device cannot store.
    std::string bytes = remote::profileFileBytes("Flur", nec, 33);
    bytes[remote::kProfileNameOffset + 2] = '\x81';
    std::ofstream(dir.file("fremd.rcc"), std::ios::binary) << bytes;
    f.window->setFileChooser([&](bool) { return QString::fromStdString(dir.file("fremd.rcc")); });
    f.window->show();
    const analysis::TProtocol before = f.state.CurrentProtocol;
    const QString shownName = f.text("Lb_Name");
    const auto stored = test::storedProfile(f.d.sim);
    QVERIFY(before.Coding != nec.Coding);

    f.d.prompter.script({util::Button::No});  // do not save the current profile first
    f.click("Bt_laden");
    QVERIFY(f.d.prompter.contains("nicht speichern"));
    QVERIFY(f.d.prompter.contains("Es wurde nichts in den Rivomatic USB geschrieben."));
    QCOMPARE(f.page(), QString("Pnl_Main"));
    QVERIFY(!f.window->saveRunning());
    // Memory, window and device still agree on the old profile.
    QVERIFY(f.state.CurrentProtocol == before);
    QVERIFY(f.window->profileUnsaved());
    QCOMPARE(f.window->findChild<QLineEdit*>("Ed_Name")->text(), QString());
    QCOMPARE(f.text("Lb_Name"), shownName);
    QCOMPARE(f.text("Lb_Protokoll"), QString("unbekannt"));
    QTest::qWait(2 * int(remote::SaveSequence::kStepInterval.count()));
    QCOMPARE(test::storedProfile(f.d.sim).eeprom, stored.eeprom);
}

// The save sequence reads name and protocol back at its end; the window
// shows that and does not ask the device a second time. (Before the file is
// applied the device's protocol is read twice, for what the file does not
// carry.)
void RemoteWindowTest::aSaveReadsTheProfileBackOnce() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    test::TempDir dir;
    f.showWithProfileFile(dir.file("p.rcc"), "Einmal");
    const int names = test::commandCount(f.d.sim, "FNR"), protocols = test::commandCount(f.d.sim, "FPR");
    QVERIFY(names >= 1 && protocols >= 1);
    f.d.prompter.script({util::Button::No});
    f.click("Bt_laden");
    QTRY_COMPARE_WITH_TIMEOUT(f.page(), QString("Pnl_Main"), 5000);
    QCOMPARE(f.text("Lb_Name"), QString("Einmal"));
    QCOMPARE(f.text("Lb_Protokoll"), QString("NEC"));
    QCOMPARE(test::commandCount(f.d.sim, "FNR"), names + 1);
    QCOMPARE(test::commandCount(f.d.sim, "FPR"), protocols + 3);
}

// The main window's "Fernbedienung" opens the same window each time: saved
// to a file stays saved, and the name typed and the RAW box stay as left.
void RemoteWindowTest::theWindowKeepsItsStateBetweenOpenings() {
    MainWithRemote m;
    // Plain references: lambdas below use them (clang cannot capture bindings).
    auto& sim = m.sim;
    auto& prompter = m.prompter;
    auto& launcher = m.launcher;
    auto& main = m.main;
    const std::string file = m.home.file("flur.rcc");
    launcher.setWindowMade([&](TF_Remote& w) { w.setFileChooser([&](bool) { return QString::fromStdString(file); }); });
    QVERIFY(m.start());
    const std::string profileName = test::storedProfile(sim).name;

    // First opening: save to a file, type a name, tick RAW, go back, close.
    test::onNextDialog<TF_Remote>([&](TF_Remote* w) {
        w->findChild<QPushButton*>("Bt_speichern")->click();
        w->findChild<QPushButton*>("Bt_erstellen")->click();  // saved: no question
        QTest::keyClicks(w->findChild<QLineEdit*>("Ed_Name"), "Neu");
        w->findChild<QPushButton*>("Bt_Weiter1")->click();
        w->findChild<QCheckBox*>("Chk_RAW_Mode")->setChecked(true);
        w->findChild<QPushButton*>("Bt_Zuruck2")->click();
        w->findChild<QPushButton*>("Bt_Cancel1")->click();
        w->close();
    });
    QTest::mouseClick(main.findChild<QPushButton*>("Bt_Remote"), Qt::LeftButton);
    QVERIFY(std::filesystem::exists(file));
    TF_Remote* first = launcher.window();
    QVERIFY(first && !first->profileUnsaved());

    // Second opening: the same window, still saved, name and box as left;
    // "Profil laden" needs no question about saving first.
    bool sameWindow = false, unsaved = true, rawChecked = false;
    QString name;
    test::onNextDialog<TF_Remote>([&](TF_Remote* w) {
        sameWindow = w == first;
        unsaved = w->profileUnsaved();
        rawChecked = w->findChild<QCheckBox*>("Chk_RAW_Mode")->isChecked();
        name = w->findChild<QLineEdit*>("Ed_Name")->text();
        prompter.clear();
        w->findChild<QPushButton*>("Bt_laden")->click();
        w->close();
    });
    QTest::mouseClick(main.findChild<QPushButton*>("Bt_Remote"), Qt::LeftButton);
    QVERIFY(sameWindow);
    QVERIFY(!unsaved);
    QVERIFY(rawChecked);
    QCOMPARE(name, QString("Neu"));
    QVERIFY(!prompter.contains(remote::kSaveBeforeLoadQuestion));
    QCOMPARE(test::storedProfile(sim).name, profileName);
}

void RemoteWindowTest::closingDuringTheSaveCompletesIt() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    test::TempDir dir;
    f.showWithProfileFile(dir.file("p.rcc"), "Ganz");
    f.d.prompter.script({util::Button::No});  // do not save the current profile first
    f.click("Bt_laden");
    QVERIFY(f.window->saveRunning());
    f.window->close();
    QVERIFY(!f.window->saveRunning());
    QCOMPARE(f.window->findChild<QLineEdit*>("Ed_Name")->text(), QString());
    const auto stored = test::storedProfile(f.d.sim);
    QCOMPARE(stored.name, std::string("Ganz"));
    QCOMPARE(int(stored.protocol.Coding), 2);
}

void RemoteWindowTest::repeatSettingsAreSentOnOk() {
    Fixture f;
    QVERIFY(f.d.ready());
    f.window->show();
    const int delayBefore = test::storedProfile(f.d.sim).protocol.RepeatDelay;
    QString shownDelay;
    bool refused = false;
    test::onNextDialog<ui::TF_RepeatSettings>([&](ui::TF_RepeatSettings* dialog) {
        auto* delay = dialog->findChild<QLineEdit*>("Ed_Delay");
        auto* interval = dialog->findChild<QLineEdit*>("Ed_Interval");
        shownDelay = delay->text();
        delay->setText("2501");
        dialog->findChild<QPushButton*>("Button1")->click();
        refused = dialog->isVisible() && delay->selectedText() == "2501";
        delay->setText("480");
        interval->setText("245");
        dialog->findChild<QPushButton*>("Button1")->click();
    });
    f.click("Bt_RepeatSettings");
    QVERIFY(refused);
    QVERIFY(f.d.prompter.contains("Geben Sie bei Wartezeit nur einen\nZahlenwert zwischen 0 und 2500 ein!"));
    QCOMPARE(shownDelay, QString::number(delayBefore * 10));
    QTRY_COMPARE(int(test::storedProfile(f.d.sim).protocol.RepeatInterval), 24);
    QCOMPARE(int(test::storedProfile(f.d.sim).protocol.RepeatDelay), 48);
    // Read back as stored: the refusal above is all that was said.
    QCOMPARE(f.d.prompter.texts().size(), std::size_t(1));
}

void RemoteWindowTest::giveUpOffersRawMode() {
    Fixture f;
    QVERIFY(f.d.ready() && f.definitionsLoaded);
    f.window->show();
    // Frames that never decode (four pulse and three space lengths): each is
    // a failure, and after the sixth detection gives up and asks.
    for (int i = 0; i < 30; ++i)
        QCOMPARE(f.d.sim.control("capture 10,12,30,20," + std::string(i % 2 ? "75" : "45") + ",28,60,35,10"),
                 std::string("ok"));
    f.toDetectionPage("Fremd");
    bool asked = false;
    test::clickInNextDialog<ui::TTF_ConfirmRawMode>("Button3", &asked);
    f.click("Bt_Start2");
    QTRY_VERIFY_WITH_TIMEOUT(asked, kPhaseTimeoutMs);
    // "Abbrechen": back to the main view, nothing stored.
    QTRY_COMPARE_WITH_TIMEOUT(f.page(), QString("Pnl_Main"), 5000);
    QVERIFY(!f.window->teachTimerActive());
    QCOMPARE(test::storedProfile(f.d.sim).name.find("Fremd"), std::string::npos);
}

void RemoteWindowTest::missingDefinitionsAreAskedFor() {
    test::ScriptedPrompter prompter;
    ui::TForm1 main(&prompter);
    ui::RemoteWindowLauncher launcher(main);
    launcher.setDefinitionsFinder([] { return std::optional<std::string>(); });
    int chooserCalls = 0;
    QString chosen;
    launcher.setDefinitionsChooser([&] {
        ++chooserCalls;
        return chosen;
    });
    // No: the window does not open.
    prompter.script({util::Button::No});
    QVERIFY(!launcher.readDefinitions());
    QCOMPARE(prompter.texts(), std::vector<std::string>{analysis::kDefinitionsMissingQuestion});
    QVERIFY(prompter.entries()[0].question);
    QCOMPARE(prompter.entries()[0].icon, util::Icon::Question);
    QCOMPARE(chooserCalls, 0);
    // Yes, and the dialog cancelled: still not.
    prompter.script({util::Button::Yes});
    QVERIFY(!launcher.readDefinitions());
    QCOMPARE(chooserCalls, 1);
    // Yes and a FIFO nobody writes: refused at once, not read.
    test::TempDir dir;
    const std::string fifo = dir.file("protocols.def");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    chosen = QString::fromStdString(fifo);
    prompter.script({util::Button::Yes});
    QVERIFY(!launcher.readDefinitions());
    QCOMPARE(chooserCalls, 2);
    QVERIFY(prompter.contains("\"" + fifo + "\" ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)"));
    // Yes and a file: read once, not asked again.
    auto file = app::findDataFile(analysis::kDefinitionsFileName, RIVO_SOURCE_DATA_DIR);
    QVERIFY(file);
    chosen = QString::fromStdString(*file);
    prompter.script({util::Button::Yes});
    QVERIFY(launcher.readDefinitions());
    prompter.clear();
    QVERIFY(launcher.readDefinitions());
    QVERIFY(prompter.entries().empty());
}

// An edited definitions file counts at the next opening, without a restart.
void RemoteWindowTest::definitionsAreReadAtEveryOpening() {
    test::TempDir dir;
    const std::string file = dir.file("protocols.def");
    auto writeDefinitions = [&](int count) {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < count; ++i)
            out << "[Protocol Begin]\nNummer=" << i << "\nName=P" << i << "\n[Protocol End]\n";
    };
    test::ScriptedPrompter prompter;
    ui::TForm1 main(&prompter);
    ui::RemoteWindowLauncher launcher(main);
    launcher.setDefinitionsFinder([&] { return std::optional<std::string>(file); });
    writeDefinitions(2);
    QVERIFY(launcher.readDefinitions());
    QCOMPARE(launcher.codings().size(), std::size_t(2));
    writeDefinitions(3);
    QVERIFY(launcher.readDefinitions());
    QCOMPARE(launcher.codings().size(), std::size_t(3));
    QCOMPARE(launcher.codings()[2].Protocolname, std::string("P2"));
    QVERIFY(prompter.entries().empty());
}

// Asked for a missing file, the open dialog starts in the program's folder
// with the file's usual name filled in.
void RemoteWindowTest::theDefinitionsDialogStartsBesideTheProgram() {
    test::ScriptedPrompter prompter;
    ui::TForm1 main(&prompter);
    ui::RemoteWindowLauncher launcher(main);
    launcher.setDefinitionsFinder([] { return std::optional<std::string>(); });
    // Elsewhere than the program's folder, so that a dialog opening in the
    // working folder is told apart.
    test::TempDir elsewhere;
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(elsewhere.path())));
    QString folder, name;
    test::onNextDialog<QFileDialog>([&](QFileDialog* dialog) {
        folder = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) name = edit->text();
        dialog->reject();
    });
    prompter.script({util::Button::Yes});
    const bool read = launcher.readDefinitions();
    QDir::setCurrent(workingFolder);
    QVERIFY(!read);
    QCOMPARE(folder, QDir(QString::fromStdString(app::executableFolder())).absolutePath());
    QCOMPARE(name, QString("protocols.def"));
}

void RemoteWindowTest::opensFromTheMainWindowWithStatusPollingPaused() {
    MainWithRemote m;
    auto& main = m.main;
    QVERIFY(m.start());
    QVERIFY(main.statusTimer()->isActive());
    bool opened = false, pollingWhileOpen = true;
    QString shownProtocol;
    test::onNextDialog<TF_Remote>([&](TF_Remote* w) {
        opened = true;
        pollingWhileOpen = main.statusTimer()->isActive();
        shownProtocol = w->findChild<QLabel*>("Lb_Protokoll")->text();
        w->findChild<QPushButton*>("Bt_Close")->click();
    });
    QTest::mouseClick(main.findChild<QPushButton*>("Bt_Remote"), Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(!pollingWhileOpen);
    QVERIFY(shownProtocol != QString(remote::kNotConfigured));
    QVERIFY(main.statusTimer()->isActive());
}

QTEST_MAIN(RemoteWindowTest)
#include "test_remotewindow.moc"
