#pragma once
// "Konfiguration von Zusatzmodulen": no add-on modules exist yet, so the
// window only says so.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TF_Zusatzmodule;
}

namespace rivo::ui {

class TF_Zusatzmodule : public QDialog {
    Q_OBJECT
public:
    explicit TF_Zusatzmodule(QWidget* parent = nullptr);
    ~TF_Zusatzmodule() override;
    void open() override { exec(); }
    // F1 opens the window's help topic through this.
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TF_Zusatzmodule> ui_;
    std::function<void(int)> openHelp_;
};

}  // namespace rivo::ui
