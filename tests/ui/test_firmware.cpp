// The firmware window against both stand-ins: its list, the questions
// before an install, the progress panel during a real transfer, the close
// question, and the change log.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "MakerServerProcess.h"
#include "ScreenCheck.h"
#include "ScriptedPrompter.h"
#include "SimDevice.h"
#include "app/ui/ServerSession.h"
#include "maintenance/FirmwareTexts.h"
#include "maintenance/ui/TF_Firmware.h"

using namespace rivo;
using rivo::test::MakerServerProcess;
using rivo::util::Button;

namespace {

app::ServerSettings at(const std::string& url) {
    app::ServerSettings s;
    s.url = url;
    return s;
}

struct FirmwareWindow {
    FirmwareWindow(std::vector<std::string> simArgs, std::function<void(MakerServerProcess&)> prepare = {})
        : d(std::move(simArgs)) {
        if (prepare) prepare(server);
        window = std::make_unique<ui::TF_Firmware>(d.device, d.prompter, session.access(), 21, server.url());
        window->setTransferRunning([this](bool on) { running.push_back(on); });
        window->show();
    }
    template <class T>
    T* child(const char* name) {
        return window->findChild<T*>(name);
    }
    QListWidget* list() { return child<QListWidget>("ListBox1"); }
    QPushButton* install() { return child<QPushButton>("Bt_Install"); }
    bool listed() { return list()->count() > 0 || child<QLabel>("Pnl_NoEntry")->isVisible(); }
    nlohmann::json simState() { return nlohmann::json::parse(d.sim.control("state")); }

    MakerServerProcess server;
    ui::ServerSession session{at(server.url())};
    test::SimDevice d;
    std::unique_ptr<ui::TF_Firmware> window;
    std::vector<bool> running;
};

}  // namespace

class FirmwareUiTest : public QObject {
    Q_OBJECT

private slots:
    void listSelectsTheInstalledVersionAndInstallsWithProgress();
    void questionsBeforeAnInstall();
    void emptyListSaysSo();
    void closingDuringTheTransferAsksFirst();
    void versionInfoShowsTheChangeLog();
    void screens();
};

void FirmwareUiTest::listSelectsTheInstalledVersionAndInstallsWithProgress() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
    QVERIFY(w.d.ready());
    QTRY_VERIFY(w.listed());
    QCOMPARE(w.list()->count(), 3);
    QCOMPARE(w.list()->item(0)->text(), QString("Version 2.0"));
    QCOMPARE(w.list()->currentRow(), 0);  // the installed 2.0
    QCOMPARE(w.child<QLabel>("Lb_aktVersion")->text(), QString("v2.0"));
    QVERIFY(w.install()->isEnabled());
    QVERIFY(w.child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!w.child<QWidget>("Panel2")->isVisible());

    std::vector<int> bar;
    QObject::connect(w.child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged,
                     [&bar](int v) { bar.push_back(v); });
    w.list()->setCurrentRow(1);  // 2.1 over 2.0: no question
    w.install()->click();
    QVERIFY(w.child<QWidget>("Panel2")->isVisible());
    QVERIFY(!w.child<QPushButton>("Button1")->isEnabled());
    QVERIFY(!w.install()->isEnabled());
    QCOMPARE(w.running, std::vector<bool>{true});
    QTRY_VERIFY_WITH_TIMEOUT(!w.window->isVisible(), 120000);
    QCOMPARE(w.window->result(), int(QDialog::Accepted));
    QCOMPARE(w.running, (std::vector<bool>{true, false}));
    QCOMPARE(w.d.prompter.texts(), std::vector<std::string>{});
    QCOMPARE(w.simState()["firmware"].get<int>(), 33);
    QCOMPARE(w.d.device.FirmwareVersion, 33);
    auto mem = test::simEeprom(w.d.sim);
    QCOMPARE(int(mem[34]), 48);
    QCOMPARE(int(mem[35]), 24);
    // The bar climbs through the erase (to 7) and the write (9 to 100).
    QVERIFY(bar.size() > 10);
    QVERIFY(std::is_sorted(bar.begin(), bar.end()));
    QVERIFY(bar.back() >= 90 && bar.back() <= 100);  // counted in records, which go on past the last packet
    QVERIFY(std::find(bar.begin(), bar.end(), 7) != bar.end());
}

void FirmwareUiTest::questionsBeforeAnInstall() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "33"});
    QTRY_VERIFY(w.listed());
    QCOMPARE(w.list()->currentRow(), 1);  // 2.1 installed
    auto& p = w.d.prompter;
    auto clickWith = [&](int row, std::initializer_list<Button> answers) {
        p.clear();
        p.script(answers);
        if (row < 0)
            w.list()->clearSelection();
        else
            w.list()->setCurrentRow(row);
        w.install()->click();
        return p.texts();
    };
    QCOMPARE(clickWith(1, {Button::Cancel}), std::vector<std::string>{maintenance::texts::kSameVersion});
    QCOMPARE(clickWith(0, {Button::No}), std::vector<std::string>{maintenance::texts::kDowngrade});
    auto newer = clickWith(2, {});
    QCOMPARE(newer.size(), std::size_t(1));
    QCOMPARE(newer[0], std::string(maintenance::texts::kNeedsNewerProgram) + w.server.url() + ")");
    QCOMPARE(clickWith(-1, {}), std::vector<std::string>{maintenance::texts::kNoSelection});
    // Nothing started: no transfer, the device still in normal operation.
    QVERIFY(w.running.empty());
    QVERIFY(!w.child<QWidget>("Panel2")->isVisible());
    QCOMPARE(w.simState()["update_mode"].get<bool>(), false);
}

void FirmwareUiTest::emptyListSaysSo() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"}, [](MakerServerProcess& server) {
        std::ofstream(server.catalogue() + "/firmware.lst", std::ios::trunc) << "ID=1&FVersion=18&HVersion=16&SVersion=20\n";
    });
    QTRY_VERIFY(w.listed());
    QVERIFY(w.child<QLabel>("Pnl_NoEntry")->isVisible());
    QCOMPARE(w.child<QLabel>("Pnl_NoEntry")->text(), QString::fromUtf8(maintenance::texts::kNoFirmware));
    QVERIFY(!w.install()->isEnabled());
    QVERIFY(!w.child<QPushButton>("Button2")->isEnabled());
}

void FirmwareUiTest::closingDuringTheTransferAsksFirst() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
    QTRY_VERIFY(w.listed());
    w.list()->setCurrentRow(1);
    w.install()->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.window->UpdateRunning(), 30000);
    w.d.prompter.script({Button::No});
    w.window->reject();  // the close box
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.d.prompter.texts(), std::vector<std::string>{maintenance::texts::kCloseWhileRunning});
    QVERIFY(w.window->UpdateRunning());
    int progress = w.window->transfer().progress();
    QTRY_VERIFY(w.window->transfer().progress() > progress);  // still going
    w.d.prompter.script({Button::Yes});
    w.window->reject();
    QVERIFY(!w.window->isVisible());
    QCOMPARE(w.window->result(), int(QDialog::Rejected));
    QVERIFY(!w.window->transfer().active());
    QCOMPARE(w.running, (std::vector<bool>{true, false}));
    // Abandoned half-way: the device waits in update mode.
    QTest::qWait(200);
    QCOMPARE(w.simState()["update_mode"].get<bool>(), true);
}

void FirmwareUiTest::versionInfoShowsTheChangeLog() {
    FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
    std::string shown;
    w.window->setChangeLogViewer([&shown](const std::string& text) { shown = text; });
    QTRY_VERIFY(w.listed());
    w.list()->setCurrentRow(1);
    w.child<QPushButton>("Button2")->click();
    QCOMPARE(shown, std::string("Version 2.1\r\n- Tasten-Wiederholung einstellbar\r\n"));
}

void FirmwareUiTest::screens() {
    {
        FirmwareWindow w({"--hardware", "18", "--firmware", "32"});
        QTRY_VERIFY(w.listed());
        test::shoot(w.window.get(), "firmware_list");
        w.list()->setCurrentRow(1);
        w.install()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.window->transfer().progress() >= 30, 60000);
        test::shoot(w.window.get(), "firmware_progress");
        w.d.prompter.script({Button::Yes});
        w.window->reject();
    }
    FirmwareWindow empty({"--hardware", "18", "--firmware", "32"}, [](MakerServerProcess& server) {
        std::ofstream(server.catalogue() + "/firmware.lst", std::ios::trunc) << "\n";
    });
    QTRY_VERIFY(empty.listed());
    test::shoot(empty.window.get(), "firmware_empty");
}

QTEST_MAIN(FirmwareUiTest)
#include "test_firmware.moc"
