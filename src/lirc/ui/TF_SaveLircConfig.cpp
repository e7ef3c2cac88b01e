/*
 * Collects the save options for the configuration. FormShow copies the document's flags, file name
 * and remote name into the controls on each show. Bt_FilenameClick lets the user choose a path,
 * and Bt_SaveClick writes the controls back into the document and accepts. Nothing here writes the
 * file; the document changes only on Save.
 */
#include "lirc/ui/TF_SaveLircConfig.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "ui_TF_SaveLircConfig.h"

namespace rivo::ui {

TF_SaveLircConfig::TF_SaveLircConfig(LircUiContext& ctx, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_SaveLircConfig>()), ctx_(ctx) {
    ui_->setupUi(this);
    connect(ui_->Bt_Filename, &QPushButton::clicked, this, &TF_SaveLircConfig::Bt_FilenameClick);
    connect(ui_->Bt_Save, &QPushButton::clicked, this, &TF_SaveLircConfig::Bt_SaveClick);
    connect(ui_->Bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TF_SaveLircConfig::~TF_SaveLircConfig() = default;

void TF_SaveLircConfig::setProfileName(const std::string& name) { profileName_ = name; }

void TF_SaveLircConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_SaveLircConfig::FormShow() {
    const auto& doc = ctx_.doc;
    ui_->chk_ConfigStrings->setChecked(doc.WriteConfigStrings);
    (doc.LinuxLineEnds ? ui_->rd_Linux : ui_->rd_Windows)->setChecked(true);
    (doc.LircDriver != lirc::LircDriverVariant::IRMan ? ui_->rd_UIRT2 : ui_->rd_IRMan)->setChecked(true);
    // A document that still needs a file name shows an empty field, so Save refuses until a name
    // is chosen or typed.
    ui_->Ed_Filename->setText(doc.needsFileName() ? QString() : QString::fromStdString(doc.LircFileName));
    ui_->Ed_RemoteName->setText(QString::fromStdString(lirc::remoteNameToWrite(doc, profileName_)));
    ui_->Bt_Save->setFocus();
}

void TF_SaveLircConfig::Bt_FilenameClick() {
    std::string shown = ui_->Ed_Filename->text().toStdString();
    QFileInfo current(QString::fromStdString(shown));
    // The folder is taken from the shown name only if it contains a '/'; otherwise the user's
    // documents folder is used.
    QString folder = shown.empty() || shown == lirc::kUnnamed || !shown.contains('/') ? QString() : current.absolutePath();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = current.fileName();
    if (name.isEmpty() || name == lirc::kUnnamed) name = "lircd_brovi.conf";
    QString chosen;
    // When chooseSaveFile is set, it replaces the QFileDialog entirely.
    if (ctx_.chooseSaveFile) {
        chosen = ctx_.chooseSaveFile(this, folder, name);
    } else {
        QFileDialog dialog(this, QString(), folder + "/" + name, "Lirc Config Datei (*.conf);;Alle Dateien (*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("conf");
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().front();
    }
    // Backing out of the file dialog leaves everything as it was.
    if (chosen.isEmpty()) return;
    ui_->Ed_Filename->setText(chosen);
}

void TF_SaveLircConfig::Bt_SaveClick() {
    // Only emptiness is checked here; the path itself is taken as entered.
    if (ui_->Ed_Filename->text().isEmpty()) {
        ctx_.prompter.message("Sie müssen einen Dateinamen angeben!", util::Icon::Warning);
        return;
    }
    auto& doc = ctx_.doc;
    doc.WriteConfigStrings = ui_->chk_ConfigStrings->isChecked();
    doc.LinuxLineEnds = ui_->rd_Linux->isChecked();
    doc.LircDriver = ui_->rd_UIRT2->isChecked() ? lirc::LircDriverVariant::UIRT2 : lirc::LircDriverVariant::IRMan;
    doc.LircFileName = ui_->Ed_Filename->text().toStdString();
    std::string name = ui_->Ed_RemoteName->text().trimmed().toStdString();
    // Left empty, the file takes the device's profile name.
    doc.RemoteName = name.empty() ? std::string() : lirc::lircRemoteName(name);
    accept();
}

}  // namespace rivo::ui
