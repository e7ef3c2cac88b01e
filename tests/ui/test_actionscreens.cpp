// The power on/off window, the output action window and both editors, empty
// and filled, with a mismatched row, and on each editor page: no label,
// button, grid header or cell text is cut off. With RIVO_SCREENSHOT_DIR set,
// each is also saved as a PNG there.
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include "ActionUiSupport.h"
#include "ScreenCheck.h"
#include "SimDevice.h"
#include "actions/ActionStorage.h"
#include "actions/ui/TF_EditOnOffAction.h"
#include "actions/ui/TF_EditOutputAction.h"
#include "actions/ui/TF_OnOff_Config.h"
#include "actions/ui/TF_OutputAction.h"

using namespace rivo;
using actions::TAction;
using actions::TOnOff;

namespace {

// Header and cell texts wider than their column.
QStringList cutCells(QTableWidget* grid) {
    QStringList out;
    const QFontMetrics cells(grid->font());
    const QFontMetrics headers(grid->horizontalHeader()->font());
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int width = grid->columnWidth(c);
        const QString header = grid->horizontalHeaderItem(c)->text();
        if (headers.horizontalAdvance(header) + 8 > width) out << header;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (auto* item = grid->item(r, c); item && cells.horizontalAdvance(item->text()) + 4 > width)
                out << item->text();
    }
    // The last column must lie inside the grid, not behind a scroll bar.
    if (grid->horizontalHeader()->length() > grid->viewport()->width() + 1) out << "columns wider than the grid";
    return out;
}

void shootGrid(QWidget* window, const QString& name) {
    test::shoot(window, name);
    auto* grid = window->findChild<QTableWidget*>("StringGrid1");
    QVERIFY2(cutCells(grid).isEmpty(), qPrintable(name + ": " + cutCells(grid).join(", ")));
}

}  // namespace

class ActionScreensTest : public QObject {
    Q_OBJECT
private slots:
    void powerWindowAndEditor();
    void outputWindowAndEditor();
};

void ActionScreensTest::powerWindowAndEditor() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable table;
    ui::TF_OnOff_Config w(table, d.device, d.prompter);
    w.show();
    shootGrid(&w, "actions_onoff_empty");
    w.hide();

    actions::ActionTable filled;
    filled.OnOffActions = {TOnOff{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, 1, 1},
                           TOnOff{actions::kAnyCode, 3, 2 | 8},
                           TOnOff{{0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD}, 2, 4},
                           TOnOff{{0x12, 0x34, 0, 0, 0, 0}, 0, 0}};
    QVERIFY(test::putTable(d, filled));
    w.show();
    shootGrid(&w, "actions_onoff_filled");

    ui::TF_EditOnOffAction& e = w.editor();
    e.CurrentOnOff = filled.OnOffActions[0];
    e.show();
    test::shoot(&e, "actions_onoff_editor");
    e.findChild<QPushButton*>("Bt_getCode")->click();
    test::shoot(&e, "actions_onoff_editor_capturing");
    e.reject();
    e.findChild<QPushButton*>("Bt_getCode")->click();  // ends the capture the editor kept
    e.CurrentOnOff = filled.OnOffActions[1];
    e.show();
    test::shoot(&e, "actions_onoff_editor_allcodes");
    e.reject();
    w.hide();
}

void ActionScreensTest::outputWindowAndEditor() {
    test::SimDevice d;
    QVERIFY(d.ready());
    actions::ActionTable table;
    ui::TF_OutputAction w(table, d.device, d.prompter);
    w.show();
    shootGrid(&w, "actions_output_empty");
    w.hide();

    actions::ActionTable filled;
    filled.PinDirections = 0x0C;  // pins 3 and 4 inputs
    filled.PinInvert = 0x01;
    filled.OutputActions = {
        test::entry({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, 0, 0, 0, 0, 0, 0, 0, 0),
        test::entry(actions::kAnyCode, 0, 1, 1, 1, 2, 1, 127, 128 + 127),
        test::entry({0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD}, 0, 2, 1, 2, 1, 2, 5, 128 + 3),  // on the input pin 3
        test::entry({0x01, 0x02, 0x03, 0, 0, 0}, 1, 3, 0, 0, 0, 0, 0, 0),
        test::entry({0x04, 0x05, 0, 0, 0, 0}, 1, 7, 0, 0, 0, 0, 0, 0),  // input event on the output pin 8
    };
    QVERIFY(test::putTable(d, filled));
    w.show();
    shootGrid(&w, "actions_output_filled");
    w.findChild<QTableWidget*>("StringGrid1")->selectRow(2);
    shootGrid(&w, "actions_output_mismatch_selected");

    ui::TF_EditOutputAction& e = w.editor();
    e.PinDirections = filled.PinDirections;
    e.CurrentAction = filled.OutputActions[1];
    e.show();
    test::shoot(&e, "actions_output_editor_output");
    const QSize outputPage = e.size();
    e.findChild<QRadioButton*>("Radio_Input")->click();
    test::shoot(&e, "actions_output_editor_input");
    // Switching pages keeps the dialog's size.
    QCOMPARE(e.size(), outputPage);
    e.findChild<QPushButton*>("Bt_receiveInputPin")->click();
    test::shoot(&e, "actions_output_editor_input_receiving");
    e.reject();
    e.CurrentAction = filled.OutputActions[0];
    e.show();
    e.findChild<QPushButton*>("Bt_getCode")->click();
    test::shoot(&e, "actions_output_editor_output_capturing");
    e.reject();
    w.hide();
}

QTEST_MAIN(ActionScreensTest)
#include "test_actionscreens.moc"
