#pragma once
// "LIRC Configdatei bearbeiten": create, open, edit and save a lircd.conf
// for the receiver; keys with their codes and remarks in a grid, the file's
// remarks in a text box, and the commands to learn codes from the device.
#include <QDialog>
#include <memory>

#include "lirc/ui/LircUiContext.h"

class QMenu;
class QTableWidget;

namespace Ui {
class TFLircdConf;
}

namespace rivo::ui {

class TF_EditKeySet;
class TF_EditLircKey;
class TF_LernLircCode;
class TF_ProblemKey;
class TF_SaveLircConfig;

class TFLircdConf : public QDialog {
    Q_OBJECT
public:
    TFLircdConf(LircUiContext& ctx, QWidget* parent = nullptr);
    ~TFLircdConf() override;

    LircUiContext& context() { return ctx_; }
    TF_EditKeySet& keySetDialog() { return *keySet_; }
    TF_EditLircKey& keyDialog() { return *keyDialog_; }
    TF_LernLircCode& learnDialog() { return *learn_; }
    TF_SaveLircConfig& saveDialog() { return *save_; }
    TF_ProblemKey& problemKeyDialog() { return *problemKey_; }
    // The grid's popup menu as it would open over `row` (-1: below the last
    // row); nullptr when no popup opens there.
    QMenu* popupFor(int row);

    void FormShow();
    bool LoadKeyNamesFromFile();
    void configureMenu();
    void showGrid();
    void updateMoveButtons();
    // The list index of the key at the selected row, -1 if none.
    int markedKey() const;
    void selectKey(int index);

    // Commands.
    void newConfig();
    void openConfig();
    bool saveFile();
    bool saveFileAs();
    bool actFileSaved();
    void editKey();
    void insertKey();
    void insertNewKey();
    void removeKey();
    void Bt_UpClick();
    void Bt_DownClick();
    void editKeySelection();
    void learnMarkedKey(bool addCode);
    void learnAllKeys();
    // "Problemtaste analysieren" for the marked key.
    void analyseProblemKey();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool deviceReady();
    void selectFirstKey();
    void refresh();
    QTableWidget* grid() const;

    std::unique_ptr<Ui::TFLircdConf> ui_;
    LircUiContext& ctx_;
    TF_LernLircCode* learn_;
    TF_EditLircKey* keyDialog_;
    TF_EditKeySet* keySet_;
    TF_SaveLircConfig* save_;
    TF_ProblemKey* problemKey_;
    QMenu* popup_;
    std::vector<int> rowKey_;  // list index of each grid row's key
    bool filling_ = false;
    bool closing_ = false;
};

}  // namespace rivo::ui
