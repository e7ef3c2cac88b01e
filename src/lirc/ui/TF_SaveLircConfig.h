#pragma once
// "LircConfig speichern": file name and file variant before the
// configuration is written. It also shows the name the remote will have in
// LIRC (the opened file's, or the device's profile name for a new one) and
// lets the user change it.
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
    // The device's profile name, which a configuration without a remote
    // name of its own takes.
    void setProfileName(const std::string& name);
    void FormShow();
    void Bt_FilenameClick();
    void Bt_SaveClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TF_SaveLircConfig> ui_;
    LircUiContext& ctx_;
    std::string profileName_ = "unknown";
};

}  // namespace rivo::ui
