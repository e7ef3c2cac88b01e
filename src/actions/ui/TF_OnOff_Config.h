#pragma once
// "Ein-/Ausschalten": the power on/off entries of the device's action table.
// Read from the device each time it is shown; added, changed and deleted
// here through the editor; written back, with the pins and the output
// actions, when the user agrees on closing.
#include <QDialog>
#include <functional>
#include <memory>

#include "actions/ActionTable.h"
#include "device/Device.h"
#include "util/Prompter.h"

namespace Ui {
class TF_OnOff_Config;
}

namespace rivo::ui {

class TF_EditOnOffAction;

class TF_OnOff_Config : public QDialog {
    Q_OBJECT
public:
    TF_OnOff_Config(actions::ActionTable& table, device::Device& device, util::Prompter& prompter,
                    QWidget* parent = nullptr);
    ~TF_OnOff_Config() override;

    void setHelpOpener(std::function<void(int)> open);
    TF_EditOnOffAction& editor() { return *editor_; }
    bool changed() const { return OnOffChanged; }
    int memorySize() const { return ActionMemorySize; }

    void FormShow();
    void showList(int index);
    void Bt_AddClick();
    void Bt_EditClick();
    void Bt_DelClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TF_OnOff_Config> ui_;
    actions::ActionTable& table_;
    device::Device& device_;
    util::Prompter& prompter_;
    TF_EditOnOffAction* editor_;
    std::function<void(int)> openHelp_;
    int ActionMemorySize = 0;
    bool OnOffChanged = false;
};

}  // namespace rivo::ui
