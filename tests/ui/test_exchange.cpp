// The profile exchange dialogs and the remote window's two server buttons,
// against the maker-server stand-in (and the stand-in receiver for the
// download into the device).
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <iterator>
#include <memory>

#include "ExchangeFixtures.h"
#include "MakerServerProcess.h"
#include "ProfileStore.h"
#include "RemoteUiSupport.h"
#include "ScreenCheck.h"
#include "ScriptedPrompter.h"
#include "SimDevice.h"
#include "app/UpdateCheck.h"
#include "app/ui/ServerSession.h"
#include "app/ui/TForm1.h"
#include "remote/ExchangeTexts.h"
#include "remote/ProfileExchange.h"
#include "remote/SaveSequence.h"
#include "remote/TeachLog.h"
#include "remote/TeachTexts.h"
#include "remote/ui/TF_DownloadRemote.h"
#include "remote/ui/TF_Remote.h"
#include "remote/ui/TF_UploadRemote.h"
#include "util/ui/EventLoopWaiter.h"

using namespace rivo;
using rivo::test::MakerServerProcess;
using rivo::test::ScriptedPrompter;

namespace {

// Builds server settings that carry only the given URL; every other field keeps the default of
// app::ServerSettings.
app::ServerSettings at(const std::string& url) {
    app::ServerSettings s;
    s.url = url;
    return s;
}

// Puts a profile on the server the way the dialog does.
bool share(app::MakerServerClient& client, const std::string& description, const std::string& name,
           std::uint8_t zeroSpace) {
    // A throwaway prompter takes any message the upload shows, so the caller sees only whether it
    // succeeded. The zeroSpace value goes into the protocol, so tests tell profiles apart by
    // reading Zero.Space back (13, 14, 17 below). The category is always "TV" and the version 33.
    ScriptedPrompter p;
    return remote::uploadProfile(client.access(), p, {description, "TV", ""}, name, test::necLikeProtocol(zeroSpace), 33);
}

// The remote window on a fresh stand-in receiver, talking to the server.
struct RemoteWindow {
    // The window is built in the body from the members declared above it. Because it is declared
    // last, it is also destroyed first, before the device, state, waiter and log it was given.
    explicit RemoteWindow(ui::ServerSession& session) {
        window = std::make_unique<ui::TF_Remote>(state, d.device, d.prompter, waiter, log);
        window->setServerAccess(session.access());
    }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    test::SimDevice d;
    analysis::AnalysisState state;
    ui::EventLoopWaiter waiter;
    remote::TeachLog log{""};
    std::unique_ptr<ui::TF_Remote> window;
};

// Acts on a line edit of the next modal dialog of class T, then cancels it.
template <class T>
void fieldOfNextDialog(const char* field, const char* cancel, std::function<void(QLineEdit*)> act) {
    // The field name, cancel button and action are captured by value, since the lambda runs when
    // the dialog opens, after this function has returned.
    test::onNextDialog<T>([field, cancel, act](T* d) {
        // The template keyword is needed because findChild is called through the dependent type T.
        act(d->template findChild<QLineEdit*>(field));
        d->template findChild<QPushButton*>(cancel)->click();
    });
}

}  // namespace

class ExchangeUiTest : public QObject {
    Q_OBJECT

private slots:
    void uploadDialogChecksAndReportsEachAnswer();
    void downloadDialogListsSearchesAndTakesOneOver();
    void downloadDialogRefusesABrokenProfile();
    void remoteWindowButtonsFollowTheirRules();
    void downloadFromTheRemoteWindowReachesTheDevice();
    void dialogsKeepWhatWasTypedBetweenOpenings();
    void windowsKeepPaintingDuringARequest();
    void updateMenuOfTheMainWindow();
    void screens();
};

// Each run builds a fresh dialog, so nothing carries over between runs except the server's
// contents. A run counts as a success only when the dialog was accepted and has closed. The
// expected answers follow in order: name too short, shared, already shared, server error, server
// unreachable.
void ExchangeUiTest::uploadDialogChecksAndReportsEachAnswer() {
    MakerServerProcess server;
    ui::ServerSession session(at(server.url()));
    ScriptedPrompter prompter;
    auto protocol = test::necLikeProtocol(13);
    auto run = [&](const QString& description) {
        // Clearing first means each comparison sees only the messages of that one run.
        prompter.clear();
        ui::TF_UploadRemote dialog(session.access(), prompter, protocol);
        dialog.setProfile("Wohnzimmer", 33);
        dialog.show();
        auto* name = dialog.findChild<QLineEdit*>("Ed_RC_Name");
        name->setText(description);
        dialog.findChild<QPushButton*>("Button1")->click();
        return dialog.result() == QDialog::Accepted && !dialog.isVisible();
    };
    QVERIFY(!run("kurz"));
    QCOMPARE(prompter.texts(), std::vector<std::string>{remote::texts::kUploadNameShort});
    QVERIFY(run("Philips & Co 100%"));
    QCOMPARE(prompter.texts(), std::vector<std::string>{remote::texts::kUploadOk});
    // The same description a second time is still accepted, but it is reported as already on the
    // server.
    QVERIFY(run("Philips & Co 100%"));
    QCOMPARE(prompter.texts(), std::vector<std::string>{remote::texts::kUploadSame});
    QVERIFY(server.setFault("upload-error"));
    QVERIFY(!run("Philips TV 2"));
    QCOMPARE(prompter.texts(), std::vector<std::string>{remote::texts::kUploadError});
    // The first fault is switched off first, so the http500 run shows only its own message.
    QVERIFY(server.setFault("upload-error", false));
    QVERIFY(server.setFault("http500"));
    QVERIFY(!run("Philips TV 3"));
    QCOMPARE(prompter.texts(), std::vector<std::string>{remote::texts::kServerUnreachable});
}

// The empty server is checked in its own scope, so that dialog is destroyed before any profile is
// shared. With no profiles the grid keeps one row with no item, and the download button is
// disabled.
void ExchangeUiTest::downloadDialogListsSearchesAndTakesOneOver() {
    MakerServerProcess server;
    ui::ServerSession session(at(server.url()));
    ScriptedPrompter prompter;
    analysis::TProtocol current;
    // RepeatDelay is set on the current protocol only. It comes back as 48 in the downloaded
    // profile, while Zero.Space comes from the server.
    current.RepeatDelay = 48;
    {
        ui::TF_DownloadRemote empty(session.access(), prompter, current);
        empty.show();
        auto* grid = empty.findChild<QTableWidget*>("StringGrid1");
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(!grid->item(0, 0));
        QVERIFY(!empty.findChild<QPushButton*>("Bt_Download")->isEnabled());
        // Called directly, since the disabled button cannot be clicked. It shows no message and
        // does not close the dialog.
        empty.Bt_DownloadClick();  // on the empty row: nothing happens
        QVERIFY(empty.isVisible());
        QVERIFY(prompter.entries().empty());
    }
    QVERIFY(share(session.client(), "Philips & Co 100%", "Wohnzimmer", 13));
    QVERIFY(share(session.client(), "Sony RM-ED 009", "Küche", 14));

    ui::TF_DownloadRemote dialog(session.access(), prompter, current);
    dialog.show();
    auto* grid = dialog.findChild<QTableWidget*>("StringGrid1");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(0, 0)->text(), QString("Philips & Co 100%"));
    QCOMPARE(grid->item(0, 1)->text(), QString("TV"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Gerät*"));
    QVERIFY(dialog.findChild<QPushButton*>("Bt_Download")->isEnabled());

    dialog.findChild<QLineEdit*>("Ed_Search")->setText("sony");
    dialog.findChild<QPushButton*>("Bt_Search")->click();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), QString("Sony RM-ED 009"));
    // The Sony profile was shared second, so its id is 2.
    QCOMPARE(dialog.ProfileIds(), std::vector<long long>{2});

    dialog.findChild<QLineEdit*>("Ed_Search")->setText("Grundig");
    dialog.findChild<QPushButton*>("Bt_Search")->click();
    QCOMPARE(grid->rowCount(), 1);
    // A search with no match leaves the same state as an empty server: one empty row and download
    // disabled.
    QVERIFY(!grid->item(0, 0));
    QVERIFY(!dialog.findChild<QPushButton*>("Bt_Download")->isEnabled());

    // An empty search lists both profiles again. Row 1 is the Sony profile, named "Küche", and a
    // double click takes it over without the button.
    dialog.findChild<QLineEdit*>("Ed_Search")->clear();
    dialog.findChild<QPushButton*>("Bt_Search")->click();
    grid->setCurrentCell(1, 0);
    emit grid->cellDoubleClicked(1, 0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.downloaded());
    QCOMPARE(dialog.downloaded()->name, std::string("Küche"));
    // Zero.Space 14 is the value that profile was shared with.
    QCOMPARE(int(dialog.downloaded()->protocol.Zero.Space), 14);
    QCOMPARE(int(dialog.downloaded()->protocol.RepeatDelay), 48);
    QVERIFY(prompter.entries().empty());
}

// A profile is written straight into the server's store, bypassing the upload check. The scope
// closes the store before the session starts.
void ExchangeUiTest::downloadDialogRefusesABrokenProfile() {
    MakerServerProcess server;
    {
        maker::ProfileStore store;
        std::string error;
        QVERIFY(store.open(server.dataFolder() + "/profiles.sqlite", error));
        QCOMPARE(store.add({0, "Zu kurz geraten", "", "", "x", "1&&1&&32"}), maker::AddResult::Added);
    }
    ui::ServerSession session(at(server.url()));
    ScriptedPrompter prompter;
    analysis::TProtocol current;
    ui::TF_DownloadRemote dialog(session.access(), prompter, current);
    dialog.show();
    // The button is enabled, because the grid has that one row. The refusal keeps the dialog open,
    // takes nothing over and shows exactly one message.
    dialog.findChild<QPushButton*>("Bt_Download")->click();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.downloaded());
    QCOMPARE(prompter.entries().size(), std::size_t(1));
    QVERIFY(prompter.contains(remote::texts::kProfileRefused));
}

// The upload dialog and the download chooser are replaced by counters, so only the window's own
// checks before them are tested.
void ExchangeUiTest::remoteWindowButtonsFollowTheirRules() {
    MakerServerProcess server;
    ui::ServerSession session(at(server.url()));
    RemoteWindow r(session);
    QVERIFY(r.d.ready());
    int uploads = 0, downloads = 0;
    r.window->setUploadDialog([&] { ++uploads; });
    r.window->setDownloadChooser([&]() -> std::optional<remote::ProfileReply> {
        ++downloads;
        return std::nullopt;
    });
    r.window->show();
    QVERIFY(r.button("Bt_download")->isEnabled());
    QVERIFY(r.button("Bt_upload")->isEnabled());

    // A RAW protocol is refused with a message and the dialog is never reached. After switching to
    // PDM, the same click gets through.
    r.state.CurrentProtocol.Modulation = analysis::RAW;
    r.button("Bt_upload")->click();
    QCOMPARE(uploads, 0);
    QCOMPARE(r.d.prompter.texts(), std::vector<std::string>{remote::texts::kRawNotUploadable});
    r.state.CurrentProtocol.Modulation = analysis::PDM;
    r.button("Bt_upload")->click();
    QCOMPARE(uploads, 1);

    r.d.prompter.clear();
    // With the network check reporting no connection, the download stops before the chooser.
    session.client().setNetworkCheck([] { return false; });
    r.button("Bt_download")->click();
    QCOMPARE(downloads, 0);
    QCOMPARE(r.d.prompter.texts(), std::vector<std::string>{remote::texts::kNoInternet});
    session.client().setNetworkCheck({});
    r.d.prompter.clear();
    // A server fault also stops before the chooser. Only after the fault is cleared does the count
    // reach 1.
    QVERIFY(server.setFault("http500"));
    r.button("Bt_download")->click();
    QCOMPARE(downloads, 0);
    QCOMPARE(r.d.prompter.texts(), std::vector<std::string>{remote::texts::kServerUnreachable});
    QVERIFY(server.setFault("http500", false));
    r.button("Bt_download")->click();
    QCOMPARE(downloads, 1);
}

void ExchangeUiTest::downloadFromTheRemoteWindowReachesTheDevice() {
    MakerServerProcess server;
    ui::ServerSession session(at(server.url()));
    QVERIFY(share(session.client(), "Yamaha RAV 123", "Vom Server", 17));
    RemoteWindow r(session);
    QVERIFY(r.d.ready());
    test::TempDir dir;
    r.log.setFile(dir.file(remote::kLogFileName));
    r.log.setEnabled(true);
    r.window->show();
    bool seen = false;
    // Clicks Bt_Download in the dialog that the following button click opens; seen confirms the
    // dialog actually appeared.
    test::clickInNextDialog<ui::TF_DownloadRemote>("Bt_Download", &seen);
    r.button("Bt_download")->click();
    QVERIFY(seen);
    // The save runs on while the event loop turns, so the test waits for it to end before reading
    // the log and the device.
    QTRY_VERIFY_WITH_TIMEOUT(!r.window->saveRunning(), 10000);
    QVERIFY(r.window->profileUnsaved());
    // The same two log lines as "Fertigstellen" after a teach-in.
    std::ifstream logFile(dir.file(remote::kLogFileName), std::ios::binary);
    const std::string logged{std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>()};
    // The log must start with the three bytes CR CR LF.
    QVERIFY2(logged.size() > 2 && logged.substr(0, 3) == "\r\r\n", logged.c_str());
    QVERIFY2(logged.find(std::string("  ") + remote::teach_text::kLogFinish + "\r\n") != std::string::npos,
             logged.c_str());
    auto stored = test::storedProfile(r.d.sim);
    QCOMPARE(stored.name, std::string("Vom Server"));
    QCOMPARE(int(stored.protocol.Zero.Space), 17);
    QCOMPARE(stored.protocol.Mask, test::necLikeProtocol(17).Mask);
    QCOMPARE(stored.protocol.System, test::necLikeProtocol(17).System);
}

// Each dialog is opened twice from the same window and cancelled each time. Button2 cancels the
// upload dialog, Button3 the download dialog. The second opening must show the text typed in the
// first, and no message may appear.
void ExchangeUiTest::dialogsKeepWhatWasTypedBetweenOpenings() {
    MakerServerProcess server;
    ui::ServerSession session(at(server.url()));
    RemoteWindow r(session);
    QVERIFY(r.d.ready());
    r.window->show();
    // Type, then "Abbrechen"; the next opening finds the text again.
    QString seen;
    fieldOfNextDialog<ui::TF_UploadRemote>("Ed_RC_Name", "Button2", [](QLineEdit* e) { e->setText("Philips TV im Flur"); });
    r.button("Bt_upload")->click();
    fieldOfNextDialog<ui::TF_UploadRemote>("Ed_RC_Name", "Button2", [&seen](QLineEdit* e) { seen = e->text(); });
    r.button("Bt_upload")->click();
    QCOMPARE(seen, QString("Philips TV im Flur"));

    fieldOfNextDialog<ui::TF_DownloadRemote>("Ed_Search", "Button3", [](QLineEdit* e) { e->setText("Sony"); });
    r.button("Bt_download")->click();
    seen.clear();
    fieldOfNextDialog<ui::TF_DownloadRemote>("Ed_Search", "Button3", [&seen](QLineEdit* e) { seen = e->text(); });
    r.button("Bt_download")->click();
    QCOMPARE(seen, QString("Sony"));
    QVERIFY(r.d.prompter.texts().empty());
}

// The server is made to answer slowly. A 20 ms timer counts how often the event loop runs while
// the blocking get waits. It also records whether the wait cursor was set, which must be gone
// again once the reply is in.
void ExchangeUiTest::windowsKeepPaintingDuringARequest() {
    MakerServerProcess server({"--slow-ms", "800"});
    QVERIFY(server.setFault("slow"));
    ui::ServerSession session(at(server.url()));
    int ticks = 0;
    bool busyCursorSeen = false;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            busyCursorSeen = true;
    });
    timer.start();
    auto reply = session.client().get(remote::listUrl(""));
    timer.stop();
    QVERIFY(reply.ok);
    // With an 800 ms delay and 20 ms ticks, about 40 ticks are possible. Five is the lower bound
    // that proves the loop kept running.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QVERIFY(busyCursorSeen);
    QVERIFY(!QApplication::overrideCursor());
}

// The main window's two update actions stay disabled until handlers are given. The first check
// finds nothing newer and opens no page, while the update item always opens the download page.
void ExchangeUiTest::updateMenuOfTheMainWindow() {
    MakerServerProcess server;
    ui::ServerSession session(at(server.url()));
    // Not a test of the time-outs: room for the answer on a busy machine.
    session.client().setTimeouts(std::chrono::seconds(20), std::chrono::seconds(20));
    ScriptedPrompter prompter;
    ui::TForm1 window(&prompter);
    // Without an update check to run the two items stay off.
    QVERIFY(!window.findChild<QAction*>("JetztnachUpdatessuchen1")->isEnabled());
    QVERIFY(!window.findChild<QAction*>("Update1")->isEnabled());
    std::vector<std::string> opened;
    app::UpdateCheck updates(session.client(), prompter, [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    window.setUpdateMenu([&] { updates.JetztnachUpdatessuchen1Click(); }, [&] { updates.Update1Click(); });
    window.findChild<QAction*>("JetztnachUpdatessuchen1")->trigger();
    QCOMPARE(prompter.texts(), std::vector<std::string>{app::texts::kUpToDate});
    QVERIFY(opened.empty());
    window.findChild<QAction*>("Update1")->trigger();
    QCOMPARE(opened, std::vector<std::string>{server.url() +
                                              "/Velkaro/index.php?section=download&product=2&version=99&bereich=3"});
    // The server now reports 22 as latest. The scripted Yes accepts the offer, which opens the
    // page a second time, so opened holds two URLs.
    QVERIFY(server.control("latest=22"));
    prompter.clear();
    prompter.script({util::Button::Yes});
    window.findChild<QAction*>("JetztnachUpdatessuchen1")->trigger();
    QCOMPARE(prompter.texts(), std::vector<std::string>{app::texts::kUpdateAvailable});
    QCOMPARE(opened.size(), std::size_t(2));
}

// Saves images of the upload dialog, the empty download list and a filled one. The empty dialog is
// shot in its own scope, before any profile is shared.
void ExchangeUiTest::screens() {
    MakerServerProcess server;
    ui::ServerSession session(at(server.url()));
    ScriptedPrompter prompter;
    analysis::TProtocol current;
    ui::TF_UploadRemote upload(session.access(), prompter, current);
    upload.setProfile("Wohnzimmer", 33);
    upload.show();
    test::shoot(&upload, "exchange_upload");
    {
        ui::TF_DownloadRemote empty(session.access(), prompter, current);
        empty.show();
        test::shoot(&empty, "exchange_download_empty");
    }
    QVERIFY(share(session.client(), "Philips TV / YKF278-001 / 2422 5490 2543", "Wohnzimmer", 13));
    QVERIFY(share(session.client(), "Sony RM-ED 009 & Co", "Küche", 14));
    ui::TF_DownloadRemote list(session.access(), prompter, current);
    list.show();
    test::shoot(&list, "exchange_download_list");
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(ExchangeUiTest)
#include "test_exchange.moc"
