#pragma once
// "Tasten-Namen bearbeiten": which keys the configuration holds and in
// which order, from the complete set, the templates and names of one's own.
// The document changes only on "Übernehmen".
#include <QDialog>
#include <memory>
#include <optional>

#include "lirc/KeyNames.h"
#include "lirc/ui/LircUiContext.h"

class QListWidget;
class QMouseEvent;

namespace Ui {
class TF_EditKeySet;
}

namespace rivo::ui {

class TF_EditKeySet : public QDialog {
    Q_OBJECT
public:
    TF_EditKeySet(LircUiContext& ctx, QWidget* parent = nullptr);
    ~TF_EditKeySet() override;

    // Set by the caller before showing: a new configuration starts empty.
    bool Neu = false;

    void FormShow();
    void FillLeftGrid();
    void FillRightGrid(const std::vector<int>& select = {});
    void FillVorlagen();
    void updateButtons();
    void Bt_RightClick();
    void Bt_LeftClick();
    void Bt_UpClick();
    void Bt_DownClick();
    void Kt_addNewKeyClick();
    void Bt_VorlageLadenClick();
    void Bt_OKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<int> selectedRows(QListWidget* list) const;
    int insertPosition() const;

    std::unique_ptr<Ui::TF_EditKeySet> ui_;
    LircUiContext& ctx_;
    std::optional<lirc::KeySetSelection> sel_;
};

}  // namespace rivo::ui
