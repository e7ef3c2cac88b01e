#pragma once
// One capture drawn on a time axis in µs: pulses as raised blocks and spaces
// as low bars in the colour of their length group, the roles as a band
// below, the bits under the lengths that gave them, and the failure position
// framed in red. The same picture as the SVG file, at a zoom of choice;
// hovering a length tells its figures.
#include <QWidget>

#include "analysis/SignalAnnotation.h"

namespace rivo::ui {

class SignalCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SignalCanvas(QWidget* parent = nullptr);

    void setAnalysis(const analysis::AnnotatedAnalysis& a);
    const analysis::AnnotatedAnalysis& analysis() const { return analysis_; }

    // 1 = the SVG file's scale; bounded to 1/8 .. 64.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    static constexpr double kMinZoom = 0.125, kMaxZoom = 64;

    // Index into analysis().durations of the length under x; -1 for none.
    int durationAt(double x) const;
    // Left edge (px) of a length, for scrolling it into view.
    double xOfDuration(int index) const;
    // Between px and µs from the start of the capture, at the current zoom.
    double microsAt(double x) const;
    double xOf(double micros) const;
    int hovered() const { return hovered_; }

signals:
    // The length under the mouse changed (-1: none); text holds its figures.
    void hoverChanged(int index, const QString& text);
    // Ctrl + wheel asks for another zoom, around the point under the mouse (px).
    void zoomRequested(double zoom, double anchorX);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double pxPerMicro() const;
    void updateSize();
    void setHovered(int index);

    analysis::AnnotatedAnalysis analysis_;
    double zoom_ = 1;
    int hovered_ = -1;
};

}  // namespace rivo::ui
