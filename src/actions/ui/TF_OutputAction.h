#pragma once
// "Schalt-Aktionen definieren": the output actions and input events of the
// device's action table, and the direction and inversion of the eight I/O
// pins. Read from the device each time it is shown; rows whose pin is
// configured the other way are drawn in red and explain themselves when
// clicked; written back, with the power entries, when the user agrees on
// closing.
#include <QDialog>
#include <functional>
#include <memory>

#include "actions/ActionTable.h"
#include "device/Device.h"
#include "util/Prompter.h"

namespace Ui {
class TF_OutputAction;
}
class QAbstractButton;

namespace rivo::ui {

class TF_EditOutputAction;

class TF_OutputAction : public QDialog {
    Q_OBJECT
public:
    // The colours of the grid: the selected row, and rows that never trigger.
    static constexpr unsigned kSelectedBackground = 0x3399FF;
    static constexpr unsigned kMismatchText = 0xFF0000;
    static constexpr unsigned kMismatchBackground = 0xF99090;

    TF_OutputAction(actions::ActionTable& table, device::Device& device, util::Prompter& prompter,
                    QWidget* parent = nullptr);
    ~TF_OutputAction() override;

    void setHelpOpener(std::function<void(int)> open);
    TF_EditOutputAction& editor() { return *editor_; }
    bool changed() const { return ActionsChanged; }
    int memorySize() const { return ActionMemorySize; }

    void FormShow();
    void showList(int index);
    void showPinConfig();
    void showInvertState();
    void Bt_AddClick();
    void Bt_EditClick();
    void Bt_DelClick();
    void Radio_In_1Click();
    void chkInvert1Click();
    // A press on a grid row: the mismatch message when the row never triggers.
    void rowPressed(int row);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* pinControl(const char* prefix, int pin) const;
    void enableInvertBoxes();

    std::unique_ptr<Ui::TF_OutputAction> ui_;
    actions::ActionTable& table_;
    device::Device& device_;
    util::Prompter& prompter_;
    TF_EditOutputAction* editor_;
    std::function<void(int)> openHelp_;
    int ActionMemorySize = 0;
    bool ActionsChanged = false;
    bool leftPress_ = false;
};

}  // namespace rivo::ui
