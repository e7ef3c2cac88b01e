#pragma once
// "Lircd.conf - Taste bearbeiten": one key's name, remark and codes, new or
// existing; codes can be typed or received from the device.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "lirc/ui/LircUiContext.h"

namespace Ui {
class TF_EditLircKey;
}

namespace rivo::ui {

class TF_LernLircCode;

class TF_EditLircKey : public QDialog {
    Q_OBJECT
public:
    TF_EditLircKey(LircUiContext& ctx, TF_LernLircCode& learn, QWidget* parent = nullptr);
    ~TF_EditLircKey() override;

    // Set before showing: the key's name, empty for a new key.
    std::string Taste;
    int LircArrayIndex = -1;
    bool Neu = false;
    // "Problem analysieren" for the key being edited.
    std::function<void(const std::string& key)> analyseProblem;

    void FormShow();
    void cmb_TasteChange();
    void Ed_TasteExit();
    void Bt_receiveCodeClick();
    void Bt_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<std::string> codeLines() const;
    std::string currentName() const;

    std::unique_ptr<Ui::TF_EditLircKey> ui_;
    LircUiContext& ctx_;
    TF_LernLircCode& learn_;
};

}  // namespace rivo::ui
