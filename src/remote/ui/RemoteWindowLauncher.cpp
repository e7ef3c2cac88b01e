/*
 * Reads the protocol definitions into the launcher's own AnalysisState, once per launcher, and
 * asks for the file when the usual search fails. It then runs the remote window modally over that
 * state, with a teach log tied to the main window's log.
 */
#include "remote/ui/RemoteWindowLauncher.h"

#include <QFileDialog>

#include "analysis/Definitions.h"
#include "app/DataFiles.h"
#include "app/TeachLog.h"
#include "app/ui/TForm1.h"
#include "remote/TeachLog.h"
#include "remote/ui/TF_Remote.h"

namespace rivo::ui {

bool RemoteWindowLauncher::readDefinitions() {
    // Only a successful read is remembered; a failed or cancelled one is tried again on the next
    // open.
    if (definitionsRead_) return true;
    util::Prompter& prompter = main_.prompter();
    auto found = findDefinitions_ ? findDefinitions_() : app::findProgramDataFile(analysis::kDefinitionsFileName);
    analysis::DefinitionsResult result;
    if (found) result = analysis::readProtocolDefinitions(state_, *found);
    // Reading the found file may still report it as missing, which leads to the same question.
    if (!found || result.status == analysis::DefinitionsStatus::Missing) {
        if (prompter.ask(analysis::kDefinitionsMissingQuestion, util::Buttons::YesNo, util::Icon::Warning) !=
            util::Button::Yes)
            return false;
        QString path = chooseDefinitions_
                           ? chooseDefinitions_()
                           : QFileDialog::getOpenFileName(&main_, {}, {},
                                                          "Protokoll Definitions-Dateien (*.def);;Alle Dateien (*)");
        if (path.isEmpty()) return false;
        result = analysis::readProtocolDefinitions(state_, path.toStdString());
    }
    // An error with an empty message fails without showing anything.
    if (!result.ok()) {
        if (!result.message.empty()) prompter.message(result.message, util::Icon::Error);
        return false;
    }
    definitionsRead_ = true;
    return true;
}

void RemoteWindowLauncher::open() {
    if (!readDefinitions()) return;
    app::TeachLog& mainLog = main_.teachLog();
    remote::TeachLog log(app::logFilePath(main_.appDataFolder()));
    // There is no log without an application data folder, even if the main log is enabled.
    log.setEnabled(mainLog.LogEnabled && !main_.appDataFolder().empty());
    if (log.enabled()) mainLog.LogFileName = log.file().string();
    // Each write through the local log marks the main window's log as written.
    log.onWritten = [&mainLog] { mainLog.markWritten(); };
    TF_Remote window(state_, main_.device(), main_.prompter(), main_.waiter(), log, &main_);
    window.setHelpOpener([this](int topic) { main_.showHelp(topic); });
    // Without a server set, the window gets no server access.
    if (server_) window.setServerAccess(*server_);
    window.exec();
}

}  // namespace rivo::ui
