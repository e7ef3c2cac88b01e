// The LIRC windows offscreen: the editor's menus and grid commands, the key
// dialog's checks, the key-set dialog's moves and templates, the save
// dialog, learning through the stand-in; with RIVO_SCREENSHOT_DIR set, every
// window is saved there as a PNG.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "RemoteUiSupport.h"
#include "ScriptedPrompter.h"
#include "SimDevice.h"
#include "app/ui/TForm1.h"
#include "device/WriteCheck.h"
#include "lirc/LircDeviceData.h"
#include "lirc/LircFile.h"
#include "lirc/ui/TFLircdConf.h"
#include "lirc/ui/TF_EditKeySet.h"
#include "lirc/ui/TF_EditLircKey.h"
#include "lirc/ui/TF_LernLircCode.h"
#include "lirc/ui/TF_SaveLircConfig.h"
#include "util/AtomicFile.h"
#include "util/ui/EventLoopWaiter.h"

using namespace rivo;
using namespace rivo::lirc;
using rivo::test::onNextDialog;
using rivo::test::ScriptedPrompter;
using rivo::test::TempDir;
using rivo::ui::LircUiContext;
using rivo::ui::TFLircdConf;

namespace {

// A failed check inside a dialog's script must not leave the dialog open.
struct CloseAfter {
    // On failure, QVERIFY and QCOMPARE return early from the dialog script. This guard's
    // destructor then rejects the still-visible dialog, so the exec() the test is blocked in
    // returns and the run does not hang.
    QDialog* dialog;
    ~CloseAfter() {
        if (dialog->isVisible()) dialog->reject();
    }
};

// Builds a code from the same twelve hex digits the grid shows.
T6ByteArray code(const std::string& t) { return StringToT6ByteArray(t); }

// Writes nothing unless RIVO_SCREENSHOT_DIR is set. mkpath creates the folder, nested levels
// included, on first use.
void save(QWidget* w, const QString& name) {
    QString dir = qEnvironmentVariable("RIVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + "/" + name + ".png"));
}

// A missing cell reads as an empty string, so the extra-code rows of a key show "" in the name
// column.
QStringList column(QTableWidget* g, int col) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, col) ? g->item(r, col)->text() : QString());
    return out;
}

QStringList items(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// A device that was never connected; enough for everything but learning.
struct Offline {
    // A Device that was never opened, with a scripted prompter and an event-loop waiter for the
    // context. chooseOpenFile hands back chosenFile, so openConfig reads whatever path a test has
    // put there.
    util::SleepWaiter sleeper;
    device::Device device;
    ScriptedPrompter prompter;
    ui::EventLoopWaiter waiter;
    LircUiContext ctx{device, prompter, waiter};
    TempDir dir;
    QString chosenFile;
    Offline() {
        ctx.keyNamesFile = std::string(RIVO_SOURCE_DATA_DIR) + "/lirc_keynames.txt";
        ctx.chooseOpenFile = [this](QWidget*) { return chosenFile; };
    }
    // Saves a copy, so the caller's document keeps its state. A truthy result from saveFileTo
    // counts as failure and aborts the run. The profile name "Test" becomes the remote's name,
    // which later checks read back.
    std::string writeConf(const std::string& name, const LircDocument& doc) {
        std::string path = dir.file(name);
        WriterDeviceData d;
        d.profileName = "Test";
        LircDocument copy = doc;
        if (saveFileTo(copy, path, d)) qFatal("cannot write %s", path.c_str());
        return path;
    }
};

// Three keys chosen for their layout: one code, three codes, and none. In the grid this gives five
// rows: one per code, plus one row for the key without codes.
LircDocument threeKeys() {
    LircDocument d;
    d.LircEntries = {{"KEY_POWER", "Ein/Aus", {code("000000000001")}, {}},
                     {"KEY_OK", "", {code("000000000002"), code("000000000003"), code("000000000004")}, {}},
                     {"KEY_MUTE", "stumm", {}, {}}};
    d.Remarks = {"Bemerkung"};
    return d;
}

// The stand-in connected, and the three keys open as "x.conf".
struct Online {
    // The SimDevice's Device backs the context. The document is preset with the three keys so
    // learning can start without opening a file.
    test::SimDevice d;
    ScriptedPrompter prompter;
    ui::EventLoopWaiter waiter;
    LircUiContext ctx{d.device, prompter, waiter};
    Online() {
        ctx.keyNamesFile = std::string(RIVO_SOURCE_DATA_DIR) + "/lirc_keynames.txt";
        ctx.doc = threeKeys();
        ctx.doc.LircFileName = "x.conf";
    }
};

}  // namespace

class LircWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void noConfigurationDisablesMenusAndPopup() {
        Offline o;
        TFLircdConf w(o.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.findChild<QAction*>("Speichern1")->isEnabled());
        QVERIFY(!w.findChild<QAction*>("Speichernunter1")->isEnabled());
        QVERIFY(!w.findChild<QMenu*>("Taste1")->isEnabled());
        QVERIFY(!w.findChild<QMenu*>("IRCode1")->isEnabled());
        QVERIFY(w.findChild<QAction*>("Neuerstellen1")->isEnabled());
        // With no configuration, the grid has no popup for any row.
        QVERIFY(w.popupFor(0) == nullptr);
        QVERIFY(w.findChild<QWidget*>("Pnl_NoConfig")->isVisible());
        save(&w, "lirc_editor_empty");
        // An endless device or a FIFO nobody writes, picked by mistake, is
        // refused at once with a message instead of freezing the window
        // while it is read (the FIFO for the read's quiet limit).
        const std::string fifo = o.dir.file("pipe.conf");
        // mkfifo returns 0 on success. The pipe is never written to, so reading it would block.
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        // For each non-regular pick, the message must name the path and its kind, and the document
        // must stay empty.
        for (const auto& [picked, kind] : {std::pair<std::string, std::string>{"/dev/zero", "ein Gerät"},
                                           {fifo, "eine Pipe (FIFO)"}}) {
            o.prompter.clear();
            o.chosenFile = QString::fromStdString(picked);
            w.openConfig();
            QVERIFY2(o.prompter.contains("Die Datei \"" + picked + "\" ist keine gewöhnliche Datei, sondern " + kind),
                     picked.c_str());
            QVERIFY(!o.ctx.doc.hasConfiguration());
            QVERIFY(w.findChild<QWidget*>("Pnl_NoConfig")->isVisible());
        }
        // No device: learning refuses with the connection message.
        o.chosenFile = QString::fromStdString(o.writeConf("a.conf", threeKeys()));
        w.openConfig();
        // Here a configuration is loaded but the Device is unconnected, so learning must stop at
        // the connection message.
        w.learnAllKeys();
        QVERIFY(o.prompter.contains(texts::kNoDevice));
    }

    void gridRowsCommandsAndMoves() {
        Offline o;
        TFLircdConf w(o.ctx);
        w.show();
        o.chosenFile = QString::fromStdString(o.writeConf("a.conf", threeKeys()));
        w.openConfig();
        QVERIFY(o.prompter.entries().empty());
        auto* g = w.findChild<QTableWidget*>("StringGrid1");
        // KEY_OK's second and third codes sit in rows with an empty name cell, which is why a row
        // number and a key index differ.
        QCOMPARE(column(g, 0), (QStringList{"KEY_POWER", "KEY_OK", "", "", "KEY_MUTE"}));
        QCOMPARE(column(g, 1), (QStringList{"000000000001", "000000000002", "000000000003", "000000000004", ""}));
        QCOMPARE(w.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), QString("Bemerkung"));
        QVERIFY(w.findChild<QMenu*>("IRCode1")->isEnabled());
        QVERIFY(!o.ctx.doc.LircModified);
        save(&w, "lirc_editor_keys");

        // A further code's row marks its key.
        g->selectRow(3);
        // Row 3 holds KEY_OK's third code, so the marked key is index 1.
        QCOMPARE(w.markedKey(), 1);
        // The popup below the last row offers no key commands.
        QMenu* popup = w.popupFor(-1);
        QVERIFY(popup);
        QVERIFY(!w.findChild<QAction*>("Tasteentfernen2")->isEnabled());
        QVERIFY(w.findChild<QAction*>("alleTastenanlernen2")->isEnabled());
        w.popupFor(2);
        QCOMPARE(w.markedKey(), 1);
        QVERIFY(w.findChild<QAction*>("Tasteentfernen2")->isEnabled());

        // Up on the first key changes nothing; down moves it past a key of three codes.
        g->selectRow(0);
        QVERIFY(!w.findChild<QPushButton*>("Bt_Up")->isEnabled());
        // The slot is called directly even though its button is disabled, which shows the slot
        // itself refuses to move the first key.
        w.Bt_UpClick();
        QCOMPARE(o.ctx.doc.LircEntries[0].KeyName, std::string("KEY_POWER"));
        // Moving down steps over all three rows of KEY_OK. The marked key follows KEY_POWER to
        // index 1.
        w.Bt_DownClick();
        QCOMPARE(column(g, 0), (QStringList{"KEY_OK", "", "", "KEY_POWER", "KEY_MUTE"}));
        QCOMPARE(w.markedKey(), 1);
        QVERIFY(o.ctx.doc.LircModified);
        g->selectRow(4);
        QVERIFY(!w.findChild<QPushButton*>("Bt_Down")->isEnabled());

        // Delete asks nothing and selects the key that followed.
        g->selectRow(3);
        o.prompter.clear();
        // Delete removes KEY_POWER, marked by row 3, without asking. KEY_MUTE moves up to index 1
        // and becomes the marked key.
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(column(g, 0), (QStringList{"KEY_OK", "", "", "KEY_MUTE"}));
        QCOMPARE(w.markedKey(), 1);
        QVERIFY(o.prompter.entries().empty());

        // Closing with changes asks; Abbrechen keeps the window open.
        o.prompter.script({util::Button::Cancel});
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        o.prompter.script({util::Button::No});
        QVERIFY(w.close());
    }

    void keyDialogChecksAndInsertsBeforeTheMarkedKey() {
        Offline o;
        TFLircdConf w(o.ctx);
        w.show();
        o.chosenFile = QString::fromStdString(o.writeConf("a.conf", threeKeys()));
        w.openConfig();
        auto* g = w.findChild<QTableWidget*>("StringGrid1");
        // Insert puts the new key before the marked one. KEY_MUTE is index 2, so the new key lands
        // at index 2.
        g->selectRow(4);  // KEY_MUTE
        struct Try {
            QString name, codes;
            std::string message;
        };
        // Each attempt must produce its own message and leave the dialog open: a space and a
        // hyphen in the name, a code with a leading blank, a name already in use, and no name at
        // all.
        std::vector<Try> tries{{"KEY 1", "", texts::kInvalidKeyName},
                               {"KEY-1", "", texts::kInvalidKeyName},
                               {"KEY_1", " 00001F4500CF", texts::kInvalidCode},
                               {"KEY_OK", "", texts::keyExists("KEY_OK")},
                               {"", "", texts::kNoKeyName}};
        bool done = false;
        onNextDialog<ui::TF_EditLircKey>([&](ui::TF_EditLircKey* d) {
            CloseAfter closer{d};
            save(d, "lirc_key_dialog");
            auto* name = d->findChild<QComboBox*>("cmb_Taste");
            auto* memo = d->findChild<QPlainTextEdit*>("memo_Codes");
            QVERIFY(name->isVisible());
            QVERIFY(name->findText("KEY_POWER") < 0);  // already in the configuration
            QVERIFY(name->findText("KEY_VOLUMEUP") >= 0);
            for (const auto& t : tries) {
                o.prompter.clear();
                name->setCurrentText(t.name);
                memo->setPlainText(t.codes);
                d->findChild<QPushButton*>("Bt_OK")->click();
                QVERIFY2(o.prompter.contains(t.message), qPrintable(t.name));
                QVERIFY(d->isVisible());
            }
            name->setCurrentText("KEY_VOLUMEUP");
            QCOMPARE(d->findChild<QLineEdit*>("Ed_Hinweis")->text(), QString("Lautstärke lauter"));
            // The blank line is dropped and lowercase digits are stored as uppercase, which leaves
            // exactly two codes.
            memo->setPlainText("00001F4500CF\n\n0a0b0c0d0e0f");
            d->findChild<QPushButton*>("Bt_OK")->click();
            done = true;
        });
        QTest::keyClick(g, Qt::Key_Insert);
        QVERIFY(done);
        QCOMPARE(o.ctx.doc.LircEntries[2],
                 (T_LircEntry{"KEY_VOLUMEUP", "Lautstärke lauter", {code("00001F4500CF"), code("0A0B0C0D0E0F")}, {}}));
        QCOMPARE(w.markedKey(), 2);  // the new key
        QVERIFY(o.ctx.doc.LircModified);

        // Editing an existing key: its codes in the box; a rename to a taken name is refused.
        g->selectRow(0);
        onNextDialog<ui::TF_EditLircKey>([&](ui::TF_EditLircKey* d) {
            CloseAfter closer{d};
            // When an existing key is edited, its name is in a line edit instead of the combo box
            // shown for a new key.
            auto* name = d->findChild<QLineEdit*>("Ed_Taste");
            QVERIFY(name->isVisible());
            QCOMPARE(d->findChild<QPlainTextEdit*>("memo_Codes")->toPlainText(), QString("000000000001"));
            name->setText("KEY_MUTE");
            o.prompter.clear();
            d->findChild<QPushButton*>("Bt_OK")->click();
            QVERIFY(o.prompter.contains(texts::keyExists("KEY_MUTE")));
            name->setText("KEY_POWER2");
            d->findChild<QPushButton*>("Bt_OK")->click();
        });
        w.editKey();
        QCOMPARE(o.ctx.doc.LircEntries[0].KeyName, std::string("KEY_POWER2"));
        o.ctx.doc.LircModified = false;
    }

    // Escape on the template question keeps the keys the template lacks,
    // as "Behalten" does; without an escape button it would do nothing.
    void templateQuestionEscapeKeepsTheKeys() {
        Offline o;
        // Loading the key names returns a falsy value on success. It fills KeyTemplates, which the
        // "Fernseher" entry below depends on.
        QVERIFY(!lirc::LoadKeyNamesFromFile(o.ctx.keyNamesFile, o.ctx.KeyTemplates));
        o.ctx.doc.LircEntries = {{"KEY_POWER", "", {}, {}}, {"MEINE_TASTE", "", {}, {}}};
        ui::TF_EditKeySet d(o.ctx);
        d.show();
        bool closedByEscape = false;
        // Escape must close the box by itself. If it does not, the first button is clicked so the
        // test fails instead of hanging.
        onNextDialog<QMessageBox>([&](QMessageBox* box) {
            QCOMPARE(box->text(), QString::fromUtf8(texts::kTemplateQuestion));
            QTest::keyClick(box, Qt::Key_Escape);
            closedByEscape = !box->isVisible();
            if (!closedByEscape) box->buttons().front()->click();
        });
        auto* combo = d.findChild<QComboBox*>("cmbVorlagen");
        combo->setCurrentIndex(combo->findText("Fernseher"));
        d.findChild<QPushButton*>("Bt_VorlageLaden")->click();
        QVERIFY(closedByEscape);
        auto* right = d.findChild<QListWidget*>("ListBox2");
        QCOMPARE(right->item(0)->text(), QString("KEY_POWER"));
        QCOMPARE(right->item(right->count() - 1)->text(), QString("MEINE_TASTE"));
    }

    void keySetDialogMovesTemplatesAndNewConfiguration() {
        Offline o;
        TFLircdConf w(o.ctx);
        w.show();
        int asked = 0;
        std::string askedText;
        std::vector<std::string> askedCaptions;
        // The three-way question is replaced by a function that records its text and captions and
        // returns index 0, the first caption.
        o.ctx.ExtMessageDialog = [&](QWidget*, const std::string& text, const std::vector<std::string>& captions) {
            ++asked;
            askedText = text;
            askedCaptions = captions;
            return 0;  // Behalten
        };
        bool done = false;
        onNextDialog<ui::TF_EditKeySet>([&](ui::TF_EditKeySet* d) {
            CloseAfter closer{d};
            auto* left = d->findChild<QListWidget*>("ListBox1");
            auto* right = d->findChild<QListWidget*>("ListBox2");
            QCOMPARE(right->count(), 0);
            // With an empty right list and nothing selected, every move button and the template
            // button start disabled.
            for (const char* b : {"Bt_Right", "Bt_Left", "Bt_Up", "Bt_Down", "Bt_VorlageLaden"})
                QVERIFY2(!d->findChild<QPushButton*>(b)->isEnabled(), b);
            // Three standard keys over ">".
            for (const char* k : {"KEY_1", "KEY_2", "KEY_3"}) left->findItems(k, Qt::MatchExactly).front()->setSelected(true);
            QVERIFY(d->findChild<QPushButton*>("Bt_Right")->isEnabled());
            d->findChild<QPushButton*>("Bt_Right")->click();
            QCOMPARE(items(right), (QStringList{"KEY_1", "KEY_2", "KEY_3"}));
            QVERIFY(left->findItems("KEY_2", Qt::MatchExactly).isEmpty());
            // A key of one's own goes before the focused item.
            right->clearSelection();
            // The surrounding blanks are trimmed. With nothing selected on the right, the new key
            // goes to the end.
            d->findChild<QLineEdit*>("Ed_newKey")->setText("  MEINE_TASTE ");
            d->findChild<QPushButton*>("Kt_addNewKey")->click();
            QCOMPARE(items(right), (QStringList{"KEY_1", "KEY_2", "KEY_3", "MEINE_TASTE"}));
            d->findChild<QLineEdit*>("Ed_newKey")->setText("MEINE TASTE");
            d->findChild<QPushButton*>("Kt_addNewKey")->click();
            QVERIFY(o.prompter.contains(texts::kKeyNameInvalidSet));
            // The first item selected: up disabled; the last: down disabled.
            right->clearSelection();
            right->item(0)->setSelected(true);
            QVERIFY(!d->findChild<QPushButton*>("Bt_Up")->isEnabled());
            QVERIFY(d->findChild<QPushButton*>("Bt_Down")->isEnabled());
            // Items 0 and 1 are moved down together, so KEY_3 passes both and becomes first.
            right->item(1)->setSelected(true);
            d->findChild<QPushButton*>("Bt_Down")->click();
            QCOMPARE(items(right), (QStringList{"KEY_3", "KEY_1", "KEY_2", "MEINE_TASTE"}));
            right->clearSelection();
            right->item(3)->setSelected(true);
            QVERIFY(!d->findChild<QPushButton*>("Bt_Down")->isEnabled());
            // The last item is selected, so Down is disabled. Up swaps it with item 2.
            d->findChild<QPushButton*>("Bt_Up")->click();
            QCOMPARE(items(right), (QStringList{"KEY_3", "KEY_1", "MEINE_TASTE", "KEY_2"}));
            // "<" returns a standard key to the left list.
            right->clearSelection();
            right->item(3)->setSelected(true);
            d->findChild<QPushButton*>("Bt_Left")->click();
            QCOMPARE(items(right), (QStringList{"KEY_3", "KEY_1", "MEINE_TASTE"}));
            // KEY_2 returns to the left list exactly once.
            QCOMPARE(left->findItems("KEY_2", Qt::MatchExactly).size(), 1);
            // A template: the keys it lacks are kept after its own.
            auto* combo = d->findChild<QComboBox*>("cmbVorlagen");
            combo->setCurrentIndex(combo->findText("Fernseher"));
            // Loading a template asks once. The template's keys come first, and keys it lacks,
            // such as MEINE_TASTE, remain after them.
            d->findChild<QPushButton*>("Bt_VorlageLaden")->click();
            QCOMPARE(asked, 1);
            QCOMPARE(right->item(0)->text(), QString("KEY_POWER"));
            QCOMPARE(right->item(right->count() - 1)->text(), QString("MEINE_TASTE"));
            QVERIFY(items(right).contains("KEY_3"));
            save(d, "lirc_keyset_dialog");
            d->findChild<QPushButton*>("Bt_OK")->click();
            done = true;
        });
        // After the key-set dialog, newConfig asks whether to learn now; this answers "No".
        o.prompter.script({util::Button::No});  // not learning now
        w.newConfig();
        QVERIFY(done);
        QCOMPARE(askedText, std::string(texts::kTemplateQuestion));
        QCOMPARE(askedCaptions, (std::vector<std::string>{"Behalten", "Entfernen"}));
        QVERIFY(o.prompter.contains("Wollen sie jetzt direkt die ausgewählten Tasten alle anlernen?"));
        QCOMPARE(o.ctx.doc.LircFileName, std::string(kUnnamed));
        QVERIFY(o.ctx.doc.LircModified);
        QCOMPARE(o.ctx.doc.LircEntries.front().KeyName, std::string("KEY_POWER"));
        QCOMPARE(o.ctx.doc.LircEntries.back().KeyName, std::string("MEINE_TASTE"));

        // "Speichern" of a new configuration opens the save dialog.
        std::string target = o.dir.file("neu.conf");
        bool saved = false;
        QString proposedFolder, proposedName;
        // Records the folder and name the save dialog proposes and returns the target path. "..."
        // then puts this path into the filename box.
        o.ctx.chooseSaveFile = [&](QWidget*, const QString& folder, const QString& name) {
            proposedFolder = folder;
            proposedName = name;
            return QString::fromStdString(target);
        };
        onNextDialog<ui::TF_SaveLircConfig>([&](ui::TF_SaveLircConfig* d) {
            CloseAfter closer{d};
            auto* edit = d->findChild<QLineEdit*>("Ed_Filename");
            QCOMPARE(edit->text(), QString());
            // Two separate radio groups, one for line endings and one for the driver, so both
            // defaults are checked at the same time.
            QVERIFY(d->findChild<QRadioButton*>("rd_Windows")->isChecked());
            QVERIFY(d->findChild<QRadioButton*>("rd_IRMan")->isChecked());
            // A new configuration takes the device's profile name ("unknown" without a device).
            QCOMPARE(d->findChild<QLineEdit*>("Ed_RemoteName")->text(), QString("unknown"));
            o.prompter.clear();
            // Saving with an empty file name is refused with a message and the dialog stays open.
            d->findChild<QPushButton*>("Bt_Save")->click();
            QVERIFY(o.prompter.contains("Sie müssen einen Dateinamen angeben!"));
            d->findChild<QPushButton*>("Bt_Filename")->click();
            QCOMPARE(edit->text().toStdString(), target);
            // Linux line endings and the UIRT2 driver. The file check below looks for the uirt2
            // driver line and for no CRLF anywhere.
            d->findChild<QRadioButton*>("rd_Linux")->setChecked(true);
            d->findChild<QRadioButton*>("rd_UIRT2")->setChecked(true);
            save(d, "lirc_save_dialog");
            d->findChild<QPushButton*>("Bt_Save")->click();
            saved = true;
        });
        QVERIFY(w.saveFile());
        QVERIFY(saved);
        // The proposal is a fixed file name in the user's Documents folder.
        QCOMPARE(proposedName, QString("lircd_brovi.conf"));
        QCOMPARE(proposedFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QVERIFY(!o.ctx.doc.LircModified);
        auto text = util::readWholeFile(target);
        QVERIFY(text && text->find("  driver          uirt2\n") != std::string::npos);
        QVERIFY(text->find("\r\n") == std::string::npos);
    }

    void failedSaveKeepsTheChangesAndTheOldFile() {
        Offline o;
        TFLircdConf w(o.ctx);
        w.show();
        std::string path = o.writeConf("a.conf", threeKeys());
        o.chosenFile = QString::fromStdString(path);
        w.openConfig();
        auto before = util::readWholeFile(path);
        w.findChild<QTableWidget*>("StringGrid1")->selectRow(0);
        w.removeKey();
        QVERIFY(o.ctx.doc.LircModified);
        // The folder disappears under the file: writing fails.
        std::filesystem::path blocked = o.dir.file("gone/x.conf");
        o.ctx.doc.LircFileName = blocked.string();
        o.prompter.clear();
        QVERIFY(!w.saveFile());
        QVERIFY(o.ctx.doc.LircModified);
        QVERIFY(o.prompter.contains(blocked.string()));
        // After the failed save, the document stays modified, the message names the path, and the
        // old file is unchanged byte for byte.
        QCOMPARE(util::readWholeFile(path), before);
        // And the close query keeps the window when that save fails.
        o.prompter.script({util::Button::Yes});
        QVERIFY(!w.close());
        o.prompter.script({util::Button::No});
        QVERIFY(w.close());
    }

    void mainMenuOpensTheEditorWithTheStatusTimerStopped() {
        test::SimProcess sim;
        TempDir home;
        // The configuration home points into a temporary folder, so the window reads this ini. It
        // has update checks off and the port set to the SimProcess link.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path()));
        QDir().mkpath(QString::fromStdString(home.path() + "/Brovi"));
        std::ofstream(home.path() + "/Brovi/Rivomatic_USB.ini")
            << "[Allgemein]\ncheckUpdates=False\nPorts=" << sim.link() << "\n";
        ScriptedPrompter prompter;
        ui::TForm1 w(&prompter);
        auto* item = w.findChild<QAction*>("Lircdconferstellen1");
        // The menu entry stays disabled until setLircWindow supplies something to open.
        QVERIFY(!item->isEnabled());
        int opened = 0;
        bool timerDuring = true;
        w.setLircWindow([&] {
            ++opened;
            timerDuring = w.statusTimer()->isActive();
        });
        QVERIFY(item->isEnabled());
        w.show();
        // The window needs up to 15 s to finish starting; only then must the status timer be
        // running.
        QVERIFY(QTest::qWaitFor([&] { return w.startupDone(); }, 15000));
        QVERIFY(w.statusTimer()->isActive());
        item->trigger();
        QCOMPARE(opened, 1);
        // The status timer is stopped while the editor runs and is running again after it returns.
        QVERIFY(!timerDuring);
        QVERIFY(w.statusTimer()->isActive());
        w.close();
    }

    void helpKeyOpensTheEditorsTopic() {
        Offline o;
        std::vector<int> topics;
        o.ctx.showHelp = [&](int topic) { topics.push_back(topic); };
        TFLircdConf w(o.ctx);
        w.show();
        // F1 and the help menu entry must both request the editor's topic.
        QTest::keyClick(&w, Qt::Key_F1);
        w.findChild<QAction*>("Hilfeanzeigen1")->trigger();
        QCOMPARE(topics, (std::vector<int>{ui::kHelpLircEditor, ui::kHelpLircEditor}));
    }

    void newAndOpenedConfigurationsStartWithTheFirstKeyMarked() {
        Offline o;
        TFLircdConf w(o.ctx);
        w.show();
        o.chosenFile = QString::fromStdString(o.writeConf("a.conf", threeKeys()));
        w.openConfig();
        QCOMPARE(w.markedKey(), 0);
        // RemoteName is taken from the opened file, here the profile name written by writeConf.
        QCOMPARE(o.ctx.doc.RemoteName, std::string("Test"));

        // A new configuration for another handset takes no codes from the old one.
        onNextDialog<ui::TF_EditKeySet>([&](ui::TF_EditKeySet* d) {
            CloseAfter closer{d};
            auto* left = d->findChild<QListWidget*>("ListBox1");
            for (const char* name : {"KEY_POWER", "KEY_OK"})
                left->findItems(name, Qt::MatchExactly).front()->setSelected(true);
            d->findChild<QPushButton*>("Bt_Right")->click();
            d->findChild<QPushButton*>("Bt_OK")->click();
        });
        o.prompter.script({util::Button::No});  // not learning now
        w.newConfig();
        // The new configuration holds the two chosen keys, with no codes and an empty remote name,
        // and marks the first key.
        QCOMPARE(o.ctx.doc.LircEntries.size(), 2u);
        for (const auto& e : o.ctx.doc.LircEntries) QVERIFY2(e.Code.empty(), e.KeyName.c_str());
        QCOMPARE(o.ctx.doc.RemoteName, std::string());
        QCOMPARE(w.markedKey(), 0);
        o.ctx.doc.LircModified = false;
    }

    void rightClickBelowTheLastRowAppendsANewKey() {
        Offline o;
        TFLircdConf w(o.ctx);
        w.show();
        o.chosenFile = QString::fromStdString(o.writeConf("a.conf", threeKeys()));
        w.openConfig();
        auto* g = w.findChild<QTableWidget*>("StringGrid1");
        g->selectRow(0);
        // The popup for the area below the last row has an enabled insert command, which appends
        // instead of inserting before the selected row 0.
        QVERIFY(w.popupFor(-1));
        onNextDialog<ui::TF_EditLircKey>([&](ui::TF_EditLircKey* d) {
            CloseAfter closer{d};
            d->findChild<QComboBox*>("cmb_Taste")->setCurrentText("KEY_NEU");
            d->findChild<QPushButton*>("Bt_OK")->click();
        });
        w.findChild<QAction*>("neueTasteeinfgen2")->trigger();
        QCOMPARE(o.ctx.doc.LircEntries.back().KeyName, std::string("KEY_NEU"));
        QCOMPARE(w.markedKey(), 3);
        o.ctx.doc.LircModified = false;
    }

    void severalRemotesOfferAChoiceAndTheSaveDialogKeepsTheName() {
        Offline o;
        TFLircdConf w(o.ctx);
        w.show();
        // Two remotes: the file the program wrote, then a second handset's.
        std::string path = o.writeConf("two.conf", threeKeys());
        {
            std::string text = *util::readWholeFile(path);
            // A second remote in CRLF lines is appended. writeFileAtomically returns an empty
            // optional on success.
            text += "\r\nbegin remote\r\n  name  Zweite\r\n  bits  32\r\n  begin codes\r\n    KEY_A 0x10\r\n"
                    "    KEY_B 0x20\r\n  end codes\r\nend remote\r\n";
            QVERIFY(!util::writeFileAtomically(path, text).has_value());
        }
        o.chosenFile = QString::fromStdString(path);
        QStringList offered;
        // With two remotes in the file, opening offers a choice by name. Picking "Zweite" loads
        // its keys.
        onNextDialog<QInputDialog>([&](QInputDialog* d) {
            CloseAfter closer{d};
            offered = d->comboBoxItems();
            save(d, "lirc_remote_choice");
            d->setTextValue("Zweite");
            d->accept();
        });
        w.openConfig();
        QCOMPARE(offered, (QStringList{"Test", "Zweite"}));
        auto* g = w.findChild<QTableWidget*>("StringGrid1");
        QCOMPARE(column(g, 0), (QStringList{"KEY_A", "KEY_B"}));
        // The values 0x10 and 0x20 are shown padded to twelve digits.
        QCOMPARE(column(g, 1), (QStringList{"000000000010", "000000000020"}));

        // "..." in the save dialog and then "Abbrechen" leaves the file name alone.
        o.ctx.chooseSaveFile = [&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(o.dir.file("elsewhere.conf"));
        };
        onNextDialog<ui::TF_SaveLircConfig>([&](ui::TF_SaveLircConfig* d) {
            CloseAfter closer{d};
            QCOMPARE(d->findChild<QLineEdit*>("Ed_RemoteName")->text(), QString("Zweite"));
            d->findChild<QPushButton*>("Bt_Filename")->click();
            QCOMPARE(d->findChild<QLineEdit*>("Ed_Filename")->text().toStdString(), o.dir.file("elsewhere.conf"));
            d->findChild<QPushButton*>("Bt_Cancel")->click();
        });
        QVERIFY(!w.saveFileAs());
        QCOMPARE(o.ctx.doc.LircFileName, path);

        // The name can be changed there; the first remote stays as it was.
        onNextDialog<ui::TF_SaveLircConfig>([&](ui::TF_SaveLircConfig* d) {
            CloseAfter closer{d};
            d->findChild<QLineEdit*>("Ed_RemoteName")->setText("Mein Name");
            d->findChild<QPushButton*>("Bt_Save")->click();
        });
        QVERIFY(w.saveFileAs());
        std::string written = *util::readWholeFile(path);
        // The blank in the new name is written as an underscore. The first remote's keys stay
        // unchanged and the second has two keys.
        QCOMPARE(listLircRemotes(written), (std::vector<std::string>{"Test", "Mein_Name"}));
        QCOMPARE(parseLircConf(written, 0).entries, threeKeys().LircEntries);
        QCOMPARE(parseLircConf(written, 1).entries.size(), 2u);
    }

    void learningThroughTheStandIn() {
        Online o;
        QVERIFY(o.d.ready());
        auto& d = o.d;
        auto& prompter = o.prompter;
        auto& ctx = o.ctx;
        ui::TF_LernLircCode learn(ctx);

        // A toggling handset: both codes, the first first.
        for (const char* c : {"0A1B2C3D4E5F", "0A1B2C3D4E60", "0A1B2C3D4E5F", "0A1B2C3D4E60"})
            QCOMPARE(d.sim.control(std::string("press ") + c), std::string("ok"));
        bool shot = false;
        onNextDialog<ui::TF_LernLircCode>([&](ui::TF_LernLircCode* dlg) {
            QVERIFY(dlg->findChild<QPushButton*>("Bt_Abbrechen")->isVisible());
            QVERIFY(!dlg->findChild<QPushButton*>("Bt_Skip")->isVisible());
            QCOMPARE(dlg->findChild<QLabel*>("Lb_Key")->text(), QString("KEY_MUTE"));
            save(dlg, "lirc_learn_dialog");
            shot = true;
        });
        // A single key returns 1. The two distinct codes are stored in the order they first
        // arrived.
        QCOMPARE(learn.learnEntry(2, true, false), 1);
        QVERIFY(shot);
        QCOMPARE(ctx.doc.LircEntries[2].Code, (std::vector<T6ByteArray>{code("0A1B2C3D4E5F"), code("0A1B2C3D4E60")}));

        // In a run, Escape skips the key.
        onNextDialog<ui::TF_LernLircCode>([&](ui::TF_LernLircCode* dlg) {
            CloseAfter closer{dlg};
            QVERIFY(dlg->findChild<QPushButton*>("Bt_Skip")->isVisible());
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        // In a run, Escape skips the key and learnEntry returns 99.
        QCOMPARE(learn.learnEntry(0, false, false), 99);
        // Cancelling at a later key asks first; "Nein" keeps learning, "Ja" ends with 2.
        onNextDialog<ui::TF_LernLircCode>([&](ui::TF_LernLircCode* dlg) {
            CloseAfter closer{dlg};
            // Both answers are scripted before the first click. The first cancel gets "No" and the
            // dialog stays; the second gets "Yes" and learning ends with 2.
            prompter.script({util::Button::No, util::Button::Yes});
            dlg->findChild<QPushButton*>("Bt_Cancel")->click();
            QVERIFY(dlg->isVisible());
            dlg->findChild<QPushButton*>("Bt_Cancel")->click();
        });
        QCOMPARE(learn.learnEntry(1, false, false), 2);
        QVERIFY(prompter.contains(texts::kCancelRunQuestion));
        // "LQJV" has no acknowledgement: the stand-in carries it out a few
        // milliseconds later at line speed.
        QTRY_VERIFY(d.sim.control("state").find("\"key_capture\":false") != std::string::npos);

        // "Abbrechen" on the inconsistency question skips the key in a run, and
        // ends learning for a single key.
        for (bool single : {false, true}) {
            // Three different codes make the key inconsistent. With Cancel, a run skips the key
            // (99) and a single key ends (2).
            for (const char* c : {"010101010101", "020202020202", "030303030303"})
                QCOMPARE(d.sim.control(std::string("press ") + c), std::string("ok"));
            prompter.clear();
            prompter.script({util::Button::Cancel});
            QCOMPARE(learn.learnEntry(1, single, false), single ? 2 : 99);
            QVERIFY(prompter.contains(inconsistencyMessage(single)));
        }

        // The key dialog: an existing code asks replace/add in the real
        // message box; Escape there cancels, "Hinzufügen" adds.
        ui::TF_EditLircKey keyDialog(ctx, learn);
        // KEY_POWER already has a code, so receiving another triggers the replace-or-add question.
        // The code is queued twice, one for each receive below.
        for (const char* c : {"112233445566", "112233445566"})
            QCOMPARE(d.sim.control(std::string("press ") + c), std::string("ok"));
        QStringList captions;
        QString askedText;
        bool escapeClosed = false;
        onNextDialog<ui::TF_EditLircKey>([&](ui::TF_EditLircKey* k) {
            CloseAfter closer{k};
            onNextDialog<QMessageBox>([&](QMessageBox* box) {
                askedText = box->text();
                for (auto* b : box->buttons()) captions << b->text();
                QTest::keyClick(box, Qt::Key_Escape);
                escapeClosed = !box->isVisible();
                // If Escape did not close the box, done(-1) closes it so the test fails instead of
                // hanging.
                if (!escapeClosed) box->done(-1);
            });
            k->findChild<QPushButton*>("Bt_receiveCode")->click();  // Escape: nothing learned
            QCOMPARE(k->findChild<QPlainTextEdit*>("memo_Codes")->toPlainText(), QString("000000000001"));
            onNextDialog<QMessageBox>([&](QMessageBox* box) {
                for (auto* b : box->buttons())
                    if (b->text() == QString::fromUtf8("Hinzufügen")) b->click();
            });
            k->findChild<QPushButton*>("Bt_receiveCode")->click();
            QCOMPARE(k->findChild<QPlainTextEdit*>("memo_Codes")->toPlainText(), QString("000000000001\n112233445566"));
            k->findChild<QPushButton*>("Bt_Cancel")->click();
        });
        keyDialog.Taste = "KEY_POWER";
        keyDialog.exec();
        QVERIFY(escapeClosed);
        QCOMPARE(askedText.toStdString(), std::string(texts::kCodeExistsQuestion));
        QCOMPARE(captions, (QStringList{"Ersetzen", QString::fromUtf8("Hinzufügen"), "Abbrechen"}));
    }

    // The device pulled while a run listens for its second key: the same
    // question as a cancel; "Ja" discards the key already learned, "Nein"
    // keeps it in the configuration (the run cannot go on), and saving it
    // names the device it was learned with, not "unknown".
    void learningRunAsksWhenTheDeviceIsLost() {
        const std::string A = "0A1B2C3D4E5F";
        for (auto answer : {util::Button::Yes, util::Button::No}) {
            Online o;
            QVERIFY(o.d.ready());
            auto& d = o.d;
            auto& prompter = o.prompter;
            auto& ctx = o.ctx;
            const auto before = ctx.doc.LircEntries;
            lirc::WriterDeviceData device;
            // The profile name read from the device now is what the saved file's model line must
            // show later.
            QCOMPARE(lirc::readWriterDeviceData(&d.device, false, {}, device), device::WriteCheck::Ok);
            TFLircdConf w(ctx);
            // Each press once the window listens for it (one more capture
            // start, "G", in the stand-in's history), as a user presses.
            auto starts = [&] {
                auto history = nlohmann::json::parse(d.sim.control("history"));
                return std::count(history.begin(), history.end(), "G");
            };
            long seen = starts();
            int pressed = 0;
            QTimer presser;
            // Sends code A once per new capture start and at most twice, so each press arrives
            // only once the window is listening.
            connect(&presser, &QTimer::timeout, [&] {
                if (pressed < 2 && starts() > seen) {
                    seen = starts();
                    ++pressed;
                    QCOMPARE(d.sim.control("keycode " + A), std::string("ok"));
                }
            });
            presser.start(20);
            // A, A learn the first key in two capture starts; the third is
            // the second key's.
            QCOMPARE(d.sim.control("fault-at 3 unplug G"), std::string("ok"));
            prompter.script({answer});
            w.learnAllKeys();
            presser.stop();
            QVERIFY(prompter.contains(device::kNoAnswer));
            QVERIFY(prompter.contains(texts::kCancelRunQuestion));
            if (answer == util::Button::Yes) {
                QCOMPARE(ctx.doc.LircEntries, before);
                QVERIFY(!ctx.doc.LircModified);
            } else {
                QCOMPARE(ctx.doc.LircEntries[0].Code, std::vector<T6ByteArray>{code(A)});
                QCOMPARE(ctx.doc.LircEntries[1], before[1]);
                QCOMPARE(ctx.doc.LircEntries[2], before[2]);
                QVERIFY(ctx.doc.LircModified);
                TempDir dir;
                ctx.doc.LircFileName = dir.file("kept.conf");
                QVERIFY(w.saveFile());
                const auto text = util::readWholeFile(dir.file("kept.conf"));
                QVERIFY(text);
                const std::string modelLine = "# model:      ";
                const auto at = text->find(modelLine);
                QVERIFY2(at != std::string::npos, text->c_str());
                const auto from = at + modelLine.size();
                // The model line runs to the next CR or LF, and its value must equal the profile
                // name read before learning.
                QCOMPARE(text->substr(from, text->find_first_of("\r\n", from) - from), device.profileName);
            }
        }
    }
};

QTEST_MAIN(LircWindowsTest)
#include "test_lircwindows.moc"
