#pragma once
// What "PC ein-/ausschalten" and "Ein- / Ausgänge" in the main window open.
// Both windows edit the one action table of the device, which lives here;
// each window is made once and keeps its state (and its editor's) between
// openings.
#include "actions/ActionTable.h"

namespace rivo::ui {

class TForm1;
class TF_OnOff_Config;
class TF_OutputAction;

class ActionsWindowLauncher {
public:
    explicit ActionsWindowLauncher(TForm1& main) : main_(main) {}
    TF_OnOff_Config& onOffWindow();
    TF_OutputAction& outputWindow();
    void openOnOff();
    void openOutputActions();

private:
    TForm1& main_;
    actions::ActionTable table_;
    TF_OnOff_Config* onOff_ = nullptr;
    TF_OutputAction* output_ = nullptr;
};

}  // namespace rivo::ui
