// The power on/off window, the output action window and their editors
// against the stand-in receiver: entries added, changed and deleted by
// clicks, the question on closing and what it writes, the editors' checks,
// key-code capture and input-pin reception through the stand-in's control
// socket, and both windows opened from the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ActionUiSupport.h"
#include "RemoteUiSupport.h"
#include "SimDevice.h"
#include "actions/ActionStorage.h"
#include "actions/ActionTexts.h"
#include "app/ui/ActionsWindowLauncher.h"
#include "actions/ui/TF_EditOnOffAction.h"
#include "actions/ui/TF_EditOutputAction.h"
#include "actions/ui/TF_OnOff_Config.h"
#include "actions/ui/TF_OutputAction.h"
#include "app/ui/TForm1.h"
#include "device/WriteCheck.h"

using namespace rivo;
using actions::CaptureState;
using actions::TAction;
using actions::TOnOff;
using util::Button;

namespace {

constexpr int kCaptureTimeoutMs = 5000;

// Looks up a named control of the given type. A miss logs the control's name so the log says which
// one was not found; the pointer is returned as it is, null included.
template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    if (!c) qWarning("no control %s", name);
    return c;
}

// One text per column of the row. A cell without an item gives an empty string, so the empty row
// of a fresh window compares equal to a list of empty strings.
QStringList rowTexts(QTableWidget* grid, int row) {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

nlohmann::json runtime(const test::SimProcess& sim) {
    auto j = nlohmann::json::parse(sim.control("state"), nullptr, false);
    return j.is_object() ? j["runtime"] : nlohmann::json();
}
bool keyCaptureOn(const test::SimProcess& sim) { return runtime(sim).value("key_capture", true); }
bool pinReportingOn(const test::SimProcess& sim) { return runtime(sim).value("input_reporting", true); }

// Fields in the order code, kind, LED bits. From the checks below: kind 1 is "nur Ein", 2 "nur
// Aus", 3 "Ein+Aus". LED bit 1 is green on, 2 red on, 4 green off, 8 red off, so 1 | 4 shows
// "Grün", "Grün".
TOnOff onOff(actions::T6ByteArray code, int art, std::uint8_t led) { return {code, art, led}; }

// Kind 0 marks an output action. The pin is zero-based: pin 1 shows as "  2" in the grid and as
// "I/O-Pin 2" in the editor. By default the mode is 0, exec 2 and kind 2.
TAction output(actions::T6ByteArray code, int pin, int modus = 0, int exec = 2, int art = 2) {
    return test::entry(code, 0, pin, modus, exec, art);
}
// Kind 1 marks an input event; only the code and the zero-based pin are given.
TAction inputEvent(actions::T6ByteArray code, int pin) { return test::entry(code, 1, pin); }

// Closes a list window by its "Bt_Close" answering the question; the texts it showed.
std::vector<std::string> closeAnswering(QDialog& w, test::ScriptedPrompter& prompter, Button answer) {
    // Clearing first makes texts() hold only what this close asked. The single scripted answer
    // goes to the transfer question.
    prompter.clear();
    prompter.script({answer});
    child<QPushButton>(&w, "Bt_Close")->click();
    return prompter.texts();
}

// The power editor filled and saved with a typed code, switching on with a green LED.
void fillOnOffEditor(ui::TF_EditOnOffAction* e, const QString& code, bool on, bool off, const char* ledOn) {
    child<QLineEdit>(e, "Ed_FBCode")->setText(code);
    child<QCheckBox>(e, "Chk_On")->setChecked(on);
    child<QCheckBox>(e, "Chk_Off")->setChecked(off);
    // The switch-on LED radio is only set when switching on is ticked. With an empty entry the
    // on-LED radios start disabled.
    if (on) child<QRadioButton>(e, ledOn)->setChecked(true);
    // "Button1" is the editor's save button; "Button2" is its "Abbrechen".
    child<QPushButton>(e, "Button1")->click();
}

// Pending paint and selection events are handled first, so the grab shows the row's current
// background. The sample is taken one pixel inside the left edge of column 1, at the row's
// vertical centre, which is meant to hit the background rather than text.
QColor pixelOfRow(QTableWidget* grid, int row) {
    QApplication::processEvents();
    const QRect r = grid->visualItemRect(grid->item(row, 1));
    return grid->viewport()->grab().toImage().pixelColor(r.left() + 1, r.center().y());
}

}  // namespace

// Each private slot is a test function. Through the shared runner's registry each one is listed,
// and run by ctest, on its own.
class ActionWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void onOffListAddEditDeleteAndTransfer();
    void onOffCloseQuestionNoDropsTheChanges();
    void onOffAddNearTheMemoryLimit();
    void onOffEditorValidationAndSaving();
    void onOffCaptureByTheButtonAndCancelling();
    void onOffEditorClosedWhileCapturing();
    void outputListAddEditDeleteAndTransfer();
    void outputMismatchColoursAndMessages();
    void outputPinDirectionAndInversionBoxes();
    void outputAddNearTheMemoryLimit();
    void outputEditorValidationMessagesInOrder();
    void outputEditorOpensAndSavesFields();
    void outputEditorCaptureOnBothPages();
    void inputPinReceptionSelectsTheReportedPin();
    void closingDuringPinReceptionStopsTheReports();
    void failedWriteKeepsTheWindowOpenWithTheChanges();
    void unreadableTableIsShownOnceAndNotOffered();
    void mainWindowOpensBothWithStatusPollingPaused();
    void f1OpensEachWindowsHelpTopic();
};

// ---- power on/off window ----

void ActionWindowsTest::onOffListAddEditDeleteAndTransfer() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable table;
    // The window works on `table` and fills it from the device when shown; later steps in some
    // tests change this table directly.
    ui::TF_OnOff_Config w(table, d.device, d.prompter);
    w.show();
    auto* grid = child<QTableWidget>(&w, "StringGrid1");
    // Empty: one empty row under the panel.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(rowTexts(grid, 0), QStringList({"", "", "", ""}));
    QVERIFY(child<QWidget>(&w, "Pnl_NoAction")->isVisible());
    QCOMPARE(child<QLabel>(&w, "Lb_NoAction")->text(), QString("noch keine On/Off-Aktion definiert"));
    QCOMPARE(w.memorySize(), 182);

    // The handler is armed before the click because the click only returns once the modal editor
    // has closed.
    test::onNextDialog<ui::TF_EditOnOffAction>(
        [](auto* e) { fillOnOffEditor(e, "1A2B", true, false, "Radio_LED_On2"); });
    child<QPushButton>(&w, "Bt_Add")->click();
    test::onNextDialog<ui::TF_EditOnOffAction>([](auto* e) {
        child<QCheckBox>(e, "Chk_allCodes")->setChecked(true);
        fillOnOffEditor(e, "", true, true, "Radio_LED_On3");
    });
    child<QPushButton>(&w, "Bt_Add")->click();
    QVERIFY(!child<QWidget>(&w, "Pnl_NoAction")->isVisible());
    QCOMPARE(grid->rowCount(), 2);
    // "1A2B" is shown left-padded to twelve digits and stored as {0, 0, 0, 0, 0x1A, 0x2B}. The
    // all-codes row shows "jeder Code" instead.
    QCOMPARE(rowTexts(grid, 0), QStringList({"000000001A2B", "nur Ein", "Grün", "keine"}));
    QCOMPARE(rowTexts(grid, 1), QStringList({"jeder Code", "Ein+Aus", "Rot", "keine"}));
    // A newly added row becomes the current one.
    QCOMPARE(grid->currentRow(), 1);
    QVERIFY(w.changed());

    // Editing the first row: the editor shows what is stored.
    grid->selectRow(0);
    QString shownCode;
    bool shownOn = false, shownGreen = false;
    // The stored values are read before the handler changes them, since it runs while the editor
    // is open.
    test::onNextDialog<ui::TF_EditOnOffAction>([&](auto* e) {
        shownCode = child<QLineEdit>(e, "Ed_FBCode")->text();
        shownOn = child<QCheckBox>(e, "Chk_On")->isChecked();
        shownGreen = child<QRadioButton>(e, "Radio_LED_On2")->isChecked();
        child<QCheckBox>(e, "Chk_On")->setChecked(false);
        child<QCheckBox>(e, "Chk_Off")->setChecked(true);
        child<QRadioButton>(e, "Radio_LED_Off2")->setChecked(true);
        child<QPushButton>(e, "Button1")->click();
    });
    child<QPushButton>(&w, "Bt_Edit")->click();
    QCOMPARE(shownCode, QString("000000001A2B"));
    QVERIFY(shownOn && shownGreen);
    // The switch-on LED choice stays stored, though only switching off is left.
    QCOMPARE(rowTexts(grid, 0), QStringList({"000000001A2B", "nur Aus", "Grün", "Grün"}));
    QCOMPARE(grid->currentRow(), 0);

    // An editor ended with "Abbrechen" changes nothing.
    test::clickInNextDialog<ui::TF_EditOnOffAction>("Button2");
    child<QPushButton>(&w, "Bt_Edit")->click();
    QCOMPARE(rowTexts(grid, 0), QStringList({"000000001A2B", "nur Aus", "Grün", "Grün"}));

    // Deleting asks; "Nein" keeps the row, "Ja" removes it.
    grid->selectRow(1);
    d.prompter.script({Button::No});
    child<QPushButton>(&w, "Bt_Del")->click();
    QCOMPARE(grid->rowCount(), 2);
    d.prompter.script({Button::Yes});
    child<QPushButton>(&w, "Bt_Del")->click();
    // back() is the last question asked, the one answered "Ja".
    QCOMPARE(d.prompter.texts().back(), std::string(actions::texts::kDeleteQuestion));
    QCOMPARE(grid->rowCount(), 1);
    // After deleting the second of two rows the current row moves up to 0.
    QCOMPARE(grid->currentRow(), 0);

    // Closing asks to transfer; "Ja" writes and closes.
    QCOMPARE(closeAnswering(w, d.prompter, Button::Yes), std::vector<std::string>{actions::texts::kTransferQuestion});
    QVERIFY(!w.isVisible());
    const auto stored = test::deviceTable(d);
    QCOMPARE(stored.OnOffActions.size(), std::size_t(1));
    // Kind 2 ("nur Aus") with LED 1 | 4: the green switch-on choice kept beside the green
    // switch-off one.
    QVERIFY(stored.OnOffActions[0] == onOff({0, 0, 0, 0, 0x1A, 0x2B}, 2, 1 | 4));

    // Shown again, the window reads the device and closes without a question.
    d.prompter.clear();
    w.show();
    QCOMPARE(rowTexts(grid, 0), QStringList({"000000001A2B", "nur Aus", "Grün", "Grün"}));
    w.close();
    QVERIFY(!w.isVisible());
    QVERIFY(d.prompter.texts().empty());
}

void ActionWindowsTest::onOffCloseQuestionNoDropsTheChanges() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable preset;
    preset.OnOffActions = {onOff({1, 2, 3, 4, 5, 6}, 1, 1)};
    // An output action in the preset shows that the power window's write leaves the other window's
    // part alone.
    preset.OutputActions = {output({9, 9, 0, 0, 0, 0}, 4)};
    QVERIFY(test::putTable(d, preset));
    actions::ActionTable table;
    ui::TF_OnOff_Config w(table, d.device, d.prompter);
    w.show();
    auto* grid = child<QTableWidget>(&w, "StringGrid1");
    QCOMPARE(rowTexts(grid, 0), QStringList({"010203040506", "nur Ein", "Grün", "keine"}));
    d.prompter.script({Button::Yes});
    // "Ja" answers the delete question.
    child<QPushButton>(&w, "Bt_Del")->click();
    QVERIFY(child<QWidget>(&w, "Pnl_NoAction")->isVisible());
    // Escape is a way of closing too: "Nein" closes without writing.
    d.prompter.script({Button::No});
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    // "Nein" on closing leaves the device exactly as preset.
    QVERIFY(test::deviceTable(d) == preset);
    w.show();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(rowTexts(grid, 0)[0], QString("010203040506"));
    // Deleting the power entry and writing keeps the output action of the other window.
    d.prompter.script({Button::Yes, Button::Yes});
    child<QPushButton>(&w, "Bt_Del")->click();
    w.close();
    const auto stored = test::deviceTable(d);
    QVERIFY(stored.OnOffActions.empty());
    QVERIFY(stored.OutputActions == preset.OutputActions);
}

void ActionWindowsTest::onOffAddNearTheMemoryLimit() {
    // hardware 1.0 with firmware 1.1: 183 bytes, where the power window once assumed 191.
    test::SimDevice d({"--hardware", "16", "--firmware", "17"});
    QVERIFY(d.ready());
    // 22 entries of 8 bytes (six-byte code) = 176 used: within 8 of 183, so "Hinzufügen" asks.
    actions::ActionTable preset;
    // The last code byte runs 1 to 22, so the entries stay distinct.
    for (int i = 0; i < 22; ++i) preset.OnOffActions.push_back(onOff({1, 2, 3, 4, 5, std::uint8_t(i + 1)}, 1, 0));
    QVERIFY(test::putTable(d, preset));
    actions::ActionTable table;
    ui::TF_OnOff_Config w(table, d.device, d.prompter);
    w.show();
    QCOMPARE(w.memorySize(), 183);
    bool editorOpened = false;
    // "Abbrechen" answers the near-full question, and the editor must not open.
    d.prompter.script({Button::Cancel});
    test::onNextDialog<ui::TF_EditOnOffAction>([&](auto* e) {
        editorOpened = true;
        // Rejecting closes the editor so that the click returns.
        e->reject();
    });
    child<QPushButton>(&w, "Bt_Add")->click();
    QVERIFY(!editorOpened);
    QCOMPARE(d.prompter.texts().back(), std::string(actions::texts::kMemoryNearFullOnOff));
    d.prompter.script({Button::Yes});
    child<QPushButton>(&w, "Bt_Add")->click();
    QTRY_VERIFY(editorOpened);

    // One more entry (184 used): refused outright.
    table.OnOffActions.push_back(onOff({1, 2, 3, 4, 5, 0x77}, 1, 0));
    d.prompter.clear();
    child<QPushButton>(&w, "Bt_Add")->click();
    // At this point there is no question, only the memory-full message.
    QCOMPARE(d.prompter.texts(), std::vector<std::string>{actions::texts::kMemoryFull});
    // If closing asks to transfer, "Nein" leaves the device as it was.
    d.prompter.script({Button::No});
    w.close();
}

void ActionWindowsTest::onOffEditorValidationAndSaving() {
    test::SimDevice d;
    QVERIFY(d.ready());
    // The editor is tested on its own, without a list window.
    ui::TF_EditOnOffAction e(d.device, d.prompter);
    // An empty entry: no code, nothing switched, no LEDs.
    e.CurrentOnOff = actions::clearAktOnOff();
    e.show();
    auto* code = child<QLineEdit>(&e, "Ed_FBCode");
    QVERIFY(code->text().isEmpty());
    QVERIFY(!child<QRadioButton>(&e, "Radio_LED_On1")->isEnabled());
    // One refused save: the inputs set before it and the single message expected.
    struct Step {
        const char* code;
        bool all, on;
        const char* message;
    };
    // The first step has switching on unticked but still expects "code missing", so the code is
    // checked before the on/off choice. "12G4" has a non-hex digit, the thirteen-digit text is too
    // long, and "0000" is all zero.
    const Step steps[] = {
        {"", false, false, actions::texts::kCodeMissing},
        {"12G4", false, true, actions::texts::kCodeInvalid},
        {"1234567890ABC", false, true, actions::texts::kCodeInvalid},
        {"0000", false, true, actions::texts::kCodeAllZero},
        {"1a2b", false, false, actions::texts::kNoOnNoOff},
        // Ticking "every code" does not excuse an invalid text in the box.
        {"XY", true, true, actions::texts::kCodeInvalid},
    };
    for (const Step& s : steps) {
        // Cleared so each step is compared with its own messages only.
        d.prompter.clear();
        child<QCheckBox>(&e, "Chk_allCodes")->setChecked(s.all);
        code->setText(s.code);
        child<QCheckBox>(&e, "Chk_On")->setChecked(s.on);
        child<QPushButton>(&e, "Button1")->click();
        // A refusal keeps the editor open; the step's code text names the failing step.
        QVERIFY2(e.isVisible(), s.code);
        QCOMPARE(d.prompter.texts(), std::vector<std::string>{s.message});
    }
    child<QCheckBox>(&e, "Chk_allCodes")->setChecked(false);
    QVERIFY(code->isEnabled() && child<QPushButton>(&e, "Bt_getCode")->isEnabled());
    // Lower-case hex is accepted; it is stored as 0x1A, 0x2B.
    code->setText("1a2b");
    child<QCheckBox>(&e, "Chk_On")->setChecked(true);
    child<QRadioButton>(&e, "Radio_LED_On3")->setChecked(true);
    child<QCheckBox>(&e, "Chk_Off")->setChecked(true);
    child<QRadioButton>(&e, "Radio_LED_Off2")->setChecked(true);
    child<QPushButton>(&e, "Button1")->click();
    QVERIFY(!e.isVisible());
    QCOMPARE(e.result(), int(QDialog::Accepted));
    // Both ticked gives kind 3. Red on (Radio_LED_On3) is 2 and green off (Radio_LED_Off2) is 4.
    QVERIFY(e.CurrentOnOff == onOff({0, 0, 0, 0, 0x1A, 0x2B}, 3, 2 | 4));

    // The any-code value opens as the ticked box with the code controls off.
    e.CurrentOnOff = onOff(actions::kAnyCode, 2, 8);
    e.show();
    QVERIFY(child<QCheckBox>(&e, "Chk_allCodes")->isChecked());
    QVERIFY(code->text().isEmpty() && !code->isEnabled());
    QVERIFY(!child<QPushButton>(&e, "Bt_getCode")->isEnabled());
    QVERIFY(!child<QCheckBox>(&e, "Chk_On")->isChecked() && child<QRadioButton>(&e, "Radio_LED_Off3")->isChecked());
    QVERIFY(!child<QRadioButton>(&e, "Radio_LED_On2")->isEnabled());
    child<QPushButton>(&e, "Button1")->click();
    // Saving without changes keeps the any-code value and its bits.
    QVERIFY(e.CurrentOnOff == onOff(actions::kAnyCode, 2, 8));
}

void ActionWindowsTest::onOffCaptureByTheButtonAndCancelling() {
    test::SimDevice d;
    QVERIFY(d.ready());
    ui::TF_EditOnOffAction e(d.device, d.prompter);
    e.CurrentOnOff = onOff({0x11, 0x22, 0, 0, 0, 0}, 1, 0);
    e.show();
    auto* button = child<QPushButton>(&e, "Bt_getCode");
    auto* code = child<QLineEdit>(&e, "Ed_FBCode");

    // Pressed twice: capture starts and ends; the code box is untouched.
    button->click();
    // The capture button toggles its text: "Abbrechen" while capturing, "Code empfangen"
    // otherwise.
    QCOMPARE(button->text(), QString("Abbrechen"));
    QVERIFY(e.capturePolling());
    QTRY_VERIFY(keyCaptureOn(d.sim));
    button->click();
    QCOMPARE(button->text(), QString("Code empfangen"));
    QVERIFY(!e.capturePolling());
    QTRY_VERIFY(!keyCaptureOn(d.sim));
    // Bytes {0x11, 0x22, 0, 0, 0, 0} show as "112200000000", the stored bytes in order.
    QCOMPARE(code->text(), QString("112200000000"));

    // A key press arrives, once whole and once split across two polls: all
    // twelve digits, capture over.
    for (const char* how : {"", " split 3"}) {
        button->click();
        QTRY_VERIFY(keyCaptureOn(d.sim));
        QCOMPARE(d.sim.control(std::string("keycode A1B2C3D4E5F6") + how), std::string("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(code->text(), QString("A1B2C3D4E5F6"), kCaptureTimeoutMs);
        QCOMPARE(button->text(), QString("Code empfangen"));
        QCOMPARE(e.captureState(), CaptureState::Idle);
        QVERIFY(!e.capturePolling());
        QTRY_VERIFY(!keyCaptureOn(d.sim));
        // Reset so the next round's compare can only pass on a newly received code.
        code->setText("112200000000");
    }
}

void ActionWindowsTest::onOffEditorClosedWhileCapturing() {
    test::SimDevice d;
    QVERIFY(d.ready());
    ui::TF_EditOnOffAction e(d.device, d.prompter);
    e.CurrentOnOff = actions::clearAktOnOff();
    e.show();
    auto* button = child<QPushButton>(&e, "Bt_getCode");
    button->click();
    QTRY_VERIFY(keyCaptureOn(d.sim));
    // "Button2" cancels the editor while capture is on.
    child<QPushButton>(&e, "Button2")->click();
    QVERIFY(!e.isVisible());
    // The device stops reporting; the editor remembers it was capturing.
    QTRY_VERIFY(!keyCaptureOn(d.sim));
    QVERIFY(!e.capturePolling());
    e.show();
    // After reopening, the button still offers to cancel the capture the editor kept.
    QCOMPARE(button->text(), QString("Abbrechen"));
    button->click();
    QCOMPARE(button->text(), QString("Code empfangen"));
    QCOMPARE(e.captureState(), CaptureState::Idle);
    // The device stopped reporting earlier, so no waiting is needed here.
    QVERIFY(!keyCaptureOn(d.sim));
}

// ---- output action window ----

void ActionWindowsTest::outputListAddEditDeleteAndTransfer() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable preset;
    preset.PinDirections = 0x01;  // pin 1 input, the rest outputs
    QVERIFY(test::putTable(d, preset));
    actions::ActionTable table;
    ui::TF_OutputAction w(table, d.device, d.prompter);
    w.show();
    auto* grid = child<QTableWidget>(&w, "StringGrid1");
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(child<QWidget>(&w, "Pnl_NoAction")->isVisible());
    QCOMPARE(child<QLabel>(&w, "Lb_NoAction")->text(), QString("noch keine I/O-Aktion definiert"));

    // An output action on pin 2 with delays, then an input event on pin 1.
    test::onNextDialog<ui::TF_EditOutputAction>([](auto* e) {
        QVERIFY(child<QRadioButton>(e, "Radio_Output")->isChecked());
        child<QLineEdit>(e, "Ed_FBCode")->setText("A1B2C3");
        child<QComboBox>(e, "Cmb_Ausgang")->setCurrentIndex(1);
        child<QComboBox>(e, "Cmb_Modus")->setCurrentIndex(1);
        child<QComboBox>(e, "Cmb_Exec")->setCurrentIndex(0);
        child<QComboBox>(e, "Cmb_Art")->setCurrentIndex(2);
        child<QLineEdit>(e, "Ed_DelayOn")->setText("5");
        child<QLineEdit>(e, "Ed_DelayOff")->setText("3");
        child<QComboBox>(e, "Cmb_DelayOff")->setCurrentIndex(1);
        child<QRadioButton>(e, "Radio_LEDRed")->setChecked(true);
        child<QPushButton>(e, "Bt_Save")->click();
    });
    child<QPushButton>(&w, "Bt_Add")->click();
    test::onNextDialog<ui::TF_EditOutputAction>([](auto* e) {
        // Clicking the radio switches to the input page. The ten-digit code is padded on the left
        // to "000102030405", and pin index 0 (pin 1) is an input here, so no question comes.
        child<QRadioButton>(e, "Radio_Input")->click();
        child<QLineEdit>(e, "Ed_FBCode_In")->setText("0102030405");
        child<QComboBox>(e, "Cmb_Eingang")->setCurrentIndex(0);
        child<QPushButton>(e, "Bt_Save")->click();
    });
    child<QPushButton>(&w, "Bt_Add")->click();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(rowTexts(grid, 0),
             QStringList({"000000A1B2C3", "Output", "  2", "Control", "wenn PC an", "Ein+Aus", "Rot", "5 sec", "3 min"}));
    // An input event shows "-" in every output column.
    QCOMPARE(rowTexts(grid, 1), QStringList({"000102030405", "Input", "  1", "-", "-", "-", "-", "-", "-"}));
    QCOMPARE(grid->currentRow(), 1);

    // A new entry opens on the kind edited last.
    bool inputPage = false;
    // The new entry opens on the input page because the last entry edited was an input event.
    test::onNextDialog<ui::TF_EditOutputAction>([&](auto* e) {
        inputPage = child<QRadioButton>(e, "Radio_Input")->isChecked() && child<QWidget>(e, "Pnl_In")->isVisible() &&
                    !child<QWidget>(e, "Pnl_Out")->isVisible();
        child<QPushButton>(e, "Bt_Cancel")->click();
    });
    child<QPushButton>(&w, "Bt_Add")->click();
    QVERIFY(inputPage);
    QCOMPARE(grid->rowCount(), 2);

    // Editing by a double click, deleting after the question.
    grid->selectRow(0);
    test::onNextDialog<ui::TF_EditOutputAction>([](auto* e) {
        child<QComboBox>(e, "Cmb_Art")->setCurrentIndex(0);
        child<QPushButton>(e, "Bt_Save")->click();
    });
    const QRect cell = grid->visualItemRect(grid->item(0, 0));
    // A single click selects row 0 first; the double click then opens its editor.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Column 5 holds the kind; index 0 shows "nur Ein".
    QCOMPARE(rowTexts(grid, 0)[5], QString("nur Ein"));
    grid->selectRow(1);
    d.prompter.script({Button::Yes});
    child<QPushButton>(&w, "Bt_Del")->click();
    QCOMPARE(grid->rowCount(), 1);

    QCOMPARE(closeAnswering(w, d.prompter, Button::Yes), std::vector<std::string>{actions::texts::kTransferQuestion});
    QVERIFY(!w.isVisible());
    const auto stored = test::deviceTable(d);
    QCOMPARE(stored.OutputActions.size(), std::size_t(1));
    // Pin index 1, mode 1, exec 0, kind 0 after the edit. Red LED is 2, five seconds is 5, and
    // three minutes is 128 + 3, with 128 marking minutes.
    TAction expected = output({0, 0, 0, 0xA1, 0xB2, 0xC3}, 1, 1, 0, 0);
    expected.LED = 2;
    expected.DelayOn = 5;
    expected.DelayOff = 128 + 3;
    QVERIFY(stored.OutputActions[0] == expected);
    // The pin directions are written back unchanged.
    QCOMPARE(int(stored.PinDirections), 0x01);
}

void ActionWindowsTest::outputMismatchColoursAndMessages() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable preset;
    // Bit n-1 marks pin n as an input: 0x04 is pin 3.
    preset.PinDirections = 0x04;  // pin 3 input
    // The pin arguments are zero-based: 2 is pin 3 and 4 is pin 5.
    preset.OutputActions = {output({1, 1, 0, 0, 0, 0}, 2),      // output on the input pin 3
                            output({2, 2, 0, 0, 0, 0}, 3),      // fine
                            inputEvent({3, 3, 0, 0, 0, 0}, 4)}; // input event on the output pin 5
    QVERIFY(test::putTable(d, preset));
    actions::ActionTable table;
    ui::TF_OutputAction w(table, d.device, d.prompter);
    w.show();
    auto* grid = child<QTableWidget>(&w, "StringGrid1");
    // Waits until the window is on screen, so that grabbed pixels show painted rows.
    QTRY_VERIFY(QTest::qWaitForWindowExposed(&w));
    const QColor blue(ui::TF_OutputAction::kSelectedBackground), lightRed(ui::TF_OutputAction::kMismatchBackground);
    QCOMPARE(grid->currentRow(), 0);
    // The current row is drawn in the selection colour even though it is mismatched; row 2 shows
    // its mismatch colour.
    QCOMPARE(pixelOfRow(grid, 0), blue);
    QCOMPARE(pixelOfRow(grid, 1), QColor(Qt::white));
    QCOMPARE(pixelOfRow(grid, 2), lightRed);

    // A left click on a mismatched row explains it; on a good row it says nothing.
    const struct {
        int row;
        const char* message;
    } clicks[] = {{0, actions::texts::kOutputOnInputPin}, {1, nullptr}, {2, actions::texts::kInputOnOutputPin}};
    // Each click must move the current row and show only that row's explanation, if any.
    for (const auto& c : clicks) {
        d.prompter.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(c.row, 1)).center());
        QCOMPARE(grid->currentRow(), c.row);
        if (c.message)
            QCOMPARE(d.prompter.texts(), std::vector<std::string>{c.message});
        else
            QVERIFY(d.prompter.texts().empty());
    }
    // The colours have swapped: row 0, no longer selected, shows its mismatch, and row 2,
    // selected, is blue.
    QCOMPARE(pixelOfRow(grid, 0), lightRed);
    QCOMPARE(pixelOfRow(grid, 2), blue);
    // Keyboard moves onto a mismatched row say nothing.
    d.prompter.clear();
    // Two presses of Up from row 2 pass row 1 and land on mismatched row 0 without a message.
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->currentRow(), 0);
    QVERIFY(d.prompter.texts().empty());

    // Pin 3 made an output: its row is fine now, and the window has changed.
    child<QRadioButton>(&w, "Radio_Out_3")->click();
    QVERIFY(w.changed());
    // Selecting another row lets row 0's own background show: white, no longer mismatched.
    grid->selectRow(1);
    QCOMPARE(pixelOfRow(grid, 0), QColor(Qt::white));
    // "Nein" on the closing question: nothing written.
    d.prompter.script({Button::No});
    w.close();
}

void ActionWindowsTest::outputPinDirectionAndInversionBoxes() {
    // One firmware below 32 and one at or above, the point where writable is decided.
    for (int fw : {18, 33}) {
        test::SimDevice d({"--firmware", std::to_string(fw)});
        QVERIFY(d.ready());
        actions::ActionTable preset;
        // Bit 0 and bit 7: pins 1 and 8.
        preset.PinDirections = 0x81;  // pins 1 and 8 inputs
        preset.PinInvert = 0x02;      // pin 2 inverted
        QVERIFY(test::putTable(d, preset));
        actions::ActionTable table;
        ui::TF_OutputAction w(table, d.device, d.prompter);
        w.show();
        const bool writable = fw >= 32;
        for (int pin = 1; pin <= 8; ++pin) {
            const bool input = pin == 1 || pin == 8;
            QCOMPARE(child<QRadioButton>(&w, qPrintable(QString("Radio_In_%1").arg(pin)))->isChecked(), input);
            QCOMPARE(child<QRadioButton>(&w, qPrintable(QString("Radio_Out_%1").arg(pin)))->isChecked(), !input);
            auto* invert = child<QCheckBox>(&w, qPrintable(QString("chkInvert%1").arg(pin)));
            // The inversion read back where the device keeps it; below 2.0 never written.
            if (writable) QCOMPARE(invert->isChecked(), pin == 2);
            // A box is enabled only when inversion is writable and its pin is an output.
            QCOMPARE(invert->isEnabled(), writable && !input);
        }
        QVERIFY(!w.changed());
        // Pin 4 becomes an input: its box is disabled.
        child<QRadioButton>(&w, "Radio_In_4")->click();
        QVERIFY(!child<QCheckBox>(&w, "chkInvert4")->isEnabled());
        QVERIFY(w.changed());
        // Pin 3 inverted, on writable firmware only.
        if (writable) child<QCheckBox>(&w, "chkInvert3")->click();
        d.prompter.script({Button::Yes});
        w.close();
        QVERIFY(!w.isVisible());
        const auto stored = test::deviceTable(d);
        // 0x81 with pin 4's bit 0x08 added gives 0x89.
        QCOMPARE(int(stored.PinDirections), 0x89);
        // 0x02 with pin 3's bit 0x04 added gives 0x06.
        if (writable) QCOMPARE(int(stored.PinInvert), 0x06);
    }
}

void ActionWindowsTest::outputAddNearTheMemoryLimit() {
    test::SimDevice d;
    QVERIFY(d.ready());
    // 21 power entries of 8 bytes and an input event of 5: 173 of 182 bytes.
    // The output window asks within 10 bytes of the end (the power window
    // would still proceed at this point).
    actions::ActionTable preset;
    for (int i = 0; i < 21; ++i) preset.OnOffActions.push_back(onOff({1, 2, 3, 4, 5, std::uint8_t(i + 1)}, 1, 0));
    preset.OutputActions = {inputEvent({1, 2, 3, 4, 0, 0}, 0)};
    QVERIFY(test::putTable(d, preset));
    // 21 × 8 + 5 = 173 bytes.
    QCOMPARE(actions::countUsedActionMemory(preset), 173);
    actions::ActionTable table;
    ui::TF_OutputAction w(table, d.device, d.prompter);
    w.show();
    // 182 − 173 = 9 bytes left, within the output window's 10, so "Hinzufügen" asks.
    QCOMPARE(w.memorySize(), 182);
    d.prompter.script({Button::Cancel});
    child<QPushButton>(&w, "Bt_Add")->click();
    QCOMPARE(d.prompter.texts(), std::vector<std::string>{actions::texts::kMemoryNearFullAction});
    // 179 used: refused.
    table.OutputActions.push_back(output({1, 2, 3, 4, 0, 0}, 1));
    d.prompter.clear();
    child<QPushButton>(&w, "Bt_Add")->click();
    QCOMPARE(d.prompter.texts(), std::vector<std::string>{actions::texts::kMemoryFull});
    w.close();
}

void ActionWindowsTest::outputEditorValidationMessagesInOrder() {
    test::SimDevice d;
    QVERIFY(d.ready());
    ui::TF_EditOutputAction e(d.device, d.prompter);
    e.PinDirections = 0x04;  // pin 3 input
    // Helpers that set one named text box or combo index of the editor.
    auto setText = [&](const char* name, const char* text) { child<QLineEdit>(&e, name)->setText(text); };
    auto select = [&](const char* name, int index) { child<QComboBox>(&e, name)->setCurrentIndex(index); };
    // Every refusal comes in a plain box, the two pin questions as
    // confirmations.
    int plain = 0, confirmations = 0, otherKinds = 0;
    // Clears the prompter, presses save, counts each message by kind and returns the texts shown.
    auto save = [&] {
        d.prompter.clear();
        child<QPushButton>(&e, "Bt_Save")->click();
        for (const auto& entry : d.prompter.entries()) {
            if (!entry.question && entry.icon == util::Icon::Plain) ++plain;
            else if (entry.question && entry.icon == util::Icon::Question) ++confirmations;
            else ++otherKinds;
        }
        return d.prompter.texts();
    };
    using Texts = std::vector<std::string>;
    namespace t = actions::texts;

    // Output page, each step mends the previous complaint.
    e.CurrentAction = actions::clearAktAction(0);
    e.show();
    QCOMPARE(save(), Texts{t::kCodeMissing});
    setText("Ed_FBCode", "12Z");
    QCOMPARE(save(), Texts{t::kCodeInvalid});
    setText("Ed_FBCode", "000");
    QCOMPARE(save(), Texts{t::kCodeAllZero});
    setText("Ed_FBCode", "");
    child<QCheckBox>(&e, "Chk_allCodes")->setChecked(true);
    // With all codes ticked the empty box passes, so the next check, the missing pin, is reached.
    QCOMPARE(save(), Texts{t::kNoPin});
    // Index 2 is pin 3, an input here, which brings the pin question later.
    select("Cmb_Ausgang", 2);
    // After the pin come mode, kind and exec, in that order.
    QCOMPARE(save(), Texts{t::kNoMode});
    select("Cmb_Modus", 0);
    QCOMPARE(save(), Texts{t::kNoArt});
    select("Cmb_Art", 1);
    QCOMPARE(save(), Texts{t::kNoExec});
    select("Cmb_Exec", 2);
    // 128 is over the largest delay, 127.
    setText("Ed_DelayOff", "128");
    QCOMPARE(save(), Texts{t::kDelayTooLarge});
    setText("Ed_DelayOff", "00127");  // leading zeros do not count
    // Pin 3 is an input: only "Ja" passes.
    d.prompter.script({Button::Cancel});
    QCOMPARE(save(), Texts{t::kUseInputPinAnyway});
    QVERIFY(e.isVisible());
    d.prompter.script({Button::Yes});
    QCOMPARE(save(), Texts{t::kUseInputPinAnyway});
    QVERIFY(!e.isVisible());
    QVERIFY(actions::isAnyCode(e.CurrentAction.Code));
    QCOMPARE(e.CurrentAction.DelayOff, 127);

    // Input page: the output fields do not count.
    e.CurrentAction = actions::clearAktAction(1);
    // Bits 1 to 7 set: pins 2 to 8 are inputs and pin 1 an output.
    e.PinDirections = 0xFE;  // only pin 1 an output
    e.show();
    QVERIFY(child<QWidget>(&e, "Pnl_In")->isVisible());
    QCOMPARE(save(), Texts{t::kCodeMissing});
    setText("Ed_FBCode_In", "abc!");
    QCOMPARE(save(), Texts{t::kCodeInvalid});
    setText("Ed_FBCode_In", "0");
    QCOMPARE(save(), Texts{t::kCodeAllZero});
    setText("Ed_FBCode_In", "abc");
    QCOMPARE(save(), Texts{t::kNoPin});
    // Index 0 is pin 1, the output, which brings the output-pin question.
    select("Cmb_Eingang", 0);
    d.prompter.script({Button::Cancel});
    QCOMPARE(save(), Texts{t::kUseOutputPinAnyway});
    QVERIFY(e.isVisible());
    // Index 5 is pin 6, an input: saved without a message.
    select("Cmb_Eingang", 5);
    QCOMPARE(save(), Texts{});
    QVERIFY(!e.isVisible());
    // "abc" has an odd digit count and is padded on the left to "000000000ABC".
    QVERIFY(e.CurrentAction == inputEvent({0, 0, 0, 0, 0x0A, 0xBC}, 5));
    QCOMPARE(otherKinds, 0);
    // Twelve refusals in all: eight on the output page and four on the input page. The three
    // confirmations are two on the output page and one on the input page.
    QCOMPARE(plain, 12);
    QCOMPARE(confirmations, 3);
}

void ActionWindowsTest::outputEditorOpensAndSavesFields() {
    test::SimDevice d;
    QVERIFY(d.ready());
    ui::TF_EditOutputAction e(d.device, d.prompter);
    // A new entry: nothing chosen, delays "0" in seconds, LED "Nein".
    e.CurrentAction = actions::clearAktAction(0);
    e.show();
    // Index -1: no choice has been made yet.
    for (const char* name : {"Cmb_Ausgang", "Cmb_Modus", "Cmb_Exec", "Cmb_Art"})
        QCOMPARE(child<QComboBox>(&e, name)->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(&e, "Cmb_Ausgang")->count(), 8);
    QCOMPARE(child<QComboBox>(&e, "Cmb_Eingang")->itemText(7), QString("I/O-Pin 8"));
    QCOMPARE(child<QLineEdit>(&e, "Ed_DelayOn")->text(), QString("0"));
    QCOMPARE(child<QComboBox>(&e, "Cmb_DelayOn")->currentText(), QString("sec"));
    QVERIFY(child<QRadioButton>(&e, "Radio_LEDOff")->isChecked());
    e.reject();

    // A stored entry opens as stored and saves back unchanged.
    TAction stored = output({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, 6, 1, 1, 0);
    stored.LED = 1;
    stored.DelayOn = 128 + 127;
    stored.DelayOff = 5;
    e.CurrentAction = stored;
    e.show();
    QCOMPARE(child<QLineEdit>(&e, "Ed_FBCode")->text(), QString("123456789ABC"));
    QCOMPARE(child<QComboBox>(&e, "Cmb_Ausgang")->currentText(), QString("I/O-Pin 7"));
    QCOMPARE(child<QLineEdit>(&e, "Ed_DelayOn")->text(), QString("127"));
    QCOMPARE(child<QComboBox>(&e, "Cmb_DelayOn")->currentText(), QString("min"));
    QVERIFY(child<QRadioButton>(&e, "Radio_LEDGreen")->isChecked());
    // Leaving an emptied delay box puts "0" back; only digits can be typed.
    QVERIFY(QTest::qWaitForWindowActive(&e));
    auto* delay = child<QLineEdit>(&e, "Ed_DelayOff");
    delay->setFocus();
    delay->selectAll();
    QTest::keyClick(delay, Qt::Key_Backspace);
    // A letter is not accepted, so the emptied box stays empty.
    QTest::keyClicks(delay, "x");
    QVERIFY(delay->text().isEmpty());
    child<QLineEdit>(&e, "Ed_FBCode")->setFocus();
    QCOMPARE(delay->text(), QString("0"));
    // Restores the stored five seconds, so that saving gives back exactly `stored`.
    delay->setText("5");
    child<QPushButton>(&e, "Bt_Save")->click();
    QVERIFY(e.CurrentAction == stored);

    // Leaving a code box with an invalid text warns at once.
    e.show();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    auto* code = child<QLineEdit>(&e, "Ed_FBCode");
    code->setFocus();
    d.prompter.clear();
    // "Q" is appended to the twelve digits, which makes the code invalid.
    QTest::keyClicks(code, "Q");
    // Moving the focus away is what brings the warning.
    delay->setFocus();
    QCOMPARE(d.prompter.texts(), std::vector<std::string>{actions::texts::kCodeInvalid});
    e.reject();
}

void ActionWindowsTest::outputEditorCaptureOnBothPages() {
    test::SimDevice d;
    QVERIFY(d.ready());
    ui::TF_EditOutputAction e(d.device, d.prompter);
    e.CurrentAction = actions::clearAktAction(0);
    e.show();
    auto* getCode = child<QPushButton>(&e, "Bt_getCode");
    auto* getCodeIn = child<QPushButton>(&e, "Bt_getCode_In");
    auto* receive = child<QPushButton>(&e, "Bt_receiveInputPin");
    const struct {
        const char* page;
        QPushButton* button;
        const char* target;
    } pages[] = {{"Radio_Output", getCode, "Ed_FBCode"}, {"Radio_Input", getCodeIn, "Ed_FBCode_In"}};
    for (const auto& p : pages) {
        child<QRadioButton>(&e, p.page)->click();
        p.button->click();
        // Both capture buttons switch together, whichever page started the capture.
        QCOMPARE(getCode->text(), QString("Abbrechen"));
        QCOMPARE(getCodeIn->text(), QString("Abbrechen"));
        QVERIFY(!receive->isEnabled());
        // Pin reception cannot start while capturing.
        receive->click();
        QCOMPARE(e.captureState(), CaptureState::Capturing);
        QTRY_VERIFY(keyCaptureOn(d.sim));
        QCOMPARE(d.sim.control("keycode 0102030405AA split 2"), std::string("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(&e, p.target)->text(), QString("0102030405AA"), kCaptureTimeoutMs);
        QCOMPARE(getCode->text(), QString("Code empfangen"));
        QVERIFY(receive->isEnabled());
        QTRY_VERIFY(!keyCaptureOn(d.sim));
    }
    // The output page's box still holds the code after the input page's round.
    QVERIFY(child<QLineEdit>(&e, "Ed_FBCode")->text() == "0102030405AA");

    // Cancelled with the same button; closing while capturing stops the device.
    getCodeIn->click();
    QTRY_VERIFY(keyCaptureOn(d.sim));
    getCodeIn->click();
    QCOMPARE(e.captureState(), CaptureState::Idle);
    QTRY_VERIFY(!keyCaptureOn(d.sim));
    getCodeIn->click();
    QTRY_VERIFY(keyCaptureOn(d.sim));
    // Rejecting while capturing must stop the device and leave the editor idle.
    e.reject();
    QTRY_VERIFY(!keyCaptureOn(d.sim));
    QCOMPARE(e.captureState(), CaptureState::Idle);
}

void ActionWindowsTest::inputPinReceptionSelectsTheReportedPin() {
    test::SimDevice d;
    QVERIFY(d.ready());
    ui::TF_EditOutputAction e(d.device, d.prompter);
    // Kind 1: the editor opens on the input page.
    e.CurrentAction = actions::clearAktAction(1);
    e.show();
    auto* receive = child<QPushButton>(&e, "Bt_receiveInputPin");
    auto* pins = child<QComboBox>(&e, "Cmb_Eingang");
    receive->click();
    QCOMPARE(receive->text(), QString("Abbrechen"));
    QVERIFY(!child<QPushButton>(&e, "Bt_getCode_In")->isEnabled());
    QVERIFY(!child<QPushButton>(&e, "Bt_getCode")->isEnabled());
    // A capture button does nothing meanwhile.
    child<QPushButton>(&e, "Bt_getCode_In")->click();
    // The disabled capture button leaves the state as the reception set it.
    QCOMPARE(e.captureState(), CaptureState::Second);
    QTRY_VERIFY(pinReportingOn(d.sim));
    QCOMPARE(d.sim.control("input 36"), std::string("ok"));  // 0x24: pins 3 and 6
    // Of the pins reported, the editor selects pin 3, index 2.
    QTRY_COMPARE_WITH_TIMEOUT(pins->currentIndex(), 2, kCaptureTimeoutMs);
    QCOMPARE(pins->currentText(), QString("I/O-Pin 3"));
    QCOMPARE(receive->text(), QString("Empfangen"));
    QVERIFY(child<QPushButton>(&e, "Bt_getCode_In")->isEnabled());
    QCOMPARE(e.captureState(), CaptureState::Idle);
    QTRY_VERIFY(!pinReportingOn(d.sim));

    // Started and cancelled with the same button.
    receive->click();
    QTRY_VERIFY(pinReportingOn(d.sim));
    receive->click();
    QCOMPARE(receive->text(), QString("Empfangen"));
    QTRY_VERIFY(!pinReportingOn(d.sim));
    QVERIFY(!e.capturePolling());
    // Cancelling keeps the pin chosen earlier.
    QCOMPARE(pins->currentIndex(), 2);
    e.reject();
}

void ActionWindowsTest::closingDuringPinReceptionStopsTheReports() {
    test::SimDevice d;
    QVERIFY(d.ready());
    ui::TF_EditOutputAction e(d.device, d.prompter);
    e.CurrentAction = actions::clearAktAction(1);
    e.show();
    child<QPushButton>(&e, "Bt_receiveInputPin")->click();
    QTRY_VERIFY(pinReportingOn(d.sim));
    e.close();
    QVERIFY(!e.isVisible());
    QTRY_VERIFY(!pinReportingOn(d.sim));
    // Key capture was never started, so it is off without waiting.
    QVERIFY(!keyCaptureOn(d.sim));
    e.show();
    QCOMPARE(child<QPushButton>(&e, "Bt_receiveInputPin")->text(), QString("Empfangen"));
    QCOMPARE(e.captureState(), CaptureState::Idle);
    e.reject();
}

// ---- failures ----

void ActionWindowsTest::failedWriteKeepsTheWindowOpenWithTheChanges() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable preset;
    preset.OnOffActions = {onOff({1, 2, 0, 0, 0, 0}, 1, 0), onOff({3, 4, 0, 0, 0, 0}, 2, 0)};
    QVERIFY(test::putTable(d, preset));
    actions::ActionTable table;
    ui::TF_OnOff_Config w(table, d.device, d.prompter);
    w.show();
    // A third entry: "BEEF", both switching, LED choice Radio_LED_On1.
    test::onNextDialog<ui::TF_EditOnOffAction>([](auto* e) { fillOnOffEditor(e, "BEEF", true, true, "Radio_LED_On1"); });
    child<QPushButton>(&w, "Bt_Add")->click();
    // The third "OK" (the count's) goes missing.
    QCOMPARE(d.sim.control("drop-ok 3"), std::string("ok"));
    d.prompter.clear();
    d.prompter.script({Button::Yes});
    w.close();
    // The failed write keeps the window open.
    QVERIFY(w.isVisible());
    // The count went in, the entries did not: the device holds a part.
    QCOMPARE(d.prompter.texts(), (std::vector<std::string>{actions::texts::kTransferQuestion,
                                                           actions::texts::kTransferFailed, device::kPartialWrite}));
    // The three rows, the new one included, are still shown.
    QCOMPARE(child<QTableWidget>(&w, "StringGrid1")->rowCount(), 3);
    QVERIFY(w.changed());
    // Closing again retries the write, which now goes through.
    d.prompter.script({Button::Yes});
    w.close();
    QVERIFY(!w.isVisible());
    const auto stored = test::deviceTable(d);
    QCOMPARE(stored.OnOffActions.size(), std::size_t(3));
    // Kind 3 with LED 0: Radio_LED_On1 sets no LED bit.
    QVERIFY(stored.OnOffActions[2] == onOff({0, 0, 0, 0, 0xBE, 0xEF}, 3, 0));

    // A table that does not fit is refused before anything is sent.
    w.show();
    // Twenty-five more entries straight into the table: far more than 182 bytes, even after the
    // delete below.
    for (int i = 0; i < 25; ++i) table.OnOffActions.push_back(onOff({1, 2, 3, 4, 5, 6}, 1, 0));
    d.prompter.script({Button::Yes});
    // "Ja" answers the delete question; the delete marks the window changed so closing asks to
    // transfer.
    child<QPushButton>(&w, "Bt_Del")->click();  // any change
    d.prompter.clear();
    d.prompter.script({Button::Yes});
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(d.prompter.texts(), (std::vector<std::string>{actions::texts::kTransferQuestion,
                                                           actions::texts::kTableTooLarge,
                                                           actions::texts::kTransferFailed}));
    // The device still holds the three entries from the write before.
    QCOMPARE(test::deviceTable(d).OnOffActions.size(), std::size_t(3));
    d.prompter.script({Button::No});
    w.close();
    QVERIFY(!w.isVisible());
}

void ActionWindowsTest::unreadableTableIsShownOnceAndNotOffered() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable table;
    for (bool output : {false, true}) {
        QCOMPARE(d.sim.control("silent on"), std::string("ok"));
        d.prompter.clear();
        // The power window first, then the output window.
        auto w = test::actionWindow(output, table, d);
        w->show();
        // The read error is shown once.
        QCOMPARE(d.prompter.texts(), std::vector<std::string>{actions::texts::kReadError});
        for (const char* name : {"Bt_Add", "Bt_Edit", "Bt_Del"}) QVERIFY(!child<QPushButton>(w.get(), name)->isEnabled());
        if (output) QVERIFY(!child<QRadioButton>(w.get(), "Radio_In_1")->isEnabled());
        QCOMPARE(d.sim.control("silent off"), std::string("ok"));
        d.prompter.clear();
        w->close();
        QVERIFY(!w->isVisible());
        // Closing asks nothing, as there is no table to offer.
        QVERIFY(d.prompter.texts().empty());
    }
}

// ---- main window ----

void ActionWindowsTest::mainWindowOpensBothWithStatusPollingPaused() {
    test::TempDir home;
    // The main window reads its settings below this temporary folder, so the ini written here is
    // the one used.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path()));
    test::SimProcess sim;
    std::filesystem::create_directories(home.path() + "/Brovi");
    std::ofstream(home.path() + "/Brovi/Rivomatic_USB.ini")
        << "[Allgemein]\ncheckUpdates=False\nPorts=" << sim.link() << "\n";
    test::ScriptedPrompter prompter;
    ui::TForm1 main(&prompter);
    // The launcher owns the two windows; the main window's function buttons call into it.
    ui::ActionsWindowLauncher launcher(main);
    main.setFunctionWindow(device::FunctionButton::Bt_OnOff_Config, [&] { launcher.openOnOff(); });
    main.setFunctionWindow(device::FunctionButton::Bt_IO_Ports, [&] { launcher.openOutputActions(); });
    main.show();
    // Waits up to 15 seconds for the main window's startup to finish.
    QVERIFY(QTest::qWaitFor([&] { return main.startupDone(); }, 15000));
    QVERIFY(main.statusTimer()->isActive());

    // Each window opens modally, with the status poll off while it is open,
    // and is the same window the next time.
    auto openBy = [&]<class W>(const char* button, W* expected) {
        W* opened = nullptr;
        bool polling = true;
        test::onNextDialog<W>([&](W* w) {
            opened = w;
            polling = main.statusTimer()->isActive();
            // `template` is needed because w's type depends on W.
            w->template findChild<QPushButton*>("Bt_Close")->click();
        });
        QTest::mouseClick(main.findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY2(opened, button);
        QVERIFY(!polling);
        QVERIFY(main.statusTimer()->isActive());
        if (expected) QCOMPARE(opened, expected);
    };
    // The first opening only checks that a window opened; the second must give the launcher's own
    // window, so the window is reused.
    openBy("Bt_OnOff_Config", static_cast<ui::TF_OnOff_Config*>(nullptr));
    openBy("Bt_OnOff_Config", &launcher.onOffWindow());
    openBy("Bt_IO_Ports", &launcher.outputWindow());
    // Nothing was changed, so no window asked anything on closing.
    QVERIFY(prompter.texts().empty());
    main.close();
}

void ActionWindowsTest::f1OpensEachWindowsHelpTopic() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable table;
    ui::TF_OnOff_Config onOffWindow(table, d.device, d.prompter);
    ui::TF_OutputAction outputWindow(table, d.device, d.prompter);
    std::vector<int> opened;
    auto record = [&](int topic) { opened.push_back(topic); };
    onOffWindow.setHelpOpener(record);
    outputWindow.setHelpOpener(record);
    // The editor of each window opens its window's topic.
    const std::pair<QWidget*, int> windows[] = {{&onOffWindow, 60502000},
                                                {&onOffWindow.editor(), 60502000},
                                                {&outputWindow, 60503000},
                                                {&outputWindow.editor(), 60503000}};
    // Each F1 must open exactly one topic, the expected one.
    for (const auto& [window, topic] : windows) {
        opened.clear();
        QTest::keyClick(window, Qt::Key_F1);
        QCOMPARE(opened, std::vector<int>{topic});
    }
}

// Through the registry header this registers the class under "test_actionwindows" instead of
// defining main().
QTEST_MAIN(ActionWindowsTest)
#include "test_actionwindows.moc"
