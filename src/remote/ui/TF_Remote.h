#pragma once
// The remote window "Fernbedienung konfigurieren": the device's profile
// (name, protocol, modulation), the teach-in wizard laid over it, profile
// files and the dialogs for details and key repeat. The teach-in engine does
// the capturing and judging; this window shows its pages and passes on the
// user's clicks, and a timer calls the engine at the intervals it asks for.
// A profile save ends with the read-back the device's silence on "FPS" and
// "FNS" calls for, and the window then shows what the device holds; a
// profile the device did not take stays at hand beside it for "Profil
// speichern". What goes back to the device from its own protocol (the
// repeat times, the fields a file, download or the details editor does not
// change) is read twice first; a rename is read back (device/CheckedRead.h).
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/AnalysisState.h"
#include "device/Device.h"
#include "remote/CaptureLink.h"
#include "remote/ProfileExchange.h"
#include "remote/SaveSequence.h"
#include "remote/TeachIn.h"
#include "remote/TeachLog.h"
#include "util/Fetch.h"
#include "util/Prompter.h"

class QPushButton;
namespace Ui {
class TF_Remote;
}

namespace rivo::ui {

class TickTimer;
class TeachSignals;

class TF_DownloadRemote;
class TF_UploadRemote;

class TF_Remote : public QDialog, private remote::TeachFrontEnd {
    Q_OBJECT
public:
    // Chooses a profile file: for saving when `save` is true; empty = cancelled.
    using FileChooser = std::function<QString(bool save)>;

    TF_Remote(analysis::AnalysisState& state, device::Device& device, util::Prompter& prompter,
              util::Waiter& waiter, remote::TeachLog& log, QWidget* parent = nullptr);
    ~TF_Remote() override;

    void setFileChooser(FileChooser choose) { chooseFile_ = std::move(choose); }
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }
    // The maker's server for "Online suchen" and "Profil hochladen"; both
    // stay disabled without it.
    void setServerAccess(util::ServerAccess server);
    // The two exchange dialogs; by default TF_DownloadRemote and
    // TF_UploadRemote run modally, each made once and kept, so that a typed
    // description or search text is still there at the next opening. The download chooser gives the profile
    // to take over, or nothing when cancelled.
    using DownloadChooser = std::function<std::optional<remote::ProfileReply>()>;
    void setDownloadChooser(DownloadChooser c) { downloadChooser_ = std::move(c); }
    void setUploadDialog(std::function<void()> d) { uploadDialog_ = std::move(d); }
    // The two teach-in dialogs; by default TTF_ConfirmRawMode and
    // TF_ConfirmStandardMask.
    void setRawModeChooser(std::function<util::Button()> c) { rawModeChooser_ = std::move(c); }
    void setStandardMaskChooser(std::function<util::Button()> c) { standardMaskChooser_ = std::move(c); }

    const remote::TeachIn& engine() const { return engine_; }
    bool profileUnsaved() const { return profileUnsaved_; }
    bool teachTimerActive() const;
    bool saveRunning() const;
    // The captures of the teach-in run and the "Signal anzeigen" button.
    TeachSignals& signalCaptures() { return *signals_; }

    // The handlers the buttons run.
    void FormShow();
    void Bt_erstellenClick();
    void Bt_Weiter1Click();
    void Bt_changeNameClick();
    bool Bt_speichernClick();
    void Bt_ladenClick();
    void Bt_DetailsClick();
    void Bt_RepeatSettingsClick();
    void Bt_downloadClick();
    void Bt_uploadClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TeachFrontEnd
    void pageChanged(const remote::WizardView& view) override;
    void frameAnalysed(const remote::FrameInfo& frame) override;
    util::Button confirmRawMode(util::Prompter& prompter) override;
    util::Button confirmStandardMask(util::Prompter& prompter) override;

    void connectButtons();
    void showView(const remote::WizardView& view);
    void showPhase(int n, const remote::WizardView& view);
    void showProtocolCaption();
    // The main view with a name already read from the device.
    void showMain(const std::string& name);
    void afterAction();
    // Starts the timed save of CurrentProtocol under `name`; false (after
    // the message) when the name cannot be stored and nothing was sent.
    bool startSave(const std::string& name);
    std::optional<int> saveStep();
    // The end of every save: what the device holds on show, the profile it
    // did not take kept, and (with `tell`) the verdict.
    void saveEnded(bool tell);
    // Reads the device's protocol twice into CurrentProtocol, before a
    // profile built on it goes back; false (after the message) otherwise.
    bool refreshFromDevice();
    // `tellSave`: a save still running is finished and its verdict shown.
    void stopAll(bool tellSave);
    void message(const std::string& text, util::Icon icon = util::Icon::Information);
    QString chooseFile(bool save);
    remote::DeviceAccess access();

    std::unique_ptr<Ui::TF_Remote> ui_;
    analysis::AnalysisState& s_;
    device::Device& device_;
    util::Prompter& prompter_;
    util::Waiter& waiter_;
    remote::PortCaptureLink link_;
    remote::TeachIn engine_;
    std::unique_ptr<remote::SaveSequence> save_;
    TickTimer* teachTimer_ = nullptr;
    TeachSignals* signals_ = nullptr;
    QPushButton* signalButton_ = nullptr;
    TickTimer* saveTimer_ = nullptr;
    bool profileUnsaved_ = true;
    // A profile whose save the read-back did not confirm: what "Profil
    // speichern" writes until another save replaces it.
    struct HeldProfile {
        std::string name;
        analysis::TProtocol protocol;
    };
    std::optional<HeldProfile> notStored_;
    bool closing_ = false;
    FileChooser chooseFile_;
    std::function<void(int)> openHelp_;
    std::function<util::Button()> rawModeChooser_;
    std::function<util::Button()> standardMaskChooser_;
    std::optional<util::ServerAccess> server_;
    DownloadChooser downloadChooser_;
    std::function<void()> uploadDialog_;
    TF_DownloadRemote* download_ = nullptr;
    TF_UploadRemote* upload_ = nullptr;
};

}  // namespace rivo::ui
