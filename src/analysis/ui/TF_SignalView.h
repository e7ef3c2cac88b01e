#pragma once
// "Signalansicht": the captures of a teach-in run or of a file, one at a
// time, as the analysis saw them (SignalCanvas), with what the frame decoded
// to, where the analysis gave up and why, zoom, and saving the picture as
// an SVG file.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SignalAnnotation.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace rivo::ui {

class SignalCanvas;

struct SignalCapture {
    QString title;  // "Aufzeichnung 3", "Zeile 12", ...
    analysis::AnnotatedAnalysis analysis;
};

class TF_SignalView : public QDialog {
    Q_OBJECT
public:
    explicit TF_SignalView(std::vector<SignalCapture> captures, QWidget* parent = nullptr);

    // Shows capture i (0-based); out of range is ignored.
    void showCapture(int index);
    int currentCapture() const;
    int captureCount() const { return static_cast<int>(captures_.size()); }

    // By a factor of 2, around the middle of the view, or around the
    // failure once "Zur Fehlerstelle" brought it into view (until the view
    // is scrolled by hand): the point stays where it is on the screen.
    void zoomIn();
    void zoomOut();
    // To `zoom`, keeping the signal under `anchorX` (canvas px) in its place
    // on the screen.
    void zoomAround(double zoom, double anchorX);
    // The whole capture in the visible width.
    void fitToWidth();
    // Scrolls the failure position to the middle of the view; false when
    // there is none.
    bool showFailure();
    // Writes the current capture as SVG; the message to show on failure.
    std::optional<std::string> saveSvg(const QString& path) const;
    // Where "Als SVG speichern..." writes; by default a save dialog. Empty = cancelled.
    void setSvgPathChooser(std::function<QString()> choose) { chooseSvgPath_ = std::move(choose); }

    SignalCanvas* canvas() const { return canvas_; }
    QLabel* frameLabel() const { return frameLabel_; }
    QLabel* failureLabel() const { return failureLabel_; }
    QLabel* hoverLabel() const { return hoverLabel_; }
    QComboBox* captureBox() const { return captureBox_; }

private:
    void saveSvgClicked();
    void zoomBy(double factor);
    // The middle of the failure's length (canvas px); -1 without one.
    double failureX() const;

    std::vector<SignalCapture> captures_;
    QComboBox* captureBox_ = nullptr;
    SignalCanvas* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QLabel* failureLabel_ = nullptr;
    QLabel* hoverLabel_ = nullptr;
    QPushButton* failureButton_ = nullptr;
    bool zoomAtFailure_ = false;
    std::function<QString()> chooseSvgPath_;
};

}  // namespace rivo::ui
