#pragma once
// "Event/Aktion bearbeiten": one entry of the action table, on one of two
// pages: an output action (a key switches an output pin, with mode,
// condition, kind, delays and LED) or an input event (an input pin makes
// the device send a key code). Key codes can be captured from the handset,
// and the input pin can be taken from the device by triggering it. Works on
// CurrentAction; "Speichern" ends with Accepted and the edited entry.
#include <QDialog>
#include <functional>
#include <memory>

#include "actions/ActionEditing.h"
#include "actions/ActionTable.h"
#include "actions/KeyCapture.h"
#include "device/Device.h"
#include "util/Prompter.h"

namespace Ui {
class TF_EditOutputAction;
}

namespace rivo::ui {

class CaptureTimer;

class TF_EditOutputAction : public QDialog {
    Q_OBJECT
public:
    TF_EditOutputAction(device::Device& device, util::Prompter& prompter, QWidget* parent = nullptr);
    ~TF_EditOutputAction() override;

    actions::TAction CurrentAction;
    // The pin configuration the entry is checked against.
    std::uint8_t PinDirections = 0;
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }
    actions::CaptureState captureState() const;
    bool capturePolling() const;

    void FormShow();
    void Radio_InputClick();
    void Chk_allCodesClick();
    void Bt_getCodeClick();
    void Bt_receiveInputPinClick();
    void Ed_FBCodeExit(const QString& text);
    bool ValidateAktion();
    void Bt_SaveClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    actions::ActionInput input() const;
    // Captions and enabled states of the three device buttons from the
    // capture state.
    void showCaptureButtons();

    std::unique_ptr<Ui::TF_EditOutputAction> ui_;
    util::Prompter& prompter_;
    std::unique_ptr<CaptureTimer> capture_;
    std::function<void(int)> openHelp_;
};

}  // namespace rivo::ui
