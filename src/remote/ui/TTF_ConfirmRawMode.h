#pragma once
// "Protokoll nicht erkannt": after a failed protocol detection, repeat it
// (Retry), cancel teach-in (Abort) or go on in RAW mode (Ignore).
#include <QDialog>
#include <functional>
#include <memory>

#include "util/Prompter.h"

namespace Ui {
class TTF_ConfirmRawMode;
}

namespace rivo::ui {

class TTF_ConfirmRawMode : public QDialog {
    Q_OBJECT
public:
    explicit TTF_ConfirmRawMode(QWidget* parent = nullptr);
    ~TTF_ConfirmRawMode() override;
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }
    // Shows the dialog modally: Retry, Abort or Ignore; closing it counts as Abort.
    util::Button ask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TTF_ConfirmRawMode> ui_;
    std::function<void(int)> openHelp_;
};

}  // namespace rivo::ui
