/*
 * Lists the output actions and input events of the shared ActionTable in a grid and edits them
 * through one owned TF_EditOutputAction. Beside the grid sit the pin direction and inversion
 * controls of the same table. Each show reads the table from the device, redraws grid, radio
 * buttons and inversion boxes, and clears ActionsChanged; any change to an entry, a direction or
 * an inversion sets that flag, which done passes to closeWithTransfer. Each row carries a mismatch
 * flag computed against PinDirections, which MismatchDelegate paints and rowPressed explains on a
 * left click.
 */
#include "actions/ui/TF_OutputAction.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "actions/ActionStorage.h"
#include "actions/ActionTexts.h"
#include "actions/ui/ActionsUiSupport.h"
#include "util/ui/HelpKey.h"
#include "actions/ui/TF_EditOutputAction.h"
#include "ui_TF_OutputAction.h"

namespace rivo::ui {

namespace {

// A per-cell flag stored by showList on every cell of a row and read back by the delegate.
constexpr int kMismatchRole = Qt::UserRole + 1;

// Draws every cell itself: the row colours say whether the entry can ever
// trigger with the pins as configured, selected or not.
class MismatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const bool mismatch = index.data(kMismatchRole).toBool();
        // A selected row always gets kSelectedBackground; unselected, a mismatched row gets
        // kMismatchBackground and any other row white.
        QColor background = selected ? QColor(TF_OutputAction::kSelectedBackground)
                            : mismatch ? QColor(TF_OutputAction::kMismatchBackground)
                                       : QColor(Qt::white);
        // A selected mismatched row keeps kMismatchText, because only its text colour then sets it
        // apart from other selected rows.
        QColor text = mismatch && selected ? QColor(TF_OutputAction::kMismatchText)
                      : selected           ? QColor(Qt::white)
                                           : QColor(Qt::black);
        // save and restore keep pen and font changes from reaching the next cell.
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(text);
        painter->setFont(option.font);
        // Only the display text is drawn, 2 pixels in from each side, left-aligned and vertically
        // centred.
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

}  // namespace

TF_OutputAction::TF_OutputAction(actions::ActionTable& table, device::Device& device, util::Prompter& prompter,
                                 QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_OutputAction>()),
      table_(table),
      device_(device),
      prompter_(prompter),
      editor_(new TF_EditOutputAction(device, prompter, this)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QTableWidget* grid = ui_->StringGrid1;
    // The delegate has the grid as its parent and is deleted with it.
    grid->setItemDelegate(new MismatchDelegate(grid));
    const auto& h = actions::kActionHeaders;
    // With a minimum width of 0, each column's width comes only from its header and the sample
    // text beside it.
    setUpGrid(grid, {{h[0], 0, "DDDDDDDDDDDD"},
                     {h[1], 0, "Output"},
                     {h[2], 0, "  8"},
                     {h[3], 0, "Control"},
                     {h[4], 0, "wenn PC aus"},
                     {h[5], 0, "Ein+Aus"},
                     {h[6], 0, "Grün"},
                     {h[7], 0, "127 min"},
                     {h[8], 0, "127 min"}});

    // Only a left-button press explains a row; keyboard moves do not.
    grid->viewport()->installEventFilter(this);
    // cellPressed comes after the viewport's press has passed eventFilter, which set leftPress_.
    // Clearing it here lets each flag serve one press only.
    connect(grid, &QTableWidget::cellPressed, this, [this](int row, int) {
        if (leftPress_) rowPressed(row);
        leftPress_ = false;
    });
    // A double-click goes through Bt_EditClick, which checks whether Bt_Edit is enabled, so it is
    // refused while the table is read-only.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { Bt_EditClick(); });
    connect(ui_->Bt_Add, &QPushButton::clicked, this, [this] { Bt_AddClick(); });
    connect(ui_->Bt_Edit, &QPushButton::clicked, this, [this] { Bt_EditClick(); });
    connect(ui_->Bt_Del, &QPushButton::clicked, this, [this] { Bt_DelClick(); });
    connect(ui_->Bt_Close, &QPushButton::clicked, this, &QDialog::accept);
    // Buttons are found by name for pins 1 to kPinCount. clicked, unlike toggled, fires only on
    // user clicks, so FormShow's setChecked calls change nothing in the table.
    for (int pin = 1; pin <= actions::kPinCount; ++pin) {
        for (const char* prefix : {"Radio_In_", "Radio_Out_"})
            connect(pinControl(prefix, pin), &QAbstractButton::clicked, this, [this] { Radio_In_1Click(); });
        connect(pinControl("chkInvert", pin), &QAbstractButton::clicked, this, [this] { chkInvert1Click(); });
    }
    // The grid is filled once before measuring, so the fixed size fits its rows and the empty
    // panel.
    showList(0);
    adjustSize();
    setFixedSize(sizeHint());
}

TF_OutputAction::~TF_OutputAction() = default;

void TF_OutputAction::setHelpOpener(std::function<void(int)> open) {
    // A copy stays for this window's F1; the moved original goes to the editor.
    openHelp_ = open;
    editor_->setHelpOpener(std::move(open));
}

QAbstractButton* TF_OutputAction::pinControl(const char* prefix, int pin) const {
    // The name is the prefix followed by the pin number, e.g. "Radio_In_" and 3 give "Radio_In_3";
    // the loops expect one button under each such name.
    return findChild<QAbstractButton*>(QString("%1%2").arg(prefix).arg(pin));
}

void TF_OutputAction::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_OutputAction::FormShow() {
    // Recomputed on every show, because the versions can change with a reconnect.
    ActionMemorySize = actions::ActionMemorySize(device_.DeviceVersion, device_.FirmwareVersion);
    // Whatever is shown may go back whole: read twice.
    actions::readActionsTwice(actions::deviceLink(device_), table_, prompter_);
    // Drawn after the read, since the row colours depend on the PinDirections just read.
    showList(0);
    showPinConfig();
    showInvertState();
    // A table that was not read whole cannot be written back without losing
    // the entries it lacks, so nothing in it can be changed.
    const bool editable = table_.ReadComplete;
    for (QPushButton* b : {ui_->Bt_Add, ui_->Bt_Edit, ui_->Bt_Del}) b->setEnabled(editable);
    // The pin controls are disabled too, as directions and inversion belong to the same table.
    ui_->Grp_Pins->setEnabled(editable);
    ActionsChanged = false;
}

void TF_OutputAction::showList(int index) {
    std::vector<std::vector<std::string>> rows;
    for (const actions::TAction& a : table_.OutputActions) {
        const auto texts = actions::actionRowTexts(a);
        rows.emplace_back(texts.begin(), texts.end());
    }
    QTableWidget* grid = ui_->StringGrid1;
    fillGrid(grid, rows, index, ui_->Pnl_NoAction);
    // Only entry rows get the flag; the placeholder row of an empty table is never marked.
    for (int r = 0; r < static_cast<int>(table_.OutputActions.size()); ++r) {
        const bool mismatch = actions::rowMismatch(table_.OutputActions[static_cast<std::size_t>(r)],
                                                   table_.PinDirections) != actions::Mismatch::None;
        for (int c = 0; c < grid->columnCount(); ++c) grid->item(r, c)->setData(kMismatchRole, mismatch);
    }
}

void TF_OutputAction::rowPressed(int row) {
    if (row < 0 || row >= static_cast<int>(table_.OutputActions.size())) return;
    const auto m = actions::rowMismatch(table_.OutputActions[static_cast<std::size_t>(row)], table_.PinDirections);
    // A row without a mismatch is pressed silently.
    if (m != actions::Mismatch::None) prompter_.message(actions::mismatchMessage(m), util::Icon::Warning);
}

void TF_OutputAction::showPinConfig() {
    // Setting the buttons sends no click, so the stored byte stays as read.
    for (int pin = 1; pin <= actions::kPinCount; ++pin) {
        // Pin numbers start at 1 and bits at 0, so pin 1 is bit 0.
        const bool input = actions::pinIsInput(table_.PinDirections, pin - 1);
        pinControl(input ? "Radio_In_" : "Radio_Out_", pin)->setChecked(true);
    }
    // The inversion boxes depend on the directions, so they are refreshed with them.
    enableInvertBoxes();
}

void TF_OutputAction::showInvertState() {
    for (int pin = 1; pin <= actions::kPinCount; ++pin)
        pinControl("chkInvert", pin)->setChecked((table_.PinInvert >> (pin - 1)) & 1u);
}

void TF_OutputAction::enableInvertBoxes() {
    // Below firmware 2.0 the inversion is never written, so it is not offered.
    const bool writable = actions::pinInversionWritable(device_.FirmwareVersion);
    for (int pin = 1; pin <= actions::kPinCount; ++pin)
        pinControl("chkInvert", pin)
            ->setEnabled(writable && !actions::pinIsInput(table_.PinDirections, pin - 1));
}

void TF_OutputAction::Radio_In_1Click() {
    // The byte is rebuilt from all "In" buttons: "In" checked for pins 2 and 4 gives bits 1 and 3,
    // that is 10.
    std::uint8_t directions = 0;
    for (int pin = 1; pin <= actions::kPinCount; ++pin)
        if (pinControl("Radio_In_", pin)->isChecked()) directions |= static_cast<std::uint8_t>(1u << (pin - 1));
    // Only a real change marks the table and recomputes the row colours, keeping the current
    // selection.
    if (directions != table_.PinDirections) {
        table_.PinDirections = directions;
        ActionsChanged = true;
        showList(selectedRow(ui_->StringGrid1));
    }
    enableInvertBoxes();
}

void TF_OutputAction::chkInvert1Click() {
    // Built like the direction byte. The grid is not redrawn, because rowMismatch reads only the
    // directions.
    std::uint8_t invert = 0;
    for (int pin = 1; pin <= actions::kPinCount; ++pin)
        if (pinControl("chkInvert", pin)->isChecked()) invert |= static_cast<std::uint8_t>(1u << (pin - 1));
    if (invert != table_.PinInvert) {
        table_.PinInvert = invert;
        ActionsChanged = true;
    }
}

void TF_OutputAction::Bt_AddClick() {
    if (!mayAdd(actions::checkAddAction(actions::countUsedActionMemory(table_), ActionMemorySize),
                actions::texts::kMemoryNearFullAction, prompter_))
        return;
    // The editor opens on the kind of entry it showed last.
    editor_->CurrentAction = actions::clearAktAction(editor_->CurrentAction.InOut);
    // The editor checks against the directions as they stand here, including changes not yet
    // written.
    editor_->PinDirections = table_.PinDirections;
    if (editor_->exec() != QDialog::Accepted) return;
    const int end = static_cast<int>(table_.OutputActions.size());
    actions::insertAction(table_.OutputActions, end, editor_->CurrentAction);
    showList(end);
    ActionsChanged = true;
}

void TF_OutputAction::Bt_EditClick() {
    const int row = selectedRow(ui_->StringGrid1);
    // Bt_Edit's enabled state guards the double-click path, which bypasses the disabled button.
    if (!ui_->Bt_Edit->isEnabled() || row < 0 || row >= static_cast<int>(table_.OutputActions.size())) return;
    editor_->CurrentAction = table_.OutputActions[static_cast<std::size_t>(row)];
    editor_->PinDirections = table_.PinDirections;
    if (editor_->exec() != QDialog::Accepted) return;
    table_.OutputActions[static_cast<std::size_t>(row)] = editor_->CurrentAction;
    showList(row);
    ActionsChanged = true;
}

void TF_OutputAction::Bt_DelClick() {
    const int row = selectedRow(ui_->StringGrid1);
    if (row < 0 || row >= static_cast<int>(table_.OutputActions.size())) return;
    if (!confirmDelete(prompter_)) return;
    // Keeping the index selects the entry that moved up, or the new last row when the last was
    // deleted.
    actions::delAction(table_.OutputActions, row);
    showList(row);
    ActionsChanged = true;
}

void TF_OutputAction::done(int result) {
    // When the window must stay open, QDialog::done is not called and ActionsChanged keeps its
    // value.
    if (!closeWithTransfer(ActionsChanged, device_, table_, prompter_)) return;
    ActionsChanged = false;
    QDialog::done(result);
}

bool TF_OutputAction::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress)
        leftPress_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    return QDialog::eventFilter(watched, event);
}

void TF_OutputAction::keyPressEvent(QKeyEvent* event) {
    if (openHelpOnF1(this, event, openHelp_)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace rivo::ui
