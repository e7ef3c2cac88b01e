/*
 * A Qt widget that paints one annotated capture in the same layout as the SVG picture, with the
 * picture's scale multiplied by zoom_. Its size is fixed to the capture's width at the current
 * zoom, so an enclosing scroll area does the scrolling. Mouse tracking drives hover, which
 * repaints one highlighted length and reports its text by tooltip and by hoverChanged. Ctrl+wheel
 * does not zoom by itself: it emits zoomRequested, leaving it to the owner to call setZoom and
 * adjust the scroll position.
 */
#include "analysis/ui/SignalCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "analysis/SignalPicture.h"

namespace rivo::ui {

namespace pic = analysis::picture;

namespace {

QColor colourOf(const std::string& hex) { return QColor(QString::fromStdString(hex)); }

}  // namespace

SignalCanvas::SignalCanvas(QWidget* parent) : QWidget(parent) {
    // Without tracking, mouseMoveEvent would fire only while a button is held, and hover would not
    // work.
    setMouseTracking(true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    updateSize();
}

void SignalCanvas::setAnalysis(const analysis::AnnotatedAnalysis& a) {
    // The canvas keeps its own copy. Hover is reset because the old index may not exist in the new
    // durations.
    analysis_ = a;
    hovered_ = -1;
    updateSize();
    update();
}

void SignalCanvas::setZoom(double zoom) {
    // Every zoom change, including Ctrl+wheel requests passed back by the owner, is clamped here
    // to 1/8 .. 64.
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    updateSize();
    update();
}

double SignalCanvas::pxPerMicro() const { return pic::kPxPerMicro * zoom_; }

double SignalCanvas::xOf(double micros) const { return pic::kLeft + micros * pxPerMicro(); }

double SignalCanvas::microsAt(double x) const { return (x - pic::kLeft) / pxPerMicro(); }

void SignalCanvas::updateSize() {
    // The capture's end plus margins. Example: 68 ms at zoom 1 gives 20 + 1360 + 20 + 60 = 1460
    // px. An empty capture gives 100 px, raised to the 200 px minimum. The height has no room for
    // the legend, which only the SVG draws.
    const int width = static_cast<int>(std::ceil(xOf(analysis::totalMicros(analysis_)) + pic::kLeft + 60));
    setFixedSize(std::max(width, 200), static_cast<int>(pic::kHeight));
}

int SignalCanvas::durationAt(double x) const {
    // A linear search over half-open spans [start, start + length). Points left of the first
    // duration, in gaps or past the end give -1.
    const double micros = (x - pic::kLeft) / pxPerMicro();
    const auto& ds = analysis_.durations;
    for (std::size_t i = 0; i < ds.size(); ++i)
        if (micros >= ds[i].startMicros && micros < ds[i].startMicros + ds[i].micros) return static_cast<int>(i);
    return -1;
}

double SignalCanvas::xOfDuration(int index) const {
    if (index < 0 || index >= static_cast<int>(analysis_.durations.size())) return 0;
    return xOf(analysis_.durations[static_cast<std::size_t>(index)].startMicros);
}

void SignalCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto& a = analysis_;
    const double scale = pxPerMicro();
    QFont small = font();
    // 80 % of the widget font but at least 6 pt, which also covers a font sized in pixels, whose
    // pointSizeF is -1.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));

    for (std::size_t i = 0; i < a.durations.size(); ++i) {
        const auto& d = a.durations[i];
        // The minimum width is 1 px here, against 0.5 px in the SVG.
        const double x = xOf(d.startMicros), w = std::max(d.micros * scale, 1.0);
        QColor fill = colourOf(analysis::durationColour(a, d));
        // An alpha of 90 out of 255 is about the SVG's opacity of 0.35.
        if (!d.inFrame) fill.setAlpha(90);
        const QRectF shape = d.mark ? QRectF(x, pic::kTop, w, pic::kMarkHeight)
                                    : QRectF(x, pic::kTop + pic::kMarkHeight - pic::kSpaceHeight, w, pic::kSpaceHeight);
        p.fillRect(shape, fill);
        if (static_cast<int>(i) == hovered_) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            p.drawRect(QRectF(x, pic::kTop - 2, w, pic::kMarkHeight + 4));
        }
        if (d.inFrame && d.role != analysis::DurationRole::Unused)
            p.fillRect(QRectF(x, pic::kRoleTop, w, pic::kRoleHeight), colourOf(analysis::roleColour(d.role)));
    }

    p.setFont(small);
    p.setPen(palette().color(QPalette::Text));
    const QFontMetricsF fm(small);
    for (const auto& d : a.durations) {
        if (d.bits.empty()) continue;
        const QString bits = QString::fromStdString(d.bits);
        const double cx = xOf(d.startMicros + d.micros / 2);
        // Bits wider than their length are left out at this zoom (hover tells them).
        if (fm.horizontalAdvance(bits) > std::max(d.micros * scale, 8.0) * 1.6) continue;
        p.drawText(QPointF(cx - fm.horizontalAdvance(bits) / 2, pic::kBitsTop), bits);
    }

    if (a.failure && a.failure->position >= 0 && a.failure->position < static_cast<int>(a.durations.size())) {
        const auto& d = a.durations[static_cast<std::size_t>(a.failure->position)];
        p.setPen(QPen(QColor(0xd0, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        // The same geometry as failureMark in the SVG.
        p.drawRect(QRectF(xOf(d.startMicros) - 3, pic::kTop - 6, d.micros * scale + 6,
                          pic::kRoleTop + pic::kRoleHeight - pic::kTop + 12));
    }

    // Time axis in µs.
    const double total = analysis::totalMicros(a);
    const double step = analysis::axisStep(scale);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(QPointF(xOf(0), pic::kAxisTop), QPointF(xOf(total), pic::kAxisTop));
    p.setPen(palette().color(QPalette::Text));
    for (double t = 0; t <= total; t += step) {
        p.drawLine(QPointF(xOf(t), pic::kAxisTop), QPointF(xOf(t), pic::kAxisTop + 5));
        p.drawText(QPointF(xOf(t) + 2, pic::kAxisTop + 17), QString::number(std::lround(t)) + QStringLiteral(" µs"));
    }
}

void SignalCanvas::setHovered(int index) {
    // Moves within the same length change nothing, so they cause neither a repaint nor a signal.
    if (index == hovered_) return;
    hovered_ = index;
    update();
    // The index comes from durationAt, so it is -1 or valid. For -1 the text is empty, which
    // clears the tooltip.
    const QString text = index < 0 ? QString()
                                   : QString::fromStdString(analysis::durationText(
                                         analysis_, analysis_.durations[static_cast<std::size_t>(index)]));
    setToolTip(text);
    emit hoverChanged(index, text);
}

void SignalCanvas::mouseMoveEvent(QMouseEvent* event) {
    setHovered(durationAt(event->position().x()));
    QWidget::mouseMoveEvent(event);
}

void SignalCanvas::leaveEvent(QEvent* event) {
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void SignalCanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Ignoring the event passes it on to the parent, so plain wheel turns scroll instead of
        // zooming.
        event->ignore();  // the scroll area scrolls
        return;
    }
    // Each notch multiplies or divides the zoom by 1.25. The anchor is in canvas coordinates.
    emit zoomRequested(event->angleDelta().y() > 0 ? zoom_ * 1.25 : zoom_ / 1.25, event->position().x());
    event->accept();
}

}  // namespace rivo::ui
