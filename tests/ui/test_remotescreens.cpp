// Every page of the remote window, the details editor per modulation and
// the small dialogs: no text of a single-line label or button is cut off.
// With RIVO_SCREENSHOT_DIR set, each is also saved as a PNG there.
#include <QAbstractButton>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "RemoteUiSupport.h"
#include "ScreenSupport.h"
#include "SimDevice.h"
#include "remote/TeachLog.h"
#include "remote/ui/TF_ConfirmStandardMask.h"
#include "remote/ui/TF_ProtocolDetails.h"
#include "remote/ui/TF_Remote.h"
#include "remote/ui/TF_RepeatSettings.h"
#include "remote/ui/TTF_ConfirmRawMode.h"
#include "util/ui/EventLoopWaiter.h"

using namespace rivo;
using rivo::test::shoot;

namespace {

// Puts page n's sub-panels and buttons into one wizard state. A result shows Panel n_2 and Weiter,
// running shows Cancel, and Start shows only when neither. Example: n = 3 and running gives
// Panel3_1 and Bt_Cancel3 visible, with Bt_Start3, Panel3_2 and Bt_Weiter3 hidden.
void showSub(QWidget* window, int n, bool result, bool running) {
    // The %1 in the pattern is filled with n, so "Bt_Start%1" finds Bt_Start2 on page 2.
    auto find = [&](const QString& pattern) { return window->findChild<QWidget*>(pattern.arg(n)); };
    find("Panel%1_1")->setVisible(!result);
    find("Panel%1_2")->setVisible(result);
    find("Bt_Start%1")->setVisible(!result && !running);
    find("Bt_Cancel%1")->setVisible(running);
    find("Bt_Weiter%1")->setVisible(result);
}

}  // namespace

class RemoteScreensTest : public QObject {
    Q_OBJECT
private slots:
    void remoteWindowPages();
    void detailsEditorPages();
    void smallDialogs();
};

void RemoteScreensTest::remoteWindowPages() {
    test::SimDevice d;
    QVERIFY(d.ready());
    analysis::AnalysisState s;
    QVERIFY(test::loadDefinitions(s));
    ui::EventLoopWaiter waiter;
    remote::TeachLog log("");
    ui::TF_Remote w(s, d.device, d.prompter, waiter, log);
    w.show();
    auto* stack = w.findChild<QStackedWidget*>("Stack_Pages");
    shoot(&w, "remote_main");
    // Panels 1, 5 and 6 each have one look; pages 2 to 4 are shot below in three states apiece,
    // nine images.
    for (const char* page : {"Panel1", "Panel5", "Panel6"}) {
        stack->setCurrentWidget(w.findChild<QWidget*>(page));
        shoot(&w, QString("remote_%1").arg(page));
    }
    for (int n = 2; n <= 4; ++n) {
        stack->setCurrentWidget(w.findChild<QWidget*>(QString("Panel%1").arg(n)));
        const std::pair<const char*, std::pair<bool, bool>> states[] = {
            {"start", {false, false}}, {"running", {false, true}}, {"result", {true, false}}};
        for (const auto& [state, flags] : states) {
            showSub(&w, n, flags.first, flags.second);
            shoot(&w, QString("remote_Panel%1_%2").arg(n).arg(state));
        }
    }
}

// Twelve dialogs, each firmware with each listed modulation, 4 being one without a page of its
// own. Each dialog is built anew from coding 2's protocol with only the modulation changed.
void RemoteScreensTest::detailsEditorPages() {
    for (int fw : {32, 33}) {
        test::SimDevice d({"--firmware", std::to_string(fw)});
        QVERIFY(d.ready());
        analysis::AnalysisState s;
        QVERIFY(test::loadDefinitions(s));
        for (auto [m, name] : std::initializer_list<std::pair<int, const char*>>{
                 {1, "PDM"}, {2, "PWM"}, {6, "RC"}, {7, "SERIAL"}, {10, "RAW"}, {4, "none"}}) {
            s.CurrentProtocol = s.Codings[2].Protocol;
            s.CurrentProtocol.Coding = 2;
            s.CurrentProtocol.Modulation = static_cast<std::uint8_t>(m);
            ui::TF_ProtocolDetails details(s, d.device, d.prompter);
            details.show();
            shoot(&details, QString("details_%1_fw%2").arg(name).arg(fw));
        }
    }
}

// The repeat dialog gets a protocol with a delay and an interval set, so its fields are filled in
// the image.
void RemoteScreensTest::smallDialogs() {
    test::ScriptedPrompter prompter;
    analysis::TProtocol p;
    p.RepeatDelay = 48;
    p.RepeatInterval = 24;
    ui::TF_RepeatSettings repeat(p, prompter);
    repeat.show();
    shoot(&repeat, "repeat_settings");
    ui::TF_ConfirmStandardMask standard;
    standard.show();
    // The focus widget is read only once the window is active; Bt_Standard must be the one that
    // starts with the focus.
    QVERIFY(QTest::qWaitForWindowActive(&standard));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Bt_Standard"));
    shoot(&standard, "confirm_standard_mask");
    ui::TTF_ConfirmRawMode raw;
    raw.show();
    shoot(&raw, "confirm_raw_mode");
}

QTEST_MAIN(RemoteScreensTest)
#include "test_remotescreens.moc"
