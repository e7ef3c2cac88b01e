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

void TF_SaveLircConfig::setProfileName(const std::string& name) {
    ui_->Lb_LircName->setText(QString::fromUtf8("Name der Fernbedienung in LIRC: ") +
                              QString::fromStdString(lirc::lircRemoteName(name)));
}

void TF_SaveLircConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_SaveLircConfig::FormShow() {
    const auto& doc = ctx_.doc;
    ui_->chk_ConfigStrings->setChecked(doc.WriteConfigStrings);
    (doc.LinuxLineEnds ? ui_->rd_Linux : ui_->rd_Windows)->setChecked(true);
    (doc.LircDriver != lirc::LircDriverVariant::IRMan ? ui_->rd_UIRT2 : ui_->rd_IRMan)->setChecked(true);
    ui_->Ed_Filename->setText(doc.needsFileName() ? QString() : QString::fromStdString(doc.LircFileName));
    ui_->Bt_Save->setFocus();
}

void TF_SaveLircConfig::Bt_FilenameClick() {
    QFileInfo current(QString::fromStdString(ctx_.doc.LircFileName));
    QString folder = ctx_.doc.LircFileName.empty() || ctx_.doc.LircFileName == lirc::kUnnamed ||
                             !ctx_.doc.LircFileName.contains('/')
                         ? QString()
                         : current.absolutePath();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = current.fileName();
    if (name.isEmpty() || name == lirc::kUnnamed) name = "lircd_brovi.conf";
    QString chosen;
    if (ctx_.chooseSaveFile) {
        chosen = ctx_.chooseSaveFile(this, folder, name);
    } else {
        QFileDialog dialog(this, QString(), folder + "/" + name, "Lirc Config Datei (*.conf);;Alle Dateien (*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("conf");
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().front();
    }
    if (chosen.isEmpty()) return;
    ctx_.doc.LircFileName = chosen.toStdString();
    ui_->Ed_Filename->setText(chosen);
}

void TF_SaveLircConfig::Bt_SaveClick() {
    if (ui_->Ed_Filename->text().isEmpty()) {
        ctx_.prompter.message("Sie müssen einen Dateinamen angeben!", util::Icon::Warning);
        return;
    }
    auto& doc = ctx_.doc;
    doc.WriteConfigStrings = ui_->chk_ConfigStrings->isChecked();
    doc.LinuxLineEnds = ui_->rd_Linux->isChecked();
    doc.LircDriver = ui_->rd_UIRT2->isChecked() ? lirc::LircDriverVariant::UIRT2 : lirc::LircDriverVariant::IRMan;
    doc.LircFileName = ui_->Ed_Filename->text().toStdString();
    accept();
}

}  // namespace rivo::ui
