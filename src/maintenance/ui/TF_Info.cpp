#include "maintenance/ui/TF_Info.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTextStream>

#include "maintenance/ui/TFChangeLog.h"
#include "ui_TF_Info.h"
#include "util/Prompter.h"

namespace rivo::ui {

namespace {

constexpr const char* kNotesMissing = "Leider konnte die Release-Notes Datei nicht gefunden werden!";

// The product picture: the receiver as a small box with its LED.
QPixmap productPicture() {
    QPixmap pm(96, 96);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 44, 52));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 28, 80, 40), 8, 8);
    p.setBrush(QColor(120, 200, 120));
    p.drawEllipse(QPointF(72, 48), 5, 5);
    p.setPen(QColor(220, 220, 220));
    p.drawText(QRectF(14, 36, 52, 24), Qt::AlignVCenter, "USB");
    return pm;
}

}  // namespace

TF_Info::TF_Info(util::Prompter& prompter, std::function<std::optional<std::string>()> findReleaseNotes,
                 QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_Info>()),
      prompter_(prompter),
      findReleaseNotes_(std::move(findReleaseNotes)),
      changeLog_(new TFChangeLog(this)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui_->Img_Product->setPixmap(productPicture());
    connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->Button2, &QPushButton::clicked, this, &TF_Info::Button2Click);
}

TF_Info::~TF_Info() = default;

void TF_Info::Button2Click() {
    auto path = findReleaseNotes_ ? findReleaseNotes_() : std::nullopt;
    QFile file(path ? QString::fromStdString(*path) : QString());
    if (!path || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        prompter_.message(kNotesMissing, util::Icon::Information);
        return;
    }
    changeLog_->clear();
    QTextStream in(&file);
    while (!in.atEnd()) changeLog_->addLine(in.readLine());
    changeLog_->open();
}

}  // namespace rivo::ui
