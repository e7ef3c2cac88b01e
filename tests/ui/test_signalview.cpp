// The signal view offscreen: a decoded and a failed capture, switching,
// zoom, the failure marked in red, hovering a length, saving the picture,
// and opening a file of captures.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <fstream>
#include <sys/stat.h>

#include "RemoteUiSupport.h"
#include "ScreenCheck.h"
#include "SimProcess.h"
#include "Synth.h"
#include "analysis/SignalPicture.h"
#include "analysis/ui/SignalCanvas.h"
#include "analysis/ui/SignalFileView.h"
#include "analysis/ui/TF_SignalView.h"

using namespace rivo;
using rivo::ui::SignalCanvas;
using rivo::ui::TF_SignalView;

namespace {

std::vector<std::uint8_t> necFrame() { return sim::exactFrame({"NEC", 0x5A, 0x3C, false}); }

// The NEC frame with a flash half as long as a mark splitting the space of
// bit 15 (a shorter one is a glitch the analysis joins with the space).
std::vector<std::uint8_t> glitchedFrame() {
    auto t = necFrame();
    // This assumes three leading bytes followed by a mark and a space per bit, so bit 15's space
    // is at 3 + 2 * 15 = 33. The inserted flash then lands at index 34, which is where the failure
    // is expected.
    const int pos = 3 + 2 * 15;
    // The space is split into half, flash 6, half, which keeps the total close to the original
    // length. For example, 40 becomes 17, 6, 17 = 40; an odd value such as 41 loses one to the
    // integer division.
    const auto half = static_cast<std::uint8_t>((t[pos] - 6) / 2);
    t[pos] = half;
    t.insert(t.begin() + pos + 1, {6, half});
    return t;
}

// Members are destroyed in reverse order of declaration, so the view goes before the captures and
// state it was built from.
struct Fixture {
    Fixture() {
        test::loadDefinitions(state);
        // Capture 0 is expected to decode, and capture 1 is the glitched frame that the failure
        // tests rely on.
        captures.push_back({"Taste 1", analysis::annotateCapture(state.Codings, necFrame())});
        captures.push_back({"Taste 2", analysis::annotateCapture(state.Codings, glitchedFrame())});
        view = std::make_unique<TF_SignalView>(captures);
        view->show();
    }
    analysis::AnalysisState state;
    std::vector<ui::SignalCapture> captures;
    std::unique_ptr<TF_SignalView> view;
};

QColor pixel(SignalCanvas* canvas, double x, double y) {
    // Each call renders the whole canvas again. Fractional coordinates are truncated to whole
    // pixels.
    return canvas->grab().toImage().pixelColor(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

class SignalViewTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheNewestCaptureWithItsFailureFramedInRed();
    void aDecodedCaptureShowsItsFrameAndBitsWithoutFailure();
    void hoveringALengthShowsItsFigures();
    void zoomAndFitChangeTheScale();
    void zoomKeepsTheFailureAndThePointUnderTheMouseInPlace();
    void savesThePictureAsSvg();
    void opensAFileOfCaptures();
    void theMenuEntryShowsTheFilesCaptures();
    void theMenuEntryRefusesAFifoAtOnce();
};

void SignalViewTest::showsTheNewestCaptureWithItsFailureFramedInRed() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    // With two captures the view opens on index 1, the newest.
    QCOMPARE(f.view->currentCapture(), 1);
    const auto& a = f.captures[1].analysis;
    QVERIFY(a.failure && a.failure->position == 34);
    QVERIFY(f.view->failureLabel()->isVisible());
    QVERIFY(f.view->failureLabel()->text().contains("Modulation nicht erkannt"));
    QVERIFY(f.view->failureLabel()->text().contains("Position 34"));
    QVERIFY(f.view->frameLabel()->text().startsWith("nicht dekodierbar"));
    QVERIFY(f.view->findChild<QPushButton*>("Bt_Failure")->isVisible());

    // Zoomed in far enough that the failure lies outside the first screen,
    // "Zur Fehlerstelle" scrolls to it; the frame around it is red.
    f.view->canvas()->setZoom(8);
    // Zoom 8 widens the canvas enough that the failure lies outside the first screen, so
    // showFailure has to scroll.
    auto* scroll = f.view->findChild<QScrollArea*>();
    QVERIFY(f.view->showFailure());
    // This is the failure's x in canvas coordinates. The scroll bar value is the canvas x at the
    // viewport's left edge, so the test checks that x lies within the viewport.
    const int x = static_cast<int>(f.view->canvas()->xOfDuration(34));
    QVERIFY(scroll->horizontalScrollBar()->value() > 0);
    QVERIFY(x >= scroll->horizontalScrollBar()->value() &&
            x <= scroll->horizontalScrollBar()->value() + scroll->viewport()->width());
    // The sample is taken 3 px left of the failure's position, so it lands on the frame drawn
    // around it. The colour thresholds allow for blended edge pixels.
    const QColor frame = pixel(f.view->canvas(), x - 3, analysis::picture::kTop + 10);
    QVERIFY2(frame.red() > 180 && frame.green() < 60 && frame.blue() < 60, qPrintable(frame.name()));
    test::shoot(f.view.get(), "signal_failed");
}

void SignalViewTest::aDecodedCaptureShowsItsFrameAndBitsWithoutFailure() {
    Fixture f;
    // The capture is selected through the combo box, so the view's reaction to an index change is
    // what gets tested.
    f.view->captureBox()->setCurrentIndex(0);
    QCOMPARE(f.view->currentCapture(), 0);
    const auto& a = f.captures[0].analysis;
    QVERIFY(a.decoded && !a.failure);
    QVERIFY(!f.view->failureLabel()->isVisible());
    QVERIFY(f.view->frameLabel()->text().contains("NEC"));
    QVERIFY(f.view->frameLabel()->text().contains(QString::fromStdString("Bits " + a.bits)));
    // A data pulse is drawn in its group's colour.
    const auto& d = a.durations[4];
    // The expected x is computed from the picture constants, not from the canvas, at the initial
    // zoom. For example, a pulse starting at 1000 µs lasting 560 µs is sampled at kLeft + 1280 *
    // kPxPerMicro. fitToWidth is only called afterwards.
    const double x = analysis::picture::kLeft + (d.startMicros + d.micros / 2) * analysis::picture::kPxPerMicro;
    QCOMPARE(pixel(f.view->canvas(), x, analysis::picture::kTop + 20).name(),
             QString::fromStdString(analysis::durationColour(a, d)));
    f.view->fitToWidth();
    test::shoot(f.view.get(), "signal_decoded");
}

void SignalViewTest::hoveringALengthShowsItsFigures() {
    Fixture f;
    f.view->captureBox()->setCurrentIndex(0);
    SignalCanvas* canvas = f.view->canvas();
    const auto& a = canvas->analysis();
    const auto& d = a.durations[5];
    // Adding 1 px to the start of duration 5 puts the point inside that length rather than on its
    // edge.
    const QPointF at(canvas->xOfDuration(5) + 1, analysis::picture::kTop + 20);
    // The move event is sent directly with no button pressed, so only the hover handling is
    // involved.
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QCOMPARE(canvas->hovered(), 5);
    const QString text = f.view->hoverLabel()->text();
    QCOMPARE(text, QString::fromStdString(analysis::durationText(a, d)));
    QVERIFY(text.contains(QString("Pause %1 Ticks").arg(d.ticks)));
    QVERIFY(text.contains("Bits " + QString::fromStdString(d.bits)));
}

void SignalViewTest::zoomAndFitChangeTheScale() {
    Fixture f;
    SignalCanvas* canvas = f.view->canvas();
    const int width = canvas->width();
    f.view->zoomIn();
    // One zoomIn more than roughly doubles the width from this starting scale. Two zoomOuts then
    // end below the original width.
    QVERIFY(canvas->width() > 1.8 * width);
    f.view->zoomOut();
    f.view->zoomOut();
    QVERIFY(canvas->width() < width);
    // Twenty steps are more than enough to reach the limit, so the zoom must stop at kMaxZoom.
    for (int i = 0; i < 20; ++i) f.view->zoomIn();
    QCOMPARE(canvas->zoom(), SignalCanvas::kMaxZoom);
    f.view->fitToWidth();
    QVERIFY(canvas->width() <= f.view->findChild<QScrollArea*>()->viewport()->width());
}

// Zooming changes the scale around a point that stays where it is on the
// screen: the failure after "Zur Fehlerstelle", the point under the mouse
// with Ctrl + wheel, the middle of the view otherwise.
void SignalViewTest::zoomKeepsTheFailureAndThePointUnderTheMouseInPlace() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    SignalCanvas* canvas = f.view->canvas();
    QScrollBar* bar = f.view->findChild<QScrollArea*>()->horizontalScrollBar();
    // onScreen is a position within the viewport: canvas x minus the scroll offset. The 2 px
    // tolerances below allow for the scroll value being a whole number.
    const auto onScreen = [&](double micros) { return canvas->xOf(micros) - bar->value(); };
    f.view->zoomAround(4, 0);
    const auto& failed = canvas->analysis().durations[34];
    const double failure = failed.startMicros + failed.micros / 2;

    QVERIFY(f.view->showFailure());
    const double before = onScreen(failure);
    // The failure must lie inside the visible page after showFailure; the +1 allows a point
    // exactly on the right edge.
    QVERIFY(before > 0 && before < bar->pageStep() + 1);
    f.view->zoomIn();
    f.view->zoomIn();
    // Two zoomIns from 4 reach 16, so each step doubles here. The zoomOut then returns to 8.
    QCOMPARE(canvas->zoom(), 16.0);
    QVERIFY2(std::abs(onScreen(failure) - before) <= 2, qPrintable(QString::number(onScreen(failure) - before)));
    f.view->zoomOut();
    QVERIFY(std::abs(onScreen(failure) - before) <= 2);

    // Scrolled by hand: the wheel zooms around the mouse.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // The mouse is 100 px right of the viewport's left edge, given in canvas coordinates.
    const double mouseX = bar->value() + 100.0;
    const double underMouse = canvas->microsAt(mouseX);
    const QPointF at(mouseX, analysis::picture::kTop + 20);
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    // One wheel notch of 120 with Ctrl multiplies the zoom by 1.25, so 8 becomes 10.
    QCOMPARE(canvas->zoom(), 8 * 1.25);
    QVERIFY2(std::abs(onScreen(underMouse) - 100) <= 2, qPrintable(QString::number(onScreen(underMouse))));

    // And the buttons around the middle of the view.
    const double middle = canvas->microsAt(bar->value() + bar->pageStep() / 2.0);
    const double middleBefore = onScreen(middle);
    f.view->zoomOut();
    QVERIFY(std::abs(onScreen(middle) - middleBefore) <= 2);
}

void SignalViewTest::savesThePictureAsSvg() {
    Fixture f;
    test::TempDir dir;
    const QString path = QString::fromStdString(dir.file("signal.svg"));
    // The chooser is replaced, so no file dialog opens and the path is known beforehand.
    f.view->setSvgPathChooser([path] { return path; });
    f.view->findChild<QPushButton*>("Bt_SaveSvg")->click();
    std::ifstream in(path.toStdString());
    const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The saved file must match byte for byte the SVG of the shown capture, index 1, titled "Taste
    // 2".
    QCOMPARE(svg, analysis::signalSvg(f.captures[1].analysis, "Taste 2"));
}

void SignalViewTest::opensAFileOfCaptures() {
    analysis::AnalysisState state;
    test::loadDefinitions(state);
    test::TempDir dir;
    const std::string path = dir.file("captures.txt");
    {
        std::ofstream out(path);
        for (const auto& frame : {necFrame(), glitchedFrame()}) {
            // Each line holds one capture as comma-separated decimal bytes. The int cast stops
            // uint8_t from being written as a character.
            for (std::size_t i = 0; i < frame.size(); ++i) out << (i ? "," : "") << int(frame[i]);
            out << "\n";
        }
        out << "kein Signal\n";
    }
    const ui::SignalFile file = ui::annotateSignalFile(path, state.Codings);
    QVERIFY(file.error.empty());
    // The capture titles are numbered by line in the file, starting at "Zeile 1".
    QCOMPARE(file.captures.size(), std::size_t(2));  // the malformed line is left out
    QCOMPARE(file.captures[0].title, QString("Zeile 1"));
    QVERIFY(file.captures[0].analysis.decoded && !file.captures[1].analysis.decoded);
    // A path that does not exist is reported through error, not by throwing.
    QVERIFY(!ui::annotateSignalFile(dir.file("fehlt.txt"), state.Codings).error.empty());
}

void SignalViewTest::theMenuEntryShowsTheFilesCaptures() {
    analysis::AnalysisState state;
    test::loadDefinitions(state);
    test::TempDir dir;
    const std::string path = dir.file("captures.txt");
    {
        std::ofstream out(path);
        for (const auto& frame : {necFrame(), necFrame(), glitchedFrame()}) {
            for (std::size_t i = 0; i < frame.size(); ++i) out << (i ? "," : "") << int(frame[i]);
            out << "\n";
        }
    }
    QWidget window;
    QMenu tools;
    bool definitionsAvailable = false;
    // The first function stands for the definitions: nullptr means none are loaded. The second
    // supplies the chosen path, so no file dialog opens.
    QAction* entry = ui::addSignalFileEntry(
        &tools, &window, [&]() -> const std::vector<analysis::TCoding>* { return definitionsAvailable ? &state.Codings : nullptr; },
        [&] { return QString::fromStdString(path); });
    QCOMPARE(entry->text(), QString("Signale aus Datei anzeigen..."));

    int shown = -1;
    bool failureShown = false;
    // Each call arms one check 50 ms later. If the view is modal, that check runs inside the
    // view's own event loop, records what it shows, and closes it.
    const auto closeWhenOpen = [&] {
        QTimer::singleShot(50, [&] {
            if (auto* view = qobject_cast<TF_SignalView*>(QApplication::activeModalWidget())) {
                shown = view->captureCount();
                failureShown = view->failureLabel()->isVisible();
                view->accept();
            }
        });
    };
    // Without definitions nothing opens.
    closeWhenOpen();
    entry->trigger();
    // The wait lets the first check fire and find nothing. Otherwise it would still be pending and
    // act on the view opened by the second trigger.
    QTest::qWait(100);
    QCOMPARE(shown, -1);

    definitionsAvailable = true;
    closeWhenOpen();
    entry->trigger();
    // This is compared right after trigger, so it relies on the view having run and closed within
    // trigger.
    QCOMPARE(shown, 3);
    QVERIFY(failureShown);  // the newest capture is the glitched one
}

// A FIFO nobody writes, picked by mistake: a message at once, not a window
// frozen for the read's quiet limit and then a message about silence.
void SignalViewTest::theMenuEntryRefusesAFifoAtOnce() {
    analysis::AnalysisState state;
    test::loadDefinitions(state);
    test::TempDir dir;
    const std::string fifo = dir.file("captures.txt");
    // No one ever opens the write end of this FIFO, so reading it would block.
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    QWidget window;
    QMenu tools;
    QAction* entry = ui::addSignalFileEntry(
        &tools, &window, [&]() -> const std::vector<analysis::TCoding>* { return &state.Codings; },
        [&] { return QString::fromStdString(fifo); });
    QString shown;
    bool viewOpened = false;
    QTimer poll;
    // The poll handles either outcome, a message box or a signal view, and closes it, so trigger
    // cannot stay blocked in a modal window.
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown = box->text();
            box->accept();
        } else if (auto* view = qobject_cast<TF_SignalView*>(modal)) {
            viewOpened = true;
            view->accept();
        }
    });
    poll.start(20);
    entry->trigger();
    // Once trigger returns, any modal window has already been handled, so the poll is no longer
    // needed.
    poll.stop();
    QVERIFY(!viewOpened);
    QVERIFY2(shown.contains(QString::fromStdString("\"" + fifo + "\" ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)")),
             qPrintable(shown));
}

QTEST_MAIN(SignalViewTest)
#include "test_signalview.moc"
