#pragma once
// "Profil herunterladen": the profiles other users shared, listed when the
// dialog is shown and on "Suchen"; "Herunterladen" (or a double-click)
// fetches one, checks it whole and closes with Accepted. The caller then
// takes `downloaded()` over and stores it in the device.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "remote/ProfileExchange.h"

namespace Ui {
class TF_DownloadRemote;
}

namespace rivo::ui {

class TF_DownloadRemote : public QDialog {
    Q_OBJECT
public:
    // `current` is the profile the download is laid over (the fields the
    // server does not carry keep its values).
    TF_DownloadRemote(util::ServerAccess server, util::Prompter& prompter, const analysis::TProtocol& current,
                      QWidget* parent = nullptr);
    ~TF_DownloadRemote() override;
    void setHelpOpener(std::function<void(int)> open) { openHelp_ = std::move(open); }

    const std::optional<remote::ProfileReply>& downloaded() const { return downloaded_; }
    const std::vector<long long>& ProfileIds() const { return ProfileIds_; }

    void ShowList();
    void Bt_SearchClick() { ShowList(); }
    void Bt_DownloadClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRows(const std::vector<remote::ListRow>& rows);
    std::unique_ptr<Ui::TF_DownloadRemote> ui_;
    util::ServerAccess server_;
    util::Prompter& prompter_;
    const analysis::TProtocol& current_;
    std::vector<long long> ProfileIds_;
    std::optional<remote::ProfileReply> downloaded_;
    std::function<void(int)> openHelp_;
    bool requesting_ = false;
};

}  // namespace rivo::ui
