// A port the user may not open, in the main window: the stand-in's
// pseudo-terminal belongs to root with mode 0620, and this program runs
// itself again as a throwaway unprivileged account (the tests run as root,
// whom no file mode stops), where it connects to that port by hand.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

#include "CliRunner.h"
#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "app/ui/TForm1.h"
#include "device/Device.h"
#include "device/DeviceTexts.h"

using namespace rivo::test;

namespace {

constexpr const char* kPortVariable = "RIVO_TEST_FORBIDDEN_PORT";

// The part that runs as the unprivileged user; its exit status and output
// go back to the test.
int connectWithoutPermission(const std::string& port) {
    ScriptedPrompter prompter;
    rivo::ui::TForm1 w(&prompter);
    w.show();
    if (!QTest::qWaitFor([&] { return w.startupDone(); }, 15000)) {
        std::cerr << "start-up did not finish\n";
        return 1;
    }
    w.findChild<QComboBox*>("Cmb_Ports")->setEditText(QString::fromStdString(port));
    QTest::mouseClick(w.findChild<QPushButton*>("Bt_Connect"), Qt::LeftButton);
    int failures = 0;
    // The message names the group that grants access, not a missing or busy port.
    const std::string expected = rivo::device::texts::cannotOpen(port, rivo::device::OpenError::PermissionDenied);
    if (!prompter.contains(expected) || expected.find("'dialout'") == std::string::npos ||
        expected.find("blockiert") != std::string::npos) {
        std::cerr << "missing message: " << expected << "\nshown:";
        for (const auto& t : prompter.texts()) std::cerr << "\n  " << t;
        std::cerr << "\n";
        ++failures;
    }
    const QString panel = w.findChild<QStackedWidget*>("Stack_Panels")->currentWidget()->objectName();
    if (panel != "Panel_NoDevice") {
        std::cerr << "panel: " << panel.toStdString() << "\n";
        ++failures;
    }
    if (w.device().connected()) {
        std::cerr << "connected although the port was refused\n";
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

class PortPermissionTest : public QObject {
    Q_OBJECT

private slots:
    void mainWindowSaysItCannotOpenThePort() {
        const auto user = unprivilegedUser();
        if (!user) QSKIP("not root: no unprivileged account can be made here");
        SimProcess sim;
        QVERIFY(sim.running());
        // The user must reach the link; only the port itself is to refuse.
        ::chmod(sim.dir().c_str(), 0755);
        SharedCopy self(QCoreApplication::applicationFilePath().toStdString());
        TempDir home;
        ::chmod(home.path().c_str(), 0777);
        auto r = runAs(*user,
                       {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path(), "QT_QPA_PLATFORM=offscreen",
                        std::string(kPortVariable) + "=" + sim.link()},
                       {self.path(), currentUiTest()});
        QVERIFY2(r.exitCode == 0, (r.out + r.err).c_str());
        // The same port as root: it was the permission that refused, not the port.
        ScriptedPrompter prompter;
        rivo::device::Device root;
        root.Bt_ConnectClick(sim.link(), prompter);
        QVERIFY(root.connected());
    }
};

// Run again as the unprivileged user, the program plays that part only.
RIVO_UI_TEST_RUN(PortPermissionTest, [](int argc, char** argv) {
    if (const char* port = std::getenv(kPortVariable)) return connectWithoutPermission(port);
    PortPermissionTest test;
    return QTest::qExec(&test, argc, argv);
})

#include "test_portpermission.moc"
