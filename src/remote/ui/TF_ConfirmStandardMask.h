#pragma once
// "Standard-Einstellungen verwenden?": after protocol detection, take the
// known protocol's standard toggle bit and system mask (Yes) or determine
// them anew (No).
#include <QDialog>
#include <memory>

#include "util/Prompter.h"

namespace Ui {
class TF_ConfirmStandardMask;
}

namespace rivo::ui {

class TF_ConfirmStandardMask : public QDialog {
    Q_OBJECT
public:
    explicit TF_ConfirmStandardMask(QWidget* parent = nullptr);
    ~TF_ConfirmStandardMask() override;
    // Shows the dialog modally: Yes, No, or Cancel when it was closed otherwise.
    util::Button ask();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TF_ConfirmStandardMask> ui_;
};

}  // namespace rivo::ui
