/*
 * Reads the protocol definitions each time before the remote window opens, and then runs that
 * window. readDefinitions looks for the file through the finder, then in a file chosen earlier,
 * and then asks the user for one. It remembers a chosen file only when reading it succeeded. open
 * makes the window once, hands it the shared analysis state, the help opener and the optional
 * server access, and then runs it modally each time.
 */
#include "app/ui/RemoteWindowLauncher.h"

#include <QFileDialog>
#include <filesystem>
#include <system_error>

#include "analysis/Definitions.h"
#include "app/DataFiles.h"
#include "app/ui/TForm1.h"
#include "remote/ui/TF_Remote.h"
#include "util/FileRead.h"

namespace rivo::ui {

RemoteWindowLauncher::RemoteWindowLauncher(TForm1& main) : main_(main) {}
RemoteWindowLauncher::~RemoteWindowLauncher() = default;

namespace {

// The open dialog for a definitions file that is not beside the program:
// it starts there, with the file's usual name filled in.
QString chooseDefinitionsFile(QWidget* parent) {
    // The dialog starts in the program's folder, with the usual definitions file name preselected.
    QFileDialog dialog(parent, {}, QString::fromStdString(app::executableFolder()),
                       QStringLiteral("Protokoll Definitions-Dateien (*.def);;Alle Dateien (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("def"));
    dialog.selectFile(QString::fromUtf8(analysis::kDefinitionsFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

bool RemoteWindowLauncher::readDefinitions() {
    // Read at every opening, so that an edited file counts without a
    // restart; a file the user pointed to is read from there again.
    util::Prompter& prompter = main_.prompter();
    auto found = findDefinitions_ ? findDefinitions_() : app::findProgramDataFile(analysis::kDefinitionsFileName);
    std::error_code ec;
    // A file chosen earlier is used only when the finder finds nothing. The error_code overload
    // turns a failing check into false instead of an exception.
    if (!found && !chosenDefinitions_.empty() && std::filesystem::exists(chosenDefinitions_, ec))
        found = chosenDefinitions_;
    analysis::DefinitionsResult result;
    if (found) result = analysis::readProtocolDefinitions(state_, *found);
    // Only a missing file leads to the question. Any other read error goes straight to the error
    // message below.
    if (!found || result.status == analysis::DefinitionsStatus::Missing) {
        if (prompter.ask(analysis::kDefinitionsMissingQuestion, util::Buttons::YesNo, util::Icon::Question) !=
            util::Button::Yes)
            return false;
        const QString path = chooseDefinitions_ ? chooseDefinitions_() : chooseDefinitionsFile(&main_);
        if (path.isEmpty()) return false;
        // Paths that are not regular files, such as a folder, are refused with the reason before
        // reading.
        if (auto refused = util::notARegularFile(path.toStdString())) {
            prompter.message(*refused, util::Icon::Error);
            return false;
        }
        result = analysis::readProtocolDefinitions(state_, path.toStdString());
        if (result.ok()) chosenDefinitions_ = path.toStdString();
    }
    if (!result.ok()) {
        // A failed result with an empty message closes quietly.
        if (!result.message.empty()) prompter.message(result.message, util::Icon::Error);
        return false;
    }
    return true;
}

void RemoteWindowLauncher::open() {
    if (!readDefinitions()) return;
    if (!window_) {
        window_ = std::make_unique<TF_Remote>(state_, main_.device(), main_.prompter(), main_.waiter(),
                                              main_.teachLog(), &main_);
        window_->setHelpOpener([this](int topic) { main_.showHelp(topic); });
        // Server access reaches the window only when it was set before the first opening.
        if (server_) window_->setServerAccess(*server_);
        // The callback runs once, after the wiring and before the first exec.
        if (windowMade_) windowMade_(*window_);
    }
    window_->exec();
}

}  // namespace rivo::ui
