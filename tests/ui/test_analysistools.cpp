// The problem-key dialog and the toggle-bit calculator offscreen: presses
// come from the stand-in's control socket, the profile is one the stand-in
// holds; with RIVO_SCREENSHOT_DIR set, each window is saved there as a PNG.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "ProblemKeyFixtures.h"
#include "RemoteUiSupport.h"
#include "ScriptedPrompter.h"
#include "SimDevice.h"
#include "lirc/LircFile.h"
#include "lirc/ui/TFLircdConf.h"
#include "lirc/ui/TF_EditLircKey.h"
#include "analysis/ui/TF_SignalView.h"
#include "lirc/ui/TF_ProblemKey.h"
#include "remote/ProfileStorage.h"
#include "remote/ui/TF_ToggleBitRechner.h"
#include "util/Text.h"
#include "util/ui/EventLoopWaiter.h"

using namespace rivo;
using rivo::test::onNextDialog;
using rivo::test::ScriptedPrompter;

namespace {

// Rejects the dialog when the scope ends if it is still visible. A failed QCOMPARE or QVERIFY
// returns early from the callback, and this still closes the modal dialog, so the call that opened
// it can return and the test can report the failure.
struct CloseAfter {
    QDialog* dialog;
    ~CloseAfter() {
        if (dialog->isVisible()) dialog->reject();
    }
};

// Writes a grab of the widget to <name>.png in RIVO_SCREENSHOT_DIR and creates the directory
// first. When the variable is unset or empty, nothing is saved; a PNG that cannot be written fails
// the test.
void save(QWidget* w, const QString& name) {
    QString dir = qEnvironmentVariable("RIVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + "/" + name + ".png"));
}

// Builds one capture command from tick lengths: {40, 200, 40} gives "capture 40,200,40". A comma
// goes only before the second and later values, and an empty vector gives "capture " with no
// values.
std::string captureLine(const std::vector<std::uint8_t>& ticks) {
    std::string line = "capture ";
    for (std::size_t i = 0; i < ticks.size(); ++i) line += (i ? "," : "") + std::to_string(ticks[i]);
    return line;
}

// A stand-in holding a learned NEC profile, with the LIRC context over it.
struct Bench {
    // Members initialise in declaration order, and ctx is built from d.device, prompter and
    // waiter, so those three must stay declared above it.
    test::SimDevice d;
    ScriptedPrompter prompter;
    ui::EventLoopWaiter waiter;
    ui::LircUiContext ctx{d.device, prompter, waiter};
    analysis::TProtocol profile = test::learnedProfile("NEC", 0x40);
    // Points the context at the key-name and protocol-definition files in the source data
    // directory, and stores the learned profile on the device before any test opens a dialog.
    Bench() {
        ctx.keyNamesFile = std::string(RIVO_SOURCE_DATA_DIR) + "/lirc_keynames.txt";
        ctx.definitionsFile = std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def";
        remote::StoreProtocolToDevice(remote::deviceAccess(d.device), profile);
    }
    // Queues the same tick sequence `times` times through the control channel. Each command must
    // be answered with "ok"; on the first other answer the comparison fails and the remaining
    // presses are not queued.
    void press(const std::vector<std::uint8_t>& ticks, int times) {
        for (int i = 0; i < times; ++i) QCOMPARE(d.sim.control(captureLine(ticks)), std::string("ok"));
    }
};

// Reads a named child as a QLabel if one exists, and otherwise as a QPlainTextEdit of that name.
QString text(QWidget* dlg, const char* name) {
    if (auto* l = dlg->findChild<QLabel*>(name)) return l->text();
    return dlg->findChild<QPlainTextEdit*>(name)->toPlainText();
}

}  // namespace

class AnalysisToolsTest : public QObject {
    Q_OBJECT
private slots:
    // Reuses one dialog object for two runs: three captures of a decodable press, then two
    // captures of lengths no protocol matches. The second run must start with an empty result.
    void problemKeyDecodedAndFailed() {
        Bench b;
        QVERIFY(b.d.ready());
        ui::TF_ProblemKey dialog(b.ctx);
        const auto key = test::keyPress("NEC", 0x40, 7);

        // A decoded key: three presses, one code, the advice that all is well.
        b.press(key, 3);
        // The flag is set only as the callback's last step, so a check that fails and returns
        // early still makes QVERIFY(checked) fail once analyseKey returns.
        bool checked = false;
        onNextDialog<ui::TF_ProblemKey>([&](ui::TF_ProblemKey* dlg) {
            CloseAfter closer{dlg};
            QCOMPARE(text(dlg, "Lb_Taste"), QString("Taste: KEY_OK"));
            // The count matches the three queued captures, so the run finishes instead of waiting
            // for presses that never come.
            dlg->findChild<QSpinBox*>("UpDown_Anzahl")->setValue(3);
            dlg->findChild<QPushButton*>("Bt_Start")->click();
            // While a run is going, the start button serves as the cancel button; once the report
            // exists it shows "Analyse starten" again.
            QCOMPARE(dlg->findChild<QPushButton*>("Bt_Start")->text(), QString("Abbrechen"));
            QTRY_VERIFY_WITH_TIMEOUT(dlg->report().has_value(), 20000);
            QCOMPARE(dlg->findChild<QProgressBar*>("ProgressBar1")->value(), 3);
            QCOMPARE(dlg->findChild<QPushButton*>("Bt_Start")->text(), QString("Analyse starten"));
            const auto& r = *dlg->report();
            QVERIFY(r.stable);
            QCOMPARE(r.presses.size(), std::size_t(3));
            // The expected code text comes from util::codeText of the reported code, so the test
            // does not fix the hex digits itself.
            QVERIFY(text(dlg, "Memo_Ergebnis").contains(QString::fromStdString("Code: " + util::codeText(*r.code) + " (stabil)")));
            QCOMPARE(text(dlg, "Lb_Hinweis"), QString("Die Taste wird zuverlässig mit immer demselben Code erkannt."));
            save(dlg, "problemkey_decoded");
            checked = true;
        });
        dialog.analyseKey("KEY_OK");
        QVERIFY(checked);

        // A failed capture: lengths no protocol explains.
        b.press({40, 200, 40, 90, 40}, 2);
        checked = false;
        onNextDialog<ui::TF_ProblemKey>([&](ui::TF_ProblemKey* dlg) {
            CloseAfter closer{dlg};
            // The dialog object from the first run is shown again, so this checks that the earlier
            // result memo was cleared.
            QCOMPARE(text(dlg, "Memo_Ergebnis"), QString());  // nothing left of the last run
            dlg->findChild<QSpinBox*>("UpDown_Anzahl")->setValue(2);
            dlg->findChild<QPushButton*>("Bt_Start")->click();
            QTRY_VERIFY_WITH_TIMEOUT(dlg->report().has_value(), 20000);
            QCOMPARE(dlg->report()->decodedCount, 0);
            QVERIFY(text(dlg, "Memo_Ergebnis").contains("Code: nicht dekodierbar"));
            QVERIFY(text(dlg, "Lb_Hinweis").startsWith("Das Signal der Taste lässt sich keinem Protokoll zuordnen"));
            // Each undecoded press says where the analysis gave up.
            const auto& failure = dlg->report()->presses[0].annotation.failure;
            QVERIFY(failure.has_value());
            QVERIFY(text(dlg, "Memo_Ergebnis")
                        .contains(QString::fromStdString("Druck 1: 5 Längen, nicht dekodierbar: " +
                                                         analysis::failureText(*failure))));
            save(dlg, "problemkey_failed");
            // "Signal anzeigen" opens the presses in the signal view, the failure shown.
            bool viewed = false;
            // The hook receives the opened signal view and checks that both presses are loaded
            // with the first one selected. It queues the reject on a zero-delay timer, so the
            // view's own event loop handles the close.
            dlg->onSignalView = [&](ui::TF_SignalView& view) {
                QCOMPARE(view.captureCount(), 2);
                QCOMPARE(view.currentCapture(), 0);
                QVERIFY(!view.failureLabel()->text().isEmpty());
                save(&view, "problemkey_signal");
                viewed = true;
                QTimer::singleShot(0, &view, &QDialog::reject);
            };
            QVERIFY(dlg->findChild<QPushButton*>("Bt_SignalAnzeigen")->isEnabled());
            dlg->findChild<QPushButton*>("Bt_SignalAnzeigen")->click();
            QVERIFY(viewed);
            checked = true;
        });
        dialog.analyseKey("");
        QVERIFY(checked);
        // Five captures were queued and five were requested over the two runs, so the device state
        // must report none left over.
        QVERIFY(b.d.sim.control("state").find("\"queued_captures\":0") != std::string::npos);
    }

    // Queues one press while the dialog keeps its default count. The second click on the start
    // button stops the run, and the report then covers only what arrived.
    void stoppingEarlyAnalysesWhatCameIn() {
        Bench b;
        QVERIFY(b.d.ready());
        ui::TF_ProblemKey dialog(b.ctx);
        b.press(test::keyPress("NEC", 0x40, 7), 1);
        bool checked = false;
        onNextDialog<ui::TF_ProblemKey>([&](ui::TF_ProblemKey* dlg) {
            CloseAfter closer{dlg};
            dlg->findChild<QPushButton*>("Bt_Start")->click();  // 10 wanted, 1 comes
            QTRY_COMPARE_WITH_TIMEOUT(dlg->findChild<QProgressBar*>("ProgressBar1")->value(), 1, 20000);
            dlg->findChild<QPushButton*>("Bt_Start")->click();  // "Abbrechen"
            // The stop takes effect within the click: right afterwards the dialog is no longer
            // running and already has a report with one press.
            QVERIFY(!dlg->running());
            QVERIFY(dlg->report().has_value());
            QCOMPARE(dlg->report()->presses.size(), std::size_t(1));
            checked = true;
        });
        dialog.analyseKey("KEY_OK");
        QVERIFY(checked);
    }

    // Writes a two-key config and opens it in the editor. The problem-key dialog is then reached
    // from the menu action and from the key dialog's analyse button, and the key label is recorded
    // each time.
    void openedFromTheEditorMenuAndTheKeyDialog() {
        Bench b;
        QVERIFY(b.d.ready());
        test::TempDir dir;
        lirc::LircDocument doc;
        doc.LircEntries = {{"KEY_POWER", "", {}, {}}, {"KEY_OK", "", {}, {}}};
        const std::string path = dir.file("a.conf");
        // A false result from saveFileTo counts as a successful write here.
        QVERIFY(!lirc::saveFileTo(doc, path, {}));
        // Returning the fixed path lets openConfig load the file without a file dialog.
        b.ctx.chooseOpenFile = [&](QWidget*) { return QString::fromStdString(path); };
        ui::TFLircdConf w(b.ctx);
        w.show();
        w.openConfig();
        // Index 1 is the second entry, KEY_OK, which is why the first recorded label is "Taste:
        // KEY_OK".
        w.selectKey(1);
        QStringList opened;
        // Each onNextDialog registration is armed again before each opening, because it serves
        // only the next dialog of that type.
        auto expectDialog = [&] {
            onNextDialog<ui::TF_ProblemKey>([&](ui::TF_ProblemKey* dlg) {
                opened << text(dlg, "Lb_Taste");
                dlg->reject();
            });
        };
        expectDialog();
        w.findChild<QAction*>("Problemtasteanalysieren1")->trigger();
        w.keyDialog().Taste = "KEY_POWER";
        onNextDialog<ui::TF_EditLircKey>([&](ui::TF_EditLircKey* k) {
            CloseAfter closer{k};
            expectDialog();
            // The callback is armed inside the key dialog, so it catches the problem-key dialog
            // opened by this click; that dialog analyses the Taste set above.
            k->findChild<QPushButton*>("Bt_analyzeCode")->click();
            k->reject();
        });
        w.keyDialog().exec();
        QCOMPARE(opened, QStringList({"Taste: KEY_OK", "Taste: KEY_POWER"}));
        // The prompter must never have shown the "Coming soon ..." text, so both paths opened the
        // real dialog.
        QVERIFY(!b.prompter.contains("Coming soon ..."));
        w.close();
    }

    void toggleCalculator() {
        ScriptedPrompter prompter;
        analysis::TProtocol stored;
        // Only the first byte of the mask is set, which appears as FF0000000000 in the label (six
        // bytes, twelve hex digits).
        stored.Mask = {0xFF, 0, 0, 0, 0, 0};
        bool connected = true;
        ui::TF_ToggleBitRechner w(prompter, [&]() -> std::optional<analysis::TProtocol> {
            if (!connected) return std::nullopt;
            return stored;
        });
        bool checked = false;
        onNextDialog<ui::TF_ToggleBitRechner>([&](ui::TF_ToggleBitRechner* dlg) {
            CloseAfter closer{dlg};
            QCOMPARE(text(dlg, "Lb_Profil"), QString("Gespeichertes Profil: ToggleBit keines, System-Maske FF0000000000"));
            // A code that is too short is refused with a message.
            dlg->findChild<QPlainTextEdit*>("Memo_Codes")->setPlainText("123456789ABC\n12345");
            dlg->findChild<QPushButton*>("Bt_Berechnen")->click();
            QVERIFY(prompter.contains("\"12345\" ist kein gültiger Code: ein Code besteht aus 12 Hex-Zeichen (0-9, A-F)."));
            QCOMPARE(text(dlg, "Memo_Ergebnis"), QString());
            // 123456789ABC and 122456789ABC differ only in the low bit of the third hex digit (3
            // against 2), which the calculator reports as bit 12.
            dlg->findChild<QPlainTextEdit*>("Memo_Codes")->setPlainText("123456789ABC\n122456789ABC\n123456789ABC");
            dlg->findChild<QPushButton*>("Bt_Berechnen")->click();
            // The codes show bit 12, the stored profile has no toggle bit:
            // the receiver reports the codes as they are.
            const QString result = text(dlg, "Memo_Ergebnis");
            QVERIFY(result.contains("ToggleBit aus den Codes: Bit 12"));
            QVERIFY(result.contains("Gespeichertes Profil: ToggleBit keines, System-Maske FF0000000000"));
            QVERIFY(result.contains("Das Gerät verwendet das gespeicherte ToggleBit (keines), nicht das aus den Codes (Bit 12)."));
            // Clearing the masked first byte 12 of 123456789ABC gives 003456789ABC.
            QVERIFY(result.contains("System-Code: 003456789ABC"));
            // With no stored toggle bit, the code maps to itself unchanged.
            QVERIFY(result.contains("  122456789ABC -> 122456789ABC"));
            QVERIFY(result.contains("Das Gerät meldet für diese Taste verschiedene Codes."));
            save(dlg, "togglecalc");
            checked = true;
        });
        w.run();
        QVERIFY(checked);

        // With the provider returning nullopt, the dialog reports no device. It still lists the
        // differing bit, says it cannot tell which bit the device uses, and leaves out the line
        // about what the device reports.
        connected = false;
        onNextDialog<ui::TF_ToggleBitRechner>([&](ui::TF_ToggleBitRechner* dlg) {
            CloseAfter closer{dlg};
            QVERIFY(text(dlg, "Lb_Profil").startsWith("Kein Gerät verbunden"));
            QCOMPARE(text(dlg, "Memo_Ergebnis"), QString());
            dlg->findChild<QPlainTextEdit*>("Memo_Codes")->setPlainText("123456789ABC\n122456789ABC");
            dlg->findChild<QPushButton*>("Bt_Berechnen")->click();
            const QString result = text(dlg, "Memo_Ergebnis");
            QVERIFY(result.contains("Unterschiedliche Bits: Bit 12"));
            QVERIFY(result.contains("lässt sich nicht sagen"));
            QVERIFY(!result.contains("meldet für diese Taste"));
        });
        w.run();
    }
};

// QTEST_MAIN supplies the application and runs every private slot. The moc include is needed
// because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(AnalysisToolsTest)
#include "test_analysistools.moc"
