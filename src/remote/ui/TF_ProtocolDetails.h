#pragma once
// "Protokoll Details": every field of the profile's protocol in user units
// for experts. The checks, conversions and the storing are the core's
// (remote/ProtocolDetails.h); this dialog shows the texts, runs the checks
// when a field is left and drives the protocol-only save on "Speichern".
#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/AnalysisState.h"
#include "device/Device.h"
#include "remote/ProtocolDetails.h"
#include "remote/SaveSequence.h"
#include "util/Prompter.h"

class QLineEdit;

namespace Ui {
class TF_ProtocolDetails;
}

namespace rivo::ui {

class TickTimer;

class TF_ProtocolDetails : public QDialog {
    Q_OBJECT
public:
    TF_ProtocolDetails(analysis::AnalysisState& state, device::Device& device, util::Prompter& prompter,
                       QWidget* parent = nullptr);
    ~TF_ProtocolDetails() override;
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }
    // A stand-in for the repeat settings dialog (tests); true = OK.
    void setRepeatSettingsRunner(std::function<bool()> run) { runRepeatSettings_ = std::move(run); }

    bool detailsChanged() const { return detailsChanged_; }
    bool saveRunning() const { return save_ && save_->running(); }

    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillCommon(const remote::DetailsTexts& t);
    void showPage(const remote::DetailsTexts& t);
    void changeCodeCount();
    bool leaveField(QLineEdit* edit);
    bool leaveCodeCount();
    bool keyAccepted(QLineEdit* edit, QKeyEvent* key);
    remote::DetailsTexts collect() const;
    void stepRaw(bool ignoreBits, int delta);
    std::optional<int> saveStep();
    // Shows how a save ended; true when the device holds what was sent.
    bool saveVerdict();
    void finishSaveNow();

    std::unique_ptr<Ui::TF_ProtocolDetails> ui_;
    analysis::AnalysisState& s_;
    device::Device& device_;
    util::Prompter& prompter_;
    QHash<QLineEdit*, remote::DetailsField> checks_;
    std::unique_ptr<remote::SaveSequence> save_;
    analysis::TProtocol beforeSave_;
    TickTimer* saveTimer_ = nullptr;
    bool detailsChanged_ = false;
    bool cancelHover_ = false;
    bool filling_ = false;
    int rawIgnoreBits_ = 0;
    int rawIgnoreBitsMax_ = 0;
    int rawTolerance_ = 0;
    std::function<void(int)> openHelp_;
    std::function<bool()> runRepeatSettings_;
};

}  // namespace rivo::ui
