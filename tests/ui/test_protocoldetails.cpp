// The protocol details editor against the stand-in receiver: what it shows
// in user units, the checks on leaving a field, and what "Speichern" sends.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "RemoteUiSupport.h"
#include "SimDevice.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolDetails.h"
#include "remote/ui/TF_ProtocolDetails.h"

using namespace rivo;
using rivo::test::SimDevice;
using rivo::ui::TF_ProtocolDetails;

namespace {

// Starts the receiver with the given firmware and gives the same number to the device object and
// to the analysis state, so the dialog and the receiver agree on it; 32 is the default, and 33 is
// used where the repeat settings button must show.
struct Fixture {
    explicit Fixture(int firmware = 32) : d({"--firmware", std::to_string(firmware)}) {
        test::loadDefinitions(state);
        d.device.FirmwareVersion = firmware;
        state.FirmwareVersion = static_cast<std::uint8_t>(firmware);
    }
    // Each call makes a new dialog, and the unique_ptr destroys the one before it; the protocol
    // goes into the state before the dialog is made from that state.
    void open(const analysis::TProtocol& p) {
        state.CurrentProtocol = p;
        dialog = std::make_unique<TF_ProtocolDetails>(state, d.device, d.prompter);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }
    QLineEdit* edit(const char* name) const { return dialog->findChild<QLineEdit*>(name); }
    bool visible(const char* name) const { return dialog->findChild<QWidget*>(name)->isVisible(); }
    // Replaces the text as typed, then leaves the box for another one.
    void type(const char* name, const QString& text, const char* next = "Ed_ToggleBit") {
        QLineEdit* e = edit(name);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        // Backspace over the whole selection empties the box, so an empty text leaves the box
        // empty, the case the range check answers with "0".
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        // Moving the focus away runs the field's check on leaving; callers pick another target
        // when the field is Ed_ToggleBit itself.
        edit(next)->setFocus(Qt::TabFocusReason);
    }
    SimDevice d;
    analysis::AnalysisState state;
    std::unique_ptr<TF_ProtocolDetails> dialog;
};

// Coding 2 at 42.3 µs per tick: the 10-tick header pulse shows as 423 and the 40-tick one-space as
// 1692. The mask text shows the last byte first, so {01,0,0,0,FF,FF} reads FF.FF.00.00.00.01.
analysis::TProtocol pdmProtocol() {
    analysis::TProtocol p;
    p.Coding = 2;
    p.Modulation = analysis::PDM;
    p.Bits = 32;
    p.Header = {10, 100};
    p.Zero = {13, 13};
    p.One = {13, 40};
    p.CodeCount = 2;
    p.EPS = 5;
    p.Pause = 36;
    p.Mask = {0x01, 0, 0, 0, 0xFF, 0xFF};
    return p;
}

}  // namespace

class ProtocolDetailsTest : public QObject {
    Q_OBJECT

private slots:
    void showsUserUnits();
    void ticksShowAsTruncatedWholeMicros();
    void savedValuesReachTheDevice();
    void speichernWithoutChangesSendsNothing();
    void leavingAFieldChecksItsRange_data();
    void leavingAFieldChecksItsRange();
    void noCheckWhileAbbrechenIsUnderThePointer();
    void codeCountKeysAndEnabledBits();
    void pagePerModulation_data();
    void pagePerModulation();
    void serialLengthRefusedKeepsTheDialogOpen();
    void repeatSettingsOkCountsAsAChange();
};

// On firmware 32 the key pause field shows and the repeat settings button is hidden; a dialog that
// was only opened counts as unchanged.
void ProtocolDetailsTest::showsUserUnits() {
    Fixture f;
    QVERIFY(f.d.ready());
    f.open(pdmProtocol());
    QCOMPARE(f.edit("Ed_PHead")->text(), QString("423"));
    QCOMPARE(f.edit("Ed_Delay")->text(), QString("200"));
    QCOMPARE(f.edit("Ed_Mask")->text(), QString("FF.FF.00.00.00.01"));
    QCOMPARE(f.edit("Ed_1_S_PDM")->text(), QString("1692"));
    QCOMPARE(f.dialog->findChild<QLabel*>("Lb_Protocol")->text(), QString::fromStdString(f.state.Codings[2].Protocolname));
    QCOMPARE(f.dialog->findChild<QComboBox*>("Cmb_Modulation")->currentText(), QString("Pulse Distance Modulation"));
    QVERIFY(f.visible("Ed_Delay"));
    QVERIFY(!f.visible("Bt_RepeatSettings"));
    QVERIFY(!f.dialog->detailsChanged());
}

// Tick counts whose µs figure is a whole number (90 × 42.3 = 3807) show
// exactly that, not one less.
void ProtocolDetailsTest::ticksShowAsTruncatedWholeMicros() {
    Fixture f;
    QVERIFY(f.d.ready());
    auto p = pdmProtocol();
    p.Header = {180, 90};
    p.Separator = 170;
    p.One.Space = 190;
    p.Two.Space = 3;  // 126.9
    f.open(p);
    // Each value is the tick count × 42.3, truncated: 180 → 7614, 170 → 7191, 190 → 8037, and 3 →
    // 126.9 → 126.
    const std::pair<const char*, const char*> pdm[] = {
        {"Ed_PHead", "7614"}, {"Ed_SHead", "3807"}, {"Ed_Separator", "7191"}, {"Ed_1_S_PDM", "8037"}, {"Ed_2_S_PDM", "126"}};
    for (const auto& [name, shown] : pdm) QCOMPARE(f.edit(name)->text(), QString(shown));

    // The serial page's total length: pulse and space together, then truncated.
    p.Modulation = analysis::SERIAL;
    // A pulse of 90 shows 3807 on its own, and 90 + 80 = 170 ticks gives the 7191 of Ed_Bitlen.
    p.Zero = {90, 80};
    f.open(p);
    QCOMPARE(f.edit("Ed_0_P_SERIAL")->text(), QString("3807"));
    QCOMPARE(f.edit("Ed_Bitlen")->text(), QString("7191"));
}

void ProtocolDetailsTest::savedValuesReachTheDevice() {
    Fixture f;
    QVERIFY(f.d.ready());
    f.open(pdmProtocol());
    // 430 µs becomes 10 ticks (430 / 42.3 ≈ 10.2). The mask typed as 00FF00000002 is stored in
    // reverse as {02,0,0,0,FF,0}, and the one-space that was not edited stays at 40.
    f.type("Ed_PHead", "430");
    f.type("Ed_Delay", "100");
    f.type("Ed_Mask", "00FF00000002");
    QVERIFY(f.dialog->detailsChanged());
    // The scripted Ok answers the save question; the dialog's result is polled rather than read
    // once after the click.
    f.d.prompter.script({util::Button::Ok});
    f.dialog->findChild<QPushButton*>("Button1")->click();
    QVERIFY(f.d.prompter.contains("Wollen Sie wirklich speichern?"));
    QTRY_COMPARE_WITH_TIMEOUT(f.dialog->result(), int(QDialog::Accepted), 3000);
    const auto stored = test::storedProfile(f.d.sim).protocol;
    QCOMPARE(int(stored.Header.Pulse), 10);
    QCOMPARE(int(stored.Pause), 18);  // 100 ms / 5.5
    QCOMPARE(stored.Mask, (analysis::T6ByteArray{0x02, 0, 0, 0, 0xFF, 0}));
    QCOMPARE(int(stored.One.Space), 40);
}

void ProtocolDetailsTest::speichernWithoutChangesSendsNothing() {
    Fixture f;
    QVERIFY(f.d.ready());
    const auto before = test::storedProfile(f.d.sim);
    f.open(pdmProtocol());  // differs from what the device holds
    f.dialog->findChild<QPushButton*>("Button1")->click();
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    // Nothing was edited, so no question is asked, even though the protocol differs from what the
    // device holds.
    QVERIFY(f.d.prompter.entries().empty());
    // Gives a late write time to reach the receiver's memory before the whole EEPROM is compared.
    QTest::qWait(700);
    QCOMPARE(test::storedProfile(f.d.sim).eeprom, before.eeprom);
}

// Each row types text into a field and expects exactly that one message, or none when the message
// is empty; the bits rows cover both bounds, the bound itself and an empty box.
void ProtocolDetailsTest::leavingAFieldChecksItsRange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("bits low") << "Ed_Bits" << "5" << "Die Anzahl der Bits muss zwischen 6 und 48 liegen.";
    QTest::newRow("bits high") << "Ed_Bits" << "49" << "Die Anzahl der Bits muss zwischen 6 und 48 liegen.";
    QTest::newRow("bits empty") << "Ed_Bits" << "" << "Die Anzahl der Bits muss zwischen 6 und 48 liegen.";
    QTest::newRow("bits ok") << "Ed_Bits" << "48" << "";
    QTest::newRow("separator") << "Ed_Separator" << "10001"
                               << "Der Wert für das Separator-Bit muss zwischen 0 und 10.000 liegen.";
    QTest::newRow("eps") << "Ed_EPS" << "501" << "Der Wert für die Fehlertoleranz muss zwischen 0 und 500 liegen.";
    QTest::newRow("header pulse") << "Ed_PHead" << "10001" << "Die Länge des Pulse muss zwischen 0 und 10.000 liegen.";
    QTest::newRow("bit space") << "Ed_3_S_PDM" << "10001" << "Die Länge der Pause muss zwischen 0 und 10.000 liegen.";
    QTest::newRow("key pause") << "Ed_Delay" << "29" << "Die Tastenpause muss zwischen 30 und 1000 ms liegen.";
}

void ProtocolDetailsTest::leavingAFieldChecksItsRange() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.d.ready());
    auto p = pdmProtocol();
    // Eight codes enable every space box, so Ed_3_S_PDM can take the focus.
    p.CodeCount = 8;
    f.open(p);
    const QByteArray name = field.toLatin1();
    // The focus must move to a box other than the field, or the field is never left.
    f.type(name.constData(), text, field == "Ed_ToggleBit" ? "Ed_Bits" : "Ed_ToggleBit");
    if (message.isEmpty()) {
        QVERIFY(f.d.prompter.entries().empty());
        return;
    }
    QCOMPARE(f.d.prompter.texts(), std::vector<std::string>{message.toStdString()});
    // After the message the focus goes back to the refused field; this is polled.
    QTRY_VERIFY(f.edit(name.constData())->hasFocus());
    // A field left empty is refilled with 0.
    if (text.isEmpty()) QCOMPARE(f.edit(name.constData())->text(), QString("0"));
}

// An Enter event on Abbrechen acts as the pointer resting there; leaving Ed_Bits with 99 then
// gives no message, and cancelling rejects the dialog.
void ProtocolDetailsTest::noCheckWhileAbbrechenIsUnderThePointer() {
    Fixture f;
    QVERIFY(f.d.ready());
    f.open(pdmProtocol());
    auto* cancel = f.dialog->findChild<QPushButton*>("Button2");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(cancel, &enter);
    f.type("Ed_Bits", "99");
    QVERIFY(f.d.prompter.entries().empty());
    cancel->click();
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
}

// Typing 9 over the selected count is refused at once and the box goes back to the protocol's 2;
// the box takes a single digit, so "35" ends as "3". With three codes only the space boxes 0 to 2
// are enabled, and the label of code 5 is greyed.
void ProtocolDetailsTest::codeCountKeysAndEnabledBits() {
    Fixture f;
    QVERIFY(f.d.ready());
    f.open(pdmProtocol());
    QLineEdit* count = f.edit("Ed_CodeCount");
    count->setFocus();
    count->selectAll();
    QTest::keyClick(count, Qt::Key_9);
    QVERIFY(f.d.prompter.contains("Der CodeCount muss zwischen 2 und 8 liegen!"));
    QCOMPARE(count->text(), QString("2"));
    QTest::keyClick(count, Qt::Key_Backspace);
    QTest::keyClicks(count, "35");  // one digit only
    QCOMPARE(count->text(), QString("3"));
    for (int n = 0; n < 8; ++n) {
        const QByteArray name = QStringLiteral("Ed_%1_S_PDM").arg(n).toLatin1();
        QCOMPARE(f.edit(name.constData())->isEnabled(), n < 3);
    }
    QCOMPARE(f.dialog->findChild<QLabel*>("Lb_5_S_PDM")->styleSheet().contains("128,128,128"), true);
}

// Modulations 4 and 11 have no page, so all five panels stay hidden; the empty page string matches
// none of the names.
void ProtocolDetailsTest::pagePerModulation_data() {
    QTest::addColumn<int>("modulation");
    QTest::addColumn<QString>("page");
    for (auto [m, page] : std::initializer_list<std::pair<int, const char*>>{
             {1, "Pnl_PDM"}, {9, "Pnl_PDM"}, {2, "Pnl_PWM"}, {3, "Pnl_RC"}, {5, "Pnl_RC"}, {6, "Pnl_RC"},
             {7, "Pnl_SERIAL"}, {8, "Pnl_SERIAL"}, {0, "Pnl_RAW"}, {10, "Pnl_RAW"}, {4, ""}, {11, ""}})
        QTest::addRow("%d", m) << m << QString(page);
}

void ProtocolDetailsTest::pagePerModulation() {
    QFETCH(int, modulation);
    QFETCH(QString, page);
    // On firmware 33 the repeat settings button shows and the key pause field is hidden, whatever
    // the modulation.
    Fixture f(33);
    QVERIFY(f.d.ready());
    auto p = pdmProtocol();
    p.Modulation = static_cast<std::uint8_t>(modulation);
    f.open(p);
    for (const char* name : {"Pnl_PDM", "Pnl_PWM", "Pnl_RC", "Pnl_SERIAL", "Pnl_RAW"})
        QCOMPARE(f.visible(name), page == name);
    const bool raw = page == "Pnl_RAW";
    QCOMPARE(f.edit("Ed_Bits")->isEnabled(), !raw);
    // The RAW page blanks the mask, which shows as empty or as the bare dot separators.
    QCOMPARE(f.edit("Ed_Mask")->text().isEmpty() || f.edit("Ed_Mask")->text() == "....." , raw);
    QCOMPARE(f.edit("Ed_CodeCount")->isEnabled(), !raw && page != "Pnl_SERIAL");
    QVERIFY(f.visible("Bt_RepeatSettings"));
    QVERIFY(!f.visible("Ed_Delay"));
}

// A 423 µs pulse with a 465 µs bit length is refused on save with kSerialTooShort. The dialog
// stays open with Speichern still enabled, and the EEPROM is unchanged after the wait.
void ProtocolDetailsTest::serialLengthRefusedKeepsTheDialogOpen() {
    Fixture f;
    QVERIFY(f.d.ready());
    const auto before = test::storedProfile(f.d.sim);
    auto p = pdmProtocol();
    p.Modulation = analysis::SERIAL;
    p.Zero = {10, 10};
    f.open(p);
    f.type("Ed_0_P_SERIAL", "423", "Ed_Bits");
    f.type("Ed_Bitlen", "465", "Ed_Bits");
    f.d.prompter.script({util::Button::Ok});
    f.dialog->findChild<QPushButton*>("Button1")->click();
    QVERIFY(f.d.prompter.contains(remote::kSerialTooShort));
    QVERIFY(f.dialog->isVisible());
    QVERIFY(f.dialog->findChild<QPushButton*>("Button1")->isEnabled());
    QTest::qWait(700);
    QCOMPARE(test::storedProfile(f.d.sim).eeprom, before.eeprom);
}

// The runner takes the place of the repeat settings dialog. False leaves detailsChanged unset;
// true writes 77 into the state's protocol, which Speichern must then carry to the device. Each
// pass builds a fresh Fixture.
void ProtocolDetailsTest::repeatSettingsOkCountsAsAChange() {
    for (bool ok : {false, true}) {
        Fixture f(33);
        QVERIFY(f.d.ready());
        f.open(pdmProtocol());
        f.dialog->setRepeatSettingsRunner([&] {
            if (ok) f.state.CurrentProtocol.RepeatDelay = 77;
            return ok;
        });
        f.dialog->findChild<QPushButton*>("Bt_RepeatSettings")->click();
        QCOMPARE(f.dialog->detailsChanged(), ok);
        if (!ok) continue;
        // The new values reach the device with the editor's save.
        f.d.prompter.script({util::Button::Ok});
        f.dialog->findChild<QPushButton*>("Button1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.dialog->result(), int(QDialog::Accepted), 3000);
        QCOMPARE(int(test::storedProfile(f.d.sim).protocol.RepeatDelay), 77);
    }
}

QTEST_MAIN(ProtocolDetailsTest)
#include "test_protocoldetails.moc"
