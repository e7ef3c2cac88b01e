#pragma once
// "Profil hochladen": a description of the remote control, then the current
// profile goes to the maker's server. Closes with Accepted when the server
// stored it or had it already; otherwise it stays open with what was typed.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "analysis/Protocol.h"
#include "util/Fetch.h"
#include "util/Prompter.h"

namespace Ui {
class TF_UploadRemote;
}

namespace rivo::ui {

class TF_UploadRemote : public QDialog {
    Q_OBJECT
public:
    TF_UploadRemote(util::ServerAccess server, util::Prompter& prompter, const analysis::TProtocol& protocol,
                    QWidget* parent = nullptr);
    // The profile's name and the device's firmware version at this opening.
    void setProfile(std::string profileName, std::uint8_t firmwareVersion) {
        profileName_ = std::move(profileName);
        firmware_ = firmwareVersion;
    }
    ~TF_UploadRemote() override;
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }

    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TF_UploadRemote> ui_;
    util::ServerAccess server_;
    util::Prompter& prompter_;
    std::string profileName_;
    const analysis::TProtocol& protocol_;
    std::uint8_t firmware_ = 0;
    std::function<void(int)> openHelp_;
};

}  // namespace rivo::ui
