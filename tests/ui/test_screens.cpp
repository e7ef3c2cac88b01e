// Every panel state of the main window, and the hardware-version dialog,
// with the stand-in as the device: each visible text fits its control. With
// RIVO_SCREENSHOT_DIR set, each state is also saved there as a PNG.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <memory>

#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "app/ui/TForm1.h"
#include "maintenance/ui/TF_initDevice.h"

using rivo::device::FunctionButton;
using rivo::test::ScriptedPrompter;
using rivo::test::SimProcess;
using rivo::test::TempDir;
using rivo::ui::TForm1;

namespace {

// Texts that do not fit, as "name: text" lines.
QStringList clippedTexts(QWidget* top) {
    // Walks every descendant of top, not just direct children, and skips hidden widgets. Labels
    // are checked only when they have text. Buttons are checked on both axes. Any other widget
    // type is never reported, so combo boxes and similar controls pass unchecked.
    QStringList out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty()) continue;
            // A word-wrapped label can wrap to more lines, so its size hint width says nothing
            // about fit. Instead, the height it needs at its current width is compared with the
            // height it actually has.
            bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                      : l->sizeHint().width() <= l->width();
            if (!fits) out << l->objectName() + ": " + l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // A button counts as clipped when either its width or its height is below its size
            // hint.
            if (b->sizeHint().width() > b->width() || b->sizeHint().height() > b->height())
                out << b->objectName() + ": " + b->text();
        }
    }
    return out;
}

// Screenshots are optional: without RIVO_SCREENSHOT_DIR nothing is written. When the variable is
// set, a failed save is recorded as a test failure.
void save(QWidget* w, const QString& name) {
    QString dir = qEnvironmentVariable("RIVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    // mkpath creates missing parent directories and succeeds if the directory already exists.
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + "/" + name + ".png"));
}

}  // namespace

class ScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDir> home_;

    // Writes the settings file under the temporary directory that init exports as XDG_CONFIG_HOME.
    // Ports is set to the given path, and checkUpdates is turned off.
    void pointAt(const std::string& port) {
        std::string folder = home_->path() + "/Brovi";
        QDir().mkpath(QString::fromStdString(folder));
        std::ofstream(folder + "/Rivomatic_USB.ini") << "[Allgemein]\ncheckUpdates=False\nPorts=" << port << "\n";
    }

    // The window is shown before waiting, and the wait allows up to 15 s for startupDone. On
    // timeout the window is destroyed and nullptr is returned, so the caller's QVERIFY(w) fails
    // instead of checking a half-started window.
    std::unique_ptr<TForm1> start(ScriptedPrompter& prompter) {
        auto w = std::make_unique<TForm1>(&prompter);
        // Every button as it will be once its window exists.
        for (std::size_t i = 0; i < rivo::device::kFunctionButtons; ++i)
            w->setFunctionWindow(static_cast<FunctionButton>(i), [] {});
        w->show();
        if (!QTest::qWaitFor([&] { return w->startupDone(); }, 15000)) return nullptr;
        return w;
    }

    // Each QCOMPARE or QVERIFY returns on failure, so a screenshot is saved only for a window that
    // passed every check. Equal minimum and maximum sizes mean the window has a fixed size.
    void check(TForm1& w, const char* panel, const QString& file) {
        QCOMPARE(w.findChild<QStackedWidget*>("Stack_Panels")->currentWidget()->objectName(), QString(panel));
        QCOMPARE(clippedTexts(&w), QStringList{});
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(w.width() >= 600 && w.width() <= 1000);
        QVERIFY(w.height() >= 250 && w.height() <= 700);
        save(&w, file);
    }

private slots:
    // QtTest runs init before each test function and cleanup after it, so every test gets a fresh,
    // empty settings directory.
    void init() {
        home_ = std::make_unique<TempDir>();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home_->path()));
    }
    void cleanup() { home_.reset(); }

    void noDevice() {
        // Points Ports at a path inside the temporary directory that is never created.
        pointAt(home_->file("nothing-here"));
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        check(*w, "Panel_NoDevice", "mainwindow-nodevice");
    }

    // Each row runs connected once, and the edition value also picks the screenshot name, for
    // example "0" gives mainwindow-connected-basic.
    void connected_data() {
        QTest::addColumn<QString>("edition");
        QTest::newRow("Expert") << "1";
        QTest::newRow("Basic") << "0";
    }
    void connected() {
        QFETCH(QString, edition);
        SimProcess sim({"--edition", edition.toStdString(), "--name", "Wohnzimmer-PC"});
        pointAt(sim.link());
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        // Let the status poll show the device clock.
        QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QLabel*>("Lb_Zeit")->text().isEmpty(), 5000);
        check(*w, "Panel_Connected", edition == "0" ? "mainwindow-connected-basic" : "mainwindow-connected");
    }

    void updateMode() {
        SimProcess sim;
        // The simulator has to answer "ok" to the bootloader command before the window starts.
        QCOMPARE(QString::fromStdString(sim.control("bootloader")), QString("ok"));
        pointAt(sim.link());
        ScriptedPrompter prompter;
        auto w = start(prompter);
        QVERIFY(w);
        check(*w, "Panel_Bootloader", "mainwindow-updatemode");
    }

    // The dialog is modal and opens during startup, so it is inspected by a timer polling every 50
    // ms inside the dialog's own event loop. clipped starts non-empty and size starts invalid (-1
    // by -1), so if the dialog never appears, both final checks fail.
    void hardwareVersionDialog() {
        SimProcess sim({"--hardware", "0", "--edition", "0"});
        pointAt(sim.link());
        ScriptedPrompter prompter;
        QStringList clipped{"not shown"};
        QSize size;
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<rivo::ui::TF_initDevice*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            // Stopping first makes the dialog get inspected exactly once.
            driver.stop();
            clipped = clippedTexts(dlg);
            size = dlg->size();
            save(dlg, "tf-initdevice");
            // Dismissing the dialog lets startup continue, so startDone can become true inside
            // start.
            dlg->reject();
        });
        // The timer is started before start(), so it is already running while start waits for
        // startup.
        driver.start();
        auto w = start(prompter);
        QVERIFY(w);
        QCOMPARE(clipped, QStringList{});
        QVERIFY(size.width() >= 300 && size.width() <= 800);
        QVERIFY(size.height() >= 120 && size.height() <= 600);
    }
};

QTEST_MAIN(ScreensTest)
#include "test_screens.moc"
