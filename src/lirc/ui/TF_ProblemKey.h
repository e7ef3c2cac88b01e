#pragma once
// "Problemtaste analysieren": the user presses one key several times, the
// receiver captures each press raw, and the dialog shows what the analysis
// tells about the key (code, spread of the lengths, collisions, advice).
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lirc/ui/LircUiContext.h"
#include "remote/ProblemKeySession.h"

namespace Ui {
class TF_ProblemKey;
}

namespace rivo::ui {

class TickTimer;
class TF_SignalView;

class TF_ProblemKey : public QDialog {
    Q_OBJECT
public:
    TF_ProblemKey(LircUiContext& ctx, QWidget* parent = nullptr);
    ~TF_ProblemKey() override;

    // Opens the dialog for a key of the file (its own codes are no
    // collision); an empty name for a key not in the file.
    void analyseKey(const std::string& keyName);

    // "Analyse starten" / "Abbrechen".
    void Bt_StartClick();
    // "Signal anzeigen": the presses in the signal view, the first
    // undecoded one shown first.
    void Bt_SignalAnzeigenClick();
    // Called with the signal view before it runs (tests look at it there).
    std::function<void(TF_SignalView&)> onSignalView;
    bool running() const;
    const std::optional<remote::ProblemKeyReport>& report() const { return report_; }
    const std::vector<std::vector<std::uint8_t>>& captures() const { return captures_; }

    // Closing stops a capture that is still running.
    void reject() override;

private:
    void start();
    void stopCapture();
    std::optional<int> step();
    void finish();
    void showReport();
    bool loadDefinitions();

    std::unique_ptr<Ui::TF_ProblemKey> ui_;
    LircUiContext& ctx_;
    TickTimer* timer_;
    std::string key_;
    analysis::AnalysisState definitions_;
    bool definitionsRead_ = false;
    remote::ProblemKeyDeviceData data_;
    std::unique_ptr<remote::PortCaptureLink> link_;
    std::unique_ptr<remote::ProblemKeyCapture> capture_;
    std::vector<std::vector<std::uint8_t>> captures_;
    std::optional<remote::ProblemKeyReport> report_;
};

}  // namespace rivo::ui
