/*
 * Calculator dialog for toggle codes. The user types one code per line, and each click on
 * Berechnen parses the lines, runs calculateToggle against the profile read at the latest run()
 * and writes the report lines into the result box. The profile comes from the ProtocolSource
 * callback. Without a source or a device, the calculation gets no profile and the label says so.
 */
#include "remote/ui/TF_ToggleBitRechner.h"

#include <QFontDatabase>

#include "remote/ToggleCalculator.h"
#include "ui_TF_ToggleBitRechner.h"
#include "util/Text.h"

namespace rivo::ui {

namespace {
constexpr const char* kNoProfile =
    "Kein Gerät verbunden: das gespeicherte Profil ist nicht bekannt, gezeigt werden die Bits, in denen sich "
    "die Codes unterscheiden.";
}

TF_ToggleBitRechner::TF_ToggleBitRechner(util::Prompter& prompter, ProtocolSource storedProtocol, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_ToggleBitRechner>()),
      prompter_(prompter),
      storedProtocol_(std::move(storedProtocol)) {
    ui_->setupUi(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    ui_->Memo_Codes->setFont(fixed);
    ui_->Memo_Ergebnis->setFont(fixed);
    connect(ui_->Bt_Berechnen, &QPushButton::clicked, this, &TF_ToggleBitRechner::Bt_BerechnenClick);
    connect(ui_->Bt_Schliessen, &QPushButton::clicked, this, &QDialog::accept);
}

TF_ToggleBitRechner::~TF_ToggleBitRechner() = default;

int TF_ToggleBitRechner::run() {
    // The profile is read anew on each run, so a device connected between openings is picked up.
    // An empty source counts the same as no device.
    protocol_ = storedProtocol_ ? storedProtocol_() : std::nullopt;
    if (protocol_)
        ui_->Lb_Profil->setText(QString::fromStdString(
            "Gespeichertes Profil: ToggleBit " +
            (protocol_->ToggleBit == 0 ? std::string("keines") : std::to_string(protocol_->ToggleBit)) +
            ", System-Maske " + util::codeText(protocol_->Mask)));
    else
        ui_->Lb_Profil->setText(kNoProfile);
    ui_->Memo_Ergebnis->clear();
    return exec();
}

void TF_ToggleBitRechner::Bt_BerechnenClick() {
    std::vector<std::string> texts;
    for (const auto& line : ui_->Memo_Codes->toPlainText().split('\n')) texts.push_back(line.toStdString());
    const auto parsed = remote::parseToggleCodes(texts);
    // On a parse error the warning is shown and the previous result stays in the result box.
    if (parsed.error) {
        prompter_.message(*parsed.error, util::Icon::Warning);
        return;
    }
    QStringList lines;
    for (const auto& l : remote::toggleReportLines(remote::calculateToggle(parsed.codes, protocol_)))
        lines << QString::fromStdString(l);
    ui_->Memo_Ergebnis->setPlainText(lines.join('\n'));
}

}  // namespace rivo::ui
