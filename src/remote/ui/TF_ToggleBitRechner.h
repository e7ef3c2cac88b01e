#pragma once
// "ToggleBit-Rechner": codes of one key typed in, the bits in which they
// differ, the toggle bit and system mask teach-in would take with the
// stored profile, and the codes as the receiver reports them.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/Protocol.h"
#include "util/Prompter.h"

namespace Ui {
class TF_ToggleBitRechner;
}

namespace rivo::ui {

class TF_ToggleBitRechner : public QDialog {
    Q_OBJECT
public:
    // `storedProtocol` reads the profile the receiver holds; nothing when no
    // device is connected.
    using ProtocolSource = std::function<std::optional<analysis::TProtocol>()>;
    TF_ToggleBitRechner(util::Prompter& prompter, ProtocolSource storedProtocol, QWidget* parent = nullptr);
    ~TF_ToggleBitRechner() override;

    // Reads the stored profile, then runs modally.
    int run();
    void Bt_BerechnenClick();

private:
    std::unique_ptr<Ui::TF_ToggleBitRechner> ui_;
    util::Prompter& prompter_;
    ProtocolSource storedProtocol_;
    std::optional<analysis::TProtocol> protocol_;
};

}  // namespace rivo::ui
