#pragma once
// What the two action list windows and the two editors have in common: the
// capture button's timer, the grid with its "nothing defined" panel, the
// question on closing, and F1.
#include <QString>
#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

#include "actions/ActionStorage.h"
#include "actions/KeyCapture.h"
#include "device/Device.h"
#include "util/Prompter.h"
#include "util/ui/QtText.h"

namespace rivo::ui {

// The capture button's two captions, in both editors.
inline constexpr const char* kGetCode = "Code empfangen";
inline constexpr const char* kCancelCapture = "Abbrechen";

class TickTimer;


// The editors' key-code capture and input-pin reception, polled by a timer
// named "Timer1" (200 ms). What arrives is handed to the callbacks; the
// timer runs exactly while the capture wants ticks.
class CaptureTimer {
public:
    CaptureTimer(device::Device& device, actions::CaptureConfig config, QObject* parent);
    ~CaptureTimer();
    CaptureTimer(const CaptureTimer&) = delete;
    CaptureTimer& operator=(const CaptureTimer&) = delete;

    std::function<void(const actions::T6ByteArray&)> onCode;
    std::function<void(int pin)> onPin;

    // Called when the dialog is shown: the port and the versions may have
    // changed since (a reconnect).
    void refreshLink() { capture_.setLink(actions::deviceLink(device_)); }
    actions::CaptureState state() const { return capture_.state(); }
    bool polling() const;

    bool start();
    bool cancel();
    bool startPinReception();
    bool cancelPinReception();
    // Closing the dialog: stops polling and the device's reporting.
    void close();

private:
    void follow();
    device::Device& device_;
    actions::KeyCodeCapture capture_;
    TickTimer* timer_;
};

// Fills a table window's grid: one row per entry and at least one; the
// panel over the grid shows while there is no entry. Selects row `index`,
// or the last row when that is past the end.
void fillGrid(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows, int index, QWidget* emptyPanel);
int selectedRow(const QTableWidget* grid);
// Sets the headers and makes each column at least `minWidth` wide and wide
// enough for its header and for `widest`, its widest possible text; the
// grid is made wide enough to show every column.
struct GridColumn {
    const char* header;
    int minWidth;
    const char* widest;
};
void setUpGrid(QTableWidget* grid, const std::vector<GridColumn>& columns);

// "Hinzufügen" near the memory limit: refused with a message, or asked
// with the window's own question. True when the editor may open.
bool mayAdd(actions::AddCheck check, const char* nearFullQuestion, util::Prompter& prompter);
// "Löschen": true when the user confirms.
bool confirmDelete(util::Prompter& prompter);

// The question both list windows ask when closing with changes. True when
// the window may close: nothing changed, "Nein", or the write succeeded.
// A failed write is reported (with the warning that the device may hold a
// part of the table) and keeps the window open with the changes.
bool closeWithTransfer(bool changed, device::Device& device, const actions::ActionTable& table,
                       util::Prompter& prompter);

}  // namespace rivo::ui
