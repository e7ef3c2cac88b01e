#pragma once
// "Tasten-Wiederholung": the key-repeat timing of the profile in
// milliseconds. "OK" stores changed values into the protocol and closes with
// Accepted; unchanged values close with Rejected. It never talks to the device.
#include <QDialog>
#include <memory>

#include "analysis/Protocol.h"
#include "util/Prompter.h"

namespace Ui {
class TF_RepeatSettings;
}

namespace rivo::ui {

class TF_RepeatSettings : public QDialog {
    Q_OBJECT
public:
    TF_RepeatSettings(analysis::TProtocol& protocol, util::Prompter& prompter, QWidget* parent = nullptr);
    ~TF_RepeatSettings() override;
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TF_RepeatSettings> ui_;
    analysis::TProtocol& protocol_;
    util::Prompter& prompter_;
};

}  // namespace rivo::ui
