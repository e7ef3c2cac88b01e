/*
 * Dialog that collects the name, device and code of a remote control and passes them, with the
 * current protocol, to uploadProfile. setProfile must be called before OK so that the profile name
 * and firmware version sent belong to this opening; otherwise an empty name and firmware 0 are
 * sent. F1 opens the upload help topic when a help opener was set.
 */
#include "remote/ui/TF_UploadRemote.h"

#include <QKeyEvent>

#include "remote/ExchangeTexts.h"
#include "remote/ProfileExchange.h"
#include "ui_TF_UploadRemote.h"

namespace rivo::ui {

TF_UploadRemote::TF_UploadRemote(util::ServerAccess server, util::Prompter& prompter,
                                 const analysis::TProtocol& protocol, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_UploadRemote>()),
      server_(std::move(server)),
      prompter_(prompter),
      protocol_(protocol) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ui_->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TF_UploadRemote::~TF_UploadRemote() = default;

void TF_UploadRemote::Button1Click() {
    remote::UploadDescription d{ui_->Ed_RC_Name->text().toStdString(), ui_->Ed_RC_Device->text().toStdString(),
                                ui_->Ed_RC_Code->text().toStdString()};
    // One upload at a time: the button stays off while the request runs.
    ui_->Button1->setEnabled(false);
    bool stored = remote::uploadProfile(server_, prompter_, d, profileName_, protocol_, firmware_);
    ui_->Button1->setEnabled(true);
    // When the upload fails, the dialog stays open with the typed fields intact.
    if (stored) accept();
}

void TF_UploadRemote::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && openHelp_) {
        openHelp_(remote::exchange_help::kUploadTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace rivo::ui
