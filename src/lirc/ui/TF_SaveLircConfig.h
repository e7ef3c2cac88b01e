#pragma once
// "LircConfig speichern": file name and file variant before the
// configuration is written. It also shows the name the remote will have in
// LIRC, which can differ from the device's profile name.
#include <QDialog>
#include <memory>

#include "lirc/ui/LircUiContext.h"

namespace Ui {
class TF_SaveLircConfig;
}

namespace rivo::ui {

class TF_SaveLircConfig : public QDialog {
    Q_OBJECT
public:
    TF_SaveLircConfig(LircUiContext& ctx, QWidget* parent = nullptr);
    ~TF_SaveLircConfig() override;
    // The profile name the file will carry, to show LIRC's form of it.
    void setProfileName(const std::string& name);
    void FormShow();
    void Bt_FilenameClick();
    void Bt_SaveClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TF_SaveLircConfig> ui_;
    LircUiContext& ctx_;
};

}  // namespace rivo::ui
