/*
 * Shows the product window with a drawn picture. Button2 asks the callback for the release-notes
 * path, reads the file with a size limit, and fills the change-log viewer with its lines.
 */
#include "maintenance/ui/TF_Info.h"

#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include "maintenance/ui/TFChangeLog.h"
#include "ui_TF_Info.h"
#include "util/FileRead.h"
#include "util/Prompter.h"

namespace rivo::ui {

namespace {

constexpr const char* kNotesMissing = "Leider konnte die Release-Notes Datei nicht gefunden werden!";
// The release notes shipped have a few KB.
constexpr util::FileLimit kNotesFileLimit{1u << 20, "die Release-Notes"};

// The product picture: the receiver as a small box with its LED.
QPixmap productPicture() {
    // Drawn at run time on a transparent 96×96 pixmap, in pixel coordinates.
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
    // Without a callback, or when it finds nothing, kNotesMissing is shown.
    auto path = findReleaseNotes_ ? findReleaseNotes_() : std::nullopt;
    auto read = path ? util::readFileBounded(*path, kNotesFileLimit) : util::FileRead{};
    if (!path || !read.ok()) {
        // A path that was found but could not be read gets the read's own message, falling back to
        // kNotesMissing.
        prompter_.message(path ? read.messageOr(kNotesMissing) : kNotesMissing, util::Icon::Information);
        return;
    }
    changeLog_->clear();
    // Splitting at LF and then chopping a trailing CR reads both LF and CR LF files; the empty
    // entry left by a final line end is dropped.
    QStringList lines = QString::fromUtf8(read.bytes.data(), static_cast<qsizetype>(read.bytes.size())).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (auto& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        changeLog_->addLine(line);
    }
    changeLog_->open();
}

}  // namespace rivo::ui
