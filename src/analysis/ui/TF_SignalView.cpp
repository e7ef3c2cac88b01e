/*
 * A dialog that shows a list of analysed captures one at a time: a combo box to pick one, zoom and
 * fit buttons, a summary line, a failure line with a jump button, the SignalCanvas in a horizontal
 * scroll area, a hover line, and SVG export. Zooming keeps the µs under an anchor point at the
 * same place on screen. zoomAtFailure_ is set by showFailure and cleared by a new capture, by
 * Ctrl+wheel and by scroll-bar actions; while it is set, the zoom buttons anchor on the failure
 * instead of the viewport centre.
 */
#include "analysis/ui/TF_SignalView.h"

#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "analysis/SignalPicture.h"
#include "analysis/ui/SignalCanvas.h"
#include "util/AtomicFile.h"

namespace rivo::ui {
namespace {

constexpr const char* kHoverHint = "Zeigen Sie auf einen Puls oder eine Pause, um die Werte zu sehen.";

// The combo label: the title, then the decoding state or "nicht dekodierbar", and a failure flag
// when the analysis failed.
QString captureEntry(const SignalCapture& c) {
    const auto& a = c.analysis;
    QString state;
    if (!a.decoded)
        state = QStringLiteral("nicht dekodierbar");
    else
        state = QString::fromUtf8(analysis::modulationName(a.frame.Modulation)) +
                (a.codingName.empty() ? QString() : QStringLiteral(", ") + QString::fromStdString(a.codingName));
    if (a.failure) state += QStringLiteral(" – Fehler");
    return c.title + QStringLiteral(": ") + state;
}

QPushButton* button(const char* text, QWidget* parent) { return new QPushButton(QString::fromUtf8(text), parent); }

}  // namespace

TF_SignalView::TF_SignalView(std::vector<SignalCapture> captures, QWidget* parent)
    : QDialog(parent), captures_(std::move(captures)) {
    setWindowTitle(QStringLiteral("Signalansicht"));
    setObjectName(QStringLiteral("TF_SignalView"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Aufzeichnung:"), this));
    captureBox_ = new QComboBox(this);
    captureBox_->setObjectName(QStringLiteral("Cb_Capture"));
    for (const auto& c : captures_) captureBox_->addItem(captureEntry(c));
    top->addWidget(captureBox_, 1);
    auto* zoomIn = button("Vergrößern", this);
    auto* zoomOut = button("Verkleinern", this);
    auto* fit = button("Ganzes Signal", this);
    zoomIn->setObjectName(QStringLiteral("Bt_ZoomIn"));
    zoomOut->setObjectName(QStringLiteral("Bt_ZoomOut"));
    fit->setObjectName(QStringLiteral("Bt_Fit"));
    top->addWidget(zoomIn);
    top->addWidget(zoomOut);
    top->addWidget(fit);
    layout->addLayout(top);

    frameLabel_ = new QLabel(this);
    frameLabel_->setObjectName(QStringLiteral("Lb_Frame"));
    frameLabel_->setWordWrap(true);
    frameLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(frameLabel_);

    auto* failureRow = new QHBoxLayout;
    failureLabel_ = new QLabel(this);
    failureLabel_->setObjectName(QStringLiteral("Lb_Failure"));
    failureLabel_->setWordWrap(true);
    failureLabel_->setStyleSheet(QStringLiteral("color: #c00000;"));
    failureLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureButton_ = button("Zur Fehlerstelle", this);
    failureButton_->setObjectName(QStringLiteral("Bt_Failure"));
    failureRow->addWidget(failureLabel_, 1);
    failureRow->addWidget(failureButton_);
    layout->addLayout(failureRow);

    // Created without a parent; setWidget hands it to the scroll area.
    canvas_ = new SignalCanvas;
    canvas_->setObjectName(QStringLiteral("SignalCanvas"));
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(canvas_);
    // Not resizable, so the canvas keeps the fixed size from updateSize and the scroll area
    // scrolls it.
    scroll_->setWidgetResizable(false);
    // Room for the 190 px picture plus 24 px, for example for a scroll bar.
    scroll_->setMinimumHeight(static_cast<int>(analysis::picture::kHeight) + 24);
    layout->addWidget(scroll_, 1);

    hoverLabel_ = new QLabel(QString::fromUtf8(kHoverHint), this);
    hoverLabel_->setObjectName(QStringLiteral("Lb_Hover"));
    hoverLabel_->setWordWrap(true);
    layout->addWidget(hoverLabel_);

    auto* bottom = new QHBoxLayout;
    auto* save = button("Als SVG speichern...", this);
    save->setObjectName(QStringLiteral("Bt_SaveSvg"));
    auto* close = button("Schließen", this);
    close->setObjectName(QStringLiteral("Bt_Close"));
    bottom->addWidget(save);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(captureBox_, &QComboBox::currentIndexChanged, this, &TF_SignalView::showCapture);
    connect(zoomIn, &QPushButton::clicked, this, &TF_SignalView::zoomIn);
    connect(zoomOut, &QPushButton::clicked, this, &TF_SignalView::zoomOut);
    connect(fit, &QPushButton::clicked, this, &TF_SignalView::fitToWidth);
    connect(failureButton_, &QPushButton::clicked, this, &TF_SignalView::showFailure);
    connect(save, &QPushButton::clicked, this, &TF_SignalView::saveSvgClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(canvas_, &SignalCanvas::zoomRequested, this, [this](double zoom, double anchorX) {
        zoomAtFailure_ = false;
        zoomAround(zoom, anchorX);
    });
    // Scrolled by hand: the zoom buttons work around the middle again.
    connect(scroll_->horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { zoomAtFailure_ = false; });
    connect(canvas_, &SignalCanvas::hoverChanged, this, [this](int, const QString& text) {
        hoverLabel_->setText(text.isEmpty() ? QString::fromUtf8(kHoverHint) : text);
    });

    resize(900, 420);
    // Starts on the last capture. With more than one capture this changes the combo index and
    // comes back through the signal.
    if (!captures_.empty()) showCapture(static_cast<int>(captures_.size()) - 1);
}

int TF_SignalView::currentCapture() const { return captureBox_->currentIndex(); }

void TF_SignalView::showCapture(int index) {
    // Out-of-range indices, including -1 from an emptied combo box, are ignored.
    if (index < 0 || index >= captureCount()) return;
    if (captureBox_->currentIndex() != index) {
        captureBox_->setCurrentIndex(index);  // comes back here through the signal
        return;
    }
    const auto& a = captures_[static_cast<std::size_t>(index)].analysis;
    canvas_->setAnalysis(a);
    zoomAtFailure_ = false;
    // The failure has its own line below.
    frameLabel_->setText(QString::fromStdString(analysis::frameSummary(a, false)));
    const bool failed = a.failure.has_value();
    failureLabel_->setText(failed ? QStringLiteral("Analyse: ") + QString::fromStdString(analysis::failureText(*a.failure))
                                  : QString());
    failureLabel_->setVisible(failed);
    // A failure whose position lies outside the durations is still described, but has no place to
    // jump to.
    failureButton_->setVisible(failed && failureX() >= 0);
}

void TF_SignalView::zoomIn() { zoomBy(2); }
void TF_SignalView::zoomOut() { zoomBy(0.5); }

void TF_SignalView::zoomBy(double factor) {
    const QScrollBar* bar = scroll_->horizontalScrollBar();
    // The anchor is in canvas coordinates. Example: scroll value 300 and a 600 px viewport give
    // 300 + 300 = 600 px, the middle of the view.
    const double anchor = zoomAtFailure_ && failureX() >= 0 ? failureX() : bar->value() + scroll_->viewport()->width() / 2.0;
    zoomAround(canvas_->zoom() * factor, anchor);
}

void TF_SignalView::zoomAround(double zoom, double anchorX) {
    QScrollBar* bar = scroll_->horizontalScrollBar();
    // Worked example: going from zoom 1 to 2 with anchor 600 and scroll value 300 gives onScreen
    // 300 and micros (600 − 20) / 0.02 = 29000. The new x is 20 + 29000 × 0.04 = 1180, so the
    // scroll value becomes 880.
    const double onScreen = anchorX - bar->value();
    // Read before setZoom, while the old scale still applies.
    const double micros = canvas_->microsAt(anchorX);
    canvas_->setZoom(zoom);
    // The scroll area learns the new width from an event; the range is
    // needed now.
    bar->setRange(0, std::max(0, canvas_->width() - scroll_->viewport()->width()));
    // The clamped zoom set on the canvas gives the new x.
    bar->setValue(static_cast<int>(std::lround(canvas_->xOf(micros) - onScreen)));
}

double TF_SignalView::failureX() const {
    const auto& a = canvas_->analysis();
    if (!a.failure || a.failure->position < 0 || a.failure->position >= static_cast<int>(a.durations.size())) return -1;
    const auto& d = a.durations[static_cast<std::size_t>(a.failure->position)];
    // The middle of the failing duration, which is both the jump and zoom target; -1 when there is
    // none.
    return canvas_->xOf(d.startMicros + d.micros / 2);
}

void TF_SignalView::fitToWidth() {
    const double total = analysis::totalMicros(canvas_->analysis());
    if (total <= 0) return;
    // Subtracts the canvas margins. Example: an 860 px viewport and 68000 µs give 760 / 1360 ≈
    // 0.56. The canvas then comes to 20 + 760 + 80 = 860 px. setZoom clamps the result, so a
    // capture needing less than 1/8 does not fit fully. The scroll position is left as it is.
    const double available = scroll_->viewport()->width() - 2 * analysis::picture::kLeft - 60;
    canvas_->setZoom(available / (total * analysis::picture::kPxPerMicro));
}

bool TF_SignalView::showFailure() {
    const double x = failureX();
    if (x < 0) return false;
    QScrollBar* bar = scroll_->horizontalScrollBar();
    // The range is set first, as in zoomAround, so setValue is not clamped to a stale width.
    bar->setRange(0, std::max(0, canvas_->width() - scroll_->viewport()->width()));
    // Puts the failure in the middle of the viewport, or as close as the range allows.
    bar->setValue(static_cast<int>(std::lround(x - scroll_->viewport()->width() / 2.0)));
    zoomAtFailure_ = true;
    return true;
}

std::optional<std::string> TF_SignalView::saveSvg(const QString& path) const {
    const int i = currentCapture();
    // Happens only when the combo box is empty.
    if (i < 0) return std::string("Keine Aufzeichnung ausgewählt.");
    const auto& c = captures_[static_cast<std::size_t>(i)];
    // Writes the current capture, with its title as the SVG title; any error message is passed on
    // as the result.
    return util::writeFileAtomically(path.toStdString(), analysis::signalSvg(c.analysis, c.title.toStdString()));
}

void TF_SignalView::saveSvgClicked() {
    // chooseSvgPath_, when set, replaces the save dialog; an empty path means cancelled.
    const QString path = chooseSvgPath_ ? chooseSvgPath_()
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("Signal speichern"), {},
                                                                       QStringLiteral("SVG-Dateien (*.svg)"));
    if (path.isEmpty()) return;
    if (auto error = saveSvg(path))
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(*error));
}

}  // namespace rivo::ui
