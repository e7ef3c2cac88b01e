#pragma once
// "Schaltaktion bearbeiten": one power on/off entry: its key code (typed,
// captured from the handset, or every code), switching on and/or off, and
// the LED confirmation of each. Works on CurrentOnOff; "Speichern" ends with
// Accepted and the edited entry, anything else with Rejected.
//
// The capture state outlives the dialog: an editor closed while capturing
// stops the device reporting but opens again with "Abbrechen", and its
// first click ends the capture.
#include <QDialog>
#include <functional>
#include <memory>

#include "actions/ActionEditing.h"
#include "actions/ActionTable.h"
#include "actions/KeyCapture.h"
#include "device/Device.h"
#include "util/Prompter.h"

namespace Ui {
class TF_EditOnOffAction;
}

namespace rivo::ui {

class CaptureTimer;

class TF_EditOnOffAction : public QDialog {
    Q_OBJECT
public:
    TF_EditOnOffAction(device::Device& device, util::Prompter& prompter, QWidget* parent = nullptr);
    ~TF_EditOnOffAction() override;

    actions::TOnOff CurrentOnOff;
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }
    actions::CaptureState captureState() const;
    bool capturePolling() const;

    void FormShow();
    void Bt_getCodeClick();
    void Chk_allCodesClick();
    void Chk_OnOffClick();
    bool ValidateAktion();
    void Button1Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    actions::OnOffInput input() const;
    void FormCloseQuery();

    std::unique_ptr<Ui::TF_EditOnOffAction> ui_;
    util::Prompter& prompter_;
    std::unique_ptr<CaptureTimer> capture_;
    std::function<void(int)> openHelp_;
};

}  // namespace rivo::ui
