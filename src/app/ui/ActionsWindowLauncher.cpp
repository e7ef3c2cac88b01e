/*
 * Opens the two action windows, which share one action table. Each window is made on its first use
 * with the device, the prompter and the main window, and is then reused. Each window's help
 * requests go to the main window.
 */
#include "app/ui/ActionsWindowLauncher.h"

#include "actions/ui/TF_OnOff_Config.h"
#include "actions/ui/TF_OutputAction.h"
#include "app/ui/TForm1.h"

namespace rivo::ui {

TF_OnOff_Config& ActionsWindowLauncher::onOffWindow() {
    if (!onOff_) {
        onOff_ = new TF_OnOff_Config(table_, main_.device(), main_.prompter(), &main_);
        // The lambda keeps `this`, so the launcher has to outlive the window.
        onOff_->setHelpOpener([this](int topic) { main_.showHelp(topic); });
    }
    return *onOff_;
}

TF_OutputAction& ActionsWindowLauncher::outputWindow() {
    if (!output_) {
        output_ = new TF_OutputAction(table_, main_.device(), main_.prompter(), &main_);
        output_->setHelpOpener([this](int topic) { main_.showHelp(topic); });
    }
    return *output_;
}

void ActionsWindowLauncher::openOnOff() { onOffWindow().exec(); }

void ActionsWindowLauncher::openOutputActions() { outputWindow().exec(); }

}  // namespace rivo::ui
