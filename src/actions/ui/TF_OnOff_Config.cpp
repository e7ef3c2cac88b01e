/*
 * Lists the on/off entries of the shared ActionTable in a grid and edits them through one
 * TF_EditOnOffAction held as a Qt child. Each show reads the table from the device, disables
 * editing when that read was incomplete and clears OnOffChanged. Add, Edit and Delete change
 * table_.OnOffActions directly, redraw through showList and set OnOffChanged. done hands that flag
 * to closeWithTransfer, which decides about writing back and whether the window may close.
 */
#include "actions/ui/TF_OnOff_Config.h"

#include <QKeyEvent>

#include "actions/ActionStorage.h"
#include "actions/ActionTexts.h"
#include "actions/ui/ActionsUiSupport.h"
#include "util/ui/HelpKey.h"
#include "actions/ui/TF_EditOnOffAction.h"
#include "ui_TF_OnOff_Config.h"

namespace rivo::ui {

TF_OnOff_Config::TF_OnOff_Config(actions::ActionTable& table, device::Device& device, util::Prompter& prompter,
                                 QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_OnOff_Config>()),
      table_(table),
      device_(device),
      prompter_(prompter),
      editor_(new TF_EditOnOffAction(device, prompter, this)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The widths the columns were drawn for, widened where the font needs more.
    setUpGrid(ui_->StringGrid1, {{actions::kOnOffHeaders[0], 90, "DDDDDDDDDDDD"},
                                 {actions::kOnOffHeaders[1], 64, "Ein+Aus"},
                                 {actions::kOnOffHeaders[2], 50, "keine"},
                                 {actions::kOnOffHeaders[3], 49, "keine"}});
    connect(ui_->Bt_Add, &QPushButton::clicked, this, [this] { Bt_AddClick(); });
    connect(ui_->Bt_Edit, &QPushButton::clicked, this, [this] { Bt_EditClick(); });
    connect(ui_->Bt_Del, &QPushButton::clicked, this, [this] { Bt_DelClick(); });
    // accept, like Escape and the title bar's close, ends in the overridden done, where the
    // transfer question is asked.
    connect(ui_->Bt_Close, &QPushButton::clicked, this, &QDialog::accept);
    // The grid is filled once before measuring, so adjustSize sees its rows and the empty panel,
    // and setFixedSize then keeps that size.
    showList(0);
    adjustSize();
    setFixedSize(sizeHint());
}

TF_OnOff_Config::~TF_OnOff_Config() = default;

void TF_OnOff_Config::setHelpOpener(std::function<void(int)> open) {
    // A copy stays for this window's F1; the moved original goes to the editor.
    openHelp_ = open;
    editor_->setHelpOpener(std::move(open));
}

void TF_OnOff_Config::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_OnOff_Config::FormShow() {
    // The same size rule as the output window: both write the same table.
    ActionMemorySize = actions::ActionMemorySize(device_.DeviceVersion, device_.FirmwareVersion);
    // Whatever is shown may go back whole: read twice.
    actions::readActionsTwice(actions::deviceLink(device_), table_, prompter_);
    // A table that was not read whole cannot be written back without losing
    // the entries it lacks, so it is only shown.
    for (QPushButton* b : {ui_->Bt_Add, ui_->Bt_Edit, ui_->Bt_Del}) b->setEnabled(table_.ReadComplete);
    showList(0);
    // What was just read counts as unchanged, even when the previous visit ended with unwritten
    // changes.
    OnOffChanged = false;
}

void TF_OnOff_Config::showList(int index) {
    std::vector<std::vector<std::string>> rows;
    for (const actions::TOnOff& e : table_.OnOffActions) {
        const auto texts = actions::onOffRowTexts(e);
        rows.emplace_back(texts.begin(), texts.end());
    }
    fillGrid(ui_->StringGrid1, rows, index, ui_->Pnl_NoAction);
}

void TF_OnOff_Config::Bt_AddClick() {
    // The used memory is compared with the size set in FormShow; mayAdd either refuses, asks
    // kMemoryNearFullOnOff, or lets the editor open.
    if (!mayAdd(actions::checkAddOnOff(actions::countUsedActionMemory(table_), ActionMemorySize),
                actions::texts::kMemoryNearFullOnOff, prompter_))
        return;
    editor_->CurrentOnOff = actions::clearAktOnOff();
    if (editor_->exec() != QDialog::Accepted) return;
    // New entries go to the end, and that new last row is selected.
    const int end = static_cast<int>(table_.OnOffActions.size());
    actions::insertOnOffAction(table_.OnOffActions, end, editor_->CurrentOnOff);
    showList(end);
    OnOffChanged = true;
}

void TF_OnOff_Config::Bt_EditClick() {
    const int row = selectedRow(ui_->StringGrid1);
    // With no entries the grid still holds its one placeholder row, so row 0 is refused here by
    // the size check, as is -1 for no selection.
    if (row < 0 || row >= static_cast<int>(table_.OnOffActions.size())) return;
    // The editor works on a copy; the table row is replaced only on Accepted.
    editor_->CurrentOnOff = table_.OnOffActions[static_cast<std::size_t>(row)];
    if (editor_->exec() != QDialog::Accepted) return;
    table_.OnOffActions[static_cast<std::size_t>(row)] = editor_->CurrentOnOff;
    showList(row);
    OnOffChanged = true;
}

void TF_OnOff_Config::Bt_DelClick() {
    const int row = selectedRow(ui_->StringGrid1);
    if (row < 0 || row >= static_cast<int>(table_.OnOffActions.size())) return;
    if (!confirmDelete(prompter_)) return;
    actions::delOnOffAction(table_.OnOffActions, row);
    // The same index selects the entry that moved up, or the last one when the last was deleted:
    // deleting row 2 of three leaves rows 0 and 1, and index 2 is clamped to row 1.
    showList(row);
    OnOffChanged = true;
}

void TF_OnOff_Config::done(int result) {
    // When the window must stay open, QDialog::done is not called and OnOffChanged keeps its value
    // for the next attempt.
    if (!closeWithTransfer(OnOffChanged, device_, table_, prompter_)) return;
    OnOffChanged = false;
    QDialog::done(result);
}

void TF_OnOff_Config::keyPressEvent(QKeyEvent* event) {
    if (openHelpOnF1(this, event, openHelp_)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace rivo::ui
