/*
 * Qt support for the action windows. CaptureTimer couples a KeyCodeCapture to a TickTimer, hands
 * Code and Pin events to the onCode and onPin callbacks, and after each state-changing call uses
 * follow() to run the timer exactly while the machine polls. fillGrid, selectedRow and setUpGrid
 * fill and size the QTableWidget lists. mayAdd, confirmDelete and closeWithTransfer ask the user
 * through a Prompter before adding, deleting or writing the table.
 */
#include "actions/ui/ActionsUiSupport.h"

#include <QHeaderView>
#include <QScrollBar>

#include "actions/ActionTexts.h"
#include "device/WriteCheck.h"
#include "util/ui/TickTimer.h"

namespace rivo::ui {

CaptureTimer::CaptureTimer(device::Device& device, actions::CaptureConfig config, QObject* parent)
    : device_(device), capture_(actions::deviceLink(device), config), timer_(nullptr) {
    // Returns the next delay in milliseconds, or nullopt once capture has stopped polling.
    timer_ = new TickTimer(
        [this]() -> std::optional<int> {
            auto r = capture_.tick();
            if (r.event == actions::KeyCodeCapture::Event::Code && onCode) onCode(r.code);
            if (r.event == actions::KeyCodeCapture::Event::Pin && onPin) onPin(r.pin);
            if (!r.next) return std::nullopt;
            return static_cast<int>(r.next->count());
        },
        parent);
    timer_->setObjectName("Timer1");
}

CaptureTimer::~CaptureTimer() = default;

bool CaptureTimer::polling() const { return timer_->active(); }

// Every state-changing wrapper calls this, so the timer follows the machine's polling flag.
void CaptureTimer::follow() {
    if (capture_.polling())
        timer_->start(static_cast<int>(actions::KeyCodeCapture::kPollInterval.count()));
    else
        timer_->stop();
}

bool CaptureTimer::start() {
    bool ok = capture_.start();
    follow();
    return ok;
}

bool CaptureTimer::cancel() {
    bool ok = capture_.cancel();
    follow();
    return ok;
}

bool CaptureTimer::startPinReception() {
    bool ok = capture_.startPinReception();
    follow();
    return ok;
}

bool CaptureTimer::cancelPinReception() {
    bool ok = capture_.cancelPinReception();
    follow();
    return ok;
}

// The timer is stopped first; close then sends the stop commands whatever the polling state.
void CaptureTimer::close() {
    timer_->stop();
    capture_.close();
}

void fillGrid(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows, int index, QWidget* emptyPanel) {
    const int count = static_cast<int>(rows.size());
    grid->clearContents();
    // An empty list still keeps one row of blank items, so that row 0 can be selected and
    // emptyPanel covers it.
    grid->setRowCount(std::max(count, 1));
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c)
            grid->setItem(r, c, new QTableWidgetItem(qs(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->item(0, c)) grid->setItem(0, c, new QTableWidgetItem());
    // The index is clamped: 5 with 3 rows selects row 2, and -1 selects row 0.
    grid->selectRow(std::min(std::max(index, 0), grid->rowCount() - 1));
    emptyPanel->setVisible(count == 0);
}

int selectedRow(const QTableWidget* grid) {
    const auto rows = grid->selectionModel()->selectedRows();
    // With no selected row, falls back to the current row, which may be -1.
    return rows.isEmpty() ? grid->currentRow() : rows.front().row();
}

void setUpGrid(QTableWidget* grid, const std::vector<GridColumn>& columns) {
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(std::max(16, grid->fontMetrics().height() + 2));
    const QFontMetrics cells(grid->font());
    const QFontMetrics headers(grid->horizontalHeader()->font());
    int total = 0;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const GridColumn& col = columns[static_cast<std::size_t>(c)];
        const QString header = QString::fromUtf8(col.header);
        grid->horizontalHeaderItem(c)->setText(header);
        // Each column takes the largest of its minimum, the header text plus 16 and the widest
        // sample cell plus 8.
        const int width = std::max({col.minWidth, headers.horizontalAdvance(header) + 16,
                                    cells.horizontalAdvance(QString::fromUtf8(col.widest)) + 8});
        grid->setColumnWidth(c, width);
        total += width;
    }
    grid->horizontalHeader()->setStretchLastSection(true);
    // The columns' sum plus both frames and the vertical scroll bar, so no column is cut off.
    grid->setMinimumWidth(total + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width());
}

bool mayAdd(actions::AddCheck check, const char* nearFullQuestion, util::Prompter& prompter) {
    switch (check) {
    case actions::AddCheck::Refuse: prompter.message(actions::texts::kMemoryFull, util::Icon::Warning); return false;
    case actions::AddCheck::Ask:
        return prompter.ask(nearFullQuestion, util::Buttons::YesCancel, util::Icon::Question) == util::Button::Yes;
    case actions::AddCheck::Proceed: return true;
    }
    // Reached only for a value outside the enum, which is refused.
    return false;
}

bool confirmDelete(util::Prompter& prompter) {
    return prompter.ask(actions::texts::kDeleteQuestion, util::Buttons::YesNo, util::Icon::Question) ==
           util::Button::Yes;
}

bool closeWithTransfer(bool changed, device::Device& device, const actions::ActionTable& table,
                       util::Prompter& prompter) {
    // Returns true when the window may close: unchanged, declined, or saved Ok; any failed save
    // keeps it open.
    if (!changed) return true;
    if (prompter.ask(actions::texts::kTransferQuestion, util::Buttons::YesNo, util::Icon::Question) !=
        util::Button::Yes)
        return true;
    const auto result = actions::saveActionsToDevice(actions::deviceLink(device), table, prompter);
    if (result == actions::SaveResult::Ok) return true;
    // A table that was not read whole has already said why it is not written.
    if (result != actions::SaveResult::Incomplete)
        prompter.message(actions::texts::kTransferFailed, util::Icon::Error);
    // For results that mayHoldPartialWrite accepts, reportPartialWrite adds its own message.
    if (actions::mayHoldPartialWrite(result)) device::reportPartialWrite(prompter);
    return false;
}

}  // namespace rivo::ui
