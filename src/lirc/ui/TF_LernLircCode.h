#pragma once
// "IR-Code anlernen": the user presses one key several times; the code is
// kept only when the receiver reported it consistently. Ends with 1
// (learned), 2 (cancelled), 3 (device lost, what the run learned kept) or
// 99 (key skipped, Escape).
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "lirc/LearnSession.h"
#include "lirc/ui/LircUiContext.h"
#include "util/ui/TickTimer.h"

namespace Ui {
class TF_LernLircCode;
}

namespace rivo::ui {

class TF_LernLircCode : public QDialog {
    Q_OBJECT
public:
    TF_LernLircCode(LircUiContext& ctx, QWidget* parent = nullptr);
    ~TF_LernLircCode() override;

    // Learning for an entry of the configuration (from the editor window).
    int learnEntry(int lircIndex, bool singleKeyMode, bool addCode);
    // Learning into the key dialog's code lines.
    int learnLines(const std::string& keyName, std::vector<std::string>& lines, bool addCode);

    bool SingleKeyMode = true;
    bool AddCode = false;
    int LircIndex = 0;

    void Bt_SkipClick();
    void Bt_CancelClick();
    void Bt_AbbrechenClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    int run(const std::string& keyName);
    std::optional<int> Timer1Timer();
    void finish(int result);
    void deviceLost();
    void showOK();
    bool closeQuery();

    std::unique_ptr<Ui::TF_LernLircCode> ui_;
    LircUiContext& ctx_;
    TickTimer timer_;
    std::unique_ptr<lirc::LearnSession> session_;
    lirc::T_LircEntry* entry_ = nullptr;
    std::vector<std::string>* lines_ = nullptr;
    bool LearnClosing = false;
};

}  // namespace rivo::ui
