// The desktop configuration program.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QScreen>
#include <QUrl>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/Definitions.h"
#include "app/AppPaths.h"
#include "app/DataFiles.h"
#include "app/DesktopCommandLine.h"
#include "app/MainWindowTexts.h"
#include "app/ProgramVersion.h"
#include "app/UpdateCheck.h"
#include "app/ui/ActionsWindowLauncher.h"
#include "analysis/ui/SignalFileView.h"
#include "app/ui/FirmwareWindowLauncher.h"
#include "app/ui/RemoteWindowLauncher.h"
#include "app/ui/ServerSession.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/TForm1.h"
#include "app/ui/TerminationSignals.h"
#include "clock/ui/TF_Timer.h"
#include "lirc/KeyNames.h"
#include "lirc/ui/TFLircdConf.h"
#include "maintenance/ui/TF_Info.h"
#include "maintenance/ui/TF_OtherSettings.h"
#include "maintenance/ui/TF_SaveConfig.h"
#include "maintenance/ui/TF_Zusatzmodule.h"
#include "remote/ProfileStorage.h"
#include "remote/ui/TF_ToggleBitRechner.h"
#include "util/ui/MessageBoxPrompter.h"

namespace {

// Answers --help and --version before Qt is asked for a display; -1 means
// the program goes on to open its window.
int answerCommandLine(int argc, char** argv) {
    using Action = rivo::app::DesktopCommandLine::Action;
    // argv[0], the program name, is left out of what the parser sees.
    auto line = rivo::app::readDesktopCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    // Help and version print to stdout and end with 0; a refused command line prints its message
    // to stderr and ends with 2.
    case Action::ShowHelp: std::fputs(rivo::app::desktopHelpText().c_str(), stdout); return 0;
    case Action::ShowVersion: std::puts(rivo::app::versionLine("rivomatic").c_str()); return 0;
    case Action::Refuse: std::fprintf(stderr, "rivomatic: %s\n", line.message.c_str()); return 2;
    case Action::Run: break;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-negative answer is the exit code; QApplication is only created when the program runs.
    if (int answered = answerCommandLine(argc, argv); answered >= 0) return answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName("rivomatic");
    QApplication::setApplicationDisplayName(QString::fromUtf8(rivo::app::texts::kCaption));

    rivo::ui::SingleInstance instance;
    // Without a usable folder there is nothing to lock; the program still runs.
    if (instance.acquire(rivo::app::appDataFolder()) == rivo::ui::SingleInstance::Result::AlreadyRunning) {
        // The message box has no parent, since no window exists yet; the second start then ends
        // with 1.
        rivo::ui::MessageBoxPrompter prompter;
        prompter.message(rivo::app::texts::kAlreadyRunning, rivo::util::Icon::Error);
        return 1;
    }

    // Locals are destroyed in reverse order, so every launcher and sub-window declared below, all
    // holding references to window or server, goes before them when main returns.
    rivo::ui::ServerSession server;
    rivo::ui::TForm1 window;
    // UpdateCheck opens web pages through the desktop's default handler; the lambda returns
    // whether that worked.
    rivo::app::UpdateCheck updates(server.client(), window.prompter(), [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    });
    // Update-check log lines go to stderr.
    updates.setLog([](const std::string& line) { std::cerr << line << "\n"; });
    window.setStartupUpdateCheck([&updates] { updates.checkForUpdate(); });
    window.setUpdateMenu([&updates] { updates.JetztnachUpdatessuchen1Click(); }, [&updates] { updates.Update1Click(); });
    rivo::ui::RemoteWindowLauncher remoteWindow(window);
    remoteWindow.setServerAccess(server.access());
    window.setFunctionWindow(rivo::device::FunctionButton::Bt_Remote, [&remoteWindow] { remoteWindow.open(); });
    // "Tools" > "Signale aus Datei anzeigen...": recorded captures as the analysis sees them.
    if (auto* tools = window.findChild<QMenu*>("Tools1"))
        rivo::ui::addSignalFileEntry(tools, &window, [&remoteWindow] {
            // The analysis gets the remote window's codings only when its definitions could be
            // read, otherwise null.
            return remoteWindow.readDefinitions() ? &remoteWindow.codings() : nullptr;
        });
    rivo::ui::ActionsWindowLauncher actionWindows(window);
    window.setFunctionWindow(rivo::device::FunctionButton::Bt_OnOff_Config,
                             [&actionWindows] { actionWindows.openOnOff(); });
    window.setFunctionWindow(rivo::device::FunctionButton::Bt_IO_Ports,
                             [&actionWindows] { actionWindows.openOutputActions(); });
    // The firmware window gets the server access and the server's address from the session's
    // settings.
    rivo::ui::FirmwareWindowLauncher firmwareWindow(window, server.access(), server.client().settings().url);
    window.setFunctionWindow(rivo::device::FunctionButton::Bt_Firmware, [&firmwareWindow] { firmwareWindow.open(); });
    // Clock, settings, add-on modules, configuration and the Info menu.
    auto help = [&window](int topic) { window.showHelp(topic); };
    rivo::ui::TF_Timer timerWindow(window.device(), window.prompter(), help, &window);
    rivo::ui::TF_OtherSettings otherSettings(window.device(), window.prompter(), &window);
    rivo::ui::TF_Zusatzmodule modules(&window);
    otherSettings.setHelpOpener(help);
    modules.setHelpOpener(help);
    rivo::ui::TF_SaveConfig saveConfig(window.device(), window.prompter(), help, &window);
    // The changelog is looked up each time the lambda is called, not once here.
    rivo::ui::TF_Info info(window.prompter(), [] { return rivo::app::findProgramDataFile("changelog.txt"); }, &window);
    window.setFunctionWindow(rivo::device::FunctionButton::Bt_Wakeup, [&timerWindow] { timerWindow.open(); });
    window.setFunctionWindow(rivo::device::FunctionButton::Bt_OtherSettings, [&otherSettings] { otherSettings.open(); });
    window.setFunctionWindow(rivo::device::FunctionButton::Bt_Modules, [&modules] { modules.open(); });
    window.setFunctionWindow(rivo::device::FunctionButton::Bt_Config, [&saveConfig] { saveConfig.open(); });
    // About1 is enabled only when it exists, and then opens the info window.
    if (auto* about = window.findChild<QAction*>("About1")) {
        about->setEnabled(true);
        QObject::connect(about, &QAction::triggered, &info, [&info] { info.open(); });
    }
    rivo::ui::LircUiContext lirc(window.device(), window.prompter(), window.waiter());
    // When the key-names file is not found among the program data, the path beside the executable
    // is used anyway; the definitions file is left empty when not found.
    lirc.keyNamesFile = rivo::app::findProgramDataFile(rivo::lirc::kKeyNamesFileName)
                            .value_or(rivo::app::executableFolder() + "/" + rivo::lirc::kKeyNamesFileName);
    lirc.definitionsFile = rivo::app::findProgramDataFile(rivo::analysis::kDefinitionsFileName).value_or(std::string());
    lirc.showHelp = [&window](int topic) { window.showHelp(topic); };
    rivo::ui::TFLircdConf lircWindow(lirc, &window);
    window.setLircWindow([&lircWindow] { lircWindow.exec(); });
    rivo::ui::TF_ToggleBitRechner toggleCalculator(
        window.prompter(),
        [&window]() -> std::optional<rivo::analysis::TProtocol> {
            auto& d = window.device();
            if (!d.DeviceFound || !d.connected()) return std::nullopt;
            rivo::analysis::TProtocol stored;
            rivo::remote::getProtocolFromDevice(rivo::remote::deviceAccess(d), stored);
            return stored;
        },
        &window);
    window.setToggleCalculator([&toggleCalculator] { toggleCalculator.run(); });
    // Named with an underscore because Qt defines signals as a macro. A signal closes the window,
    // so closeEvent ends the device connection and writes the settings.
    rivo::ui::TerminationSignals signals_([&window] { window.close(); });
    if (QScreen* screen = QApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    // Returns when the last window is closed; then the locals above are destroyed.
    return QApplication::exec();
}
