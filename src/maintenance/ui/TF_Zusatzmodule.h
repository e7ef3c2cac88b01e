#pragma once
// "Konfiguration von Zusatzmodulen": no add-on modules exist yet, so the
// window only says so.
#include <QDialog>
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

private:
    std::unique_ptr<Ui::TF_Zusatzmodule> ui_;
};

}  // namespace rivo::ui
