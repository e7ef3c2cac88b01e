/*
 * Owns the maker-server client for the Qt program and connects it to the GUI. Its settings come
 * from the user's settings file, or are given directly. While a request runs, the pump keeps the
 * window painting and the activity hook shows a wait cursor.
 */
#include "app/ui/ServerSession.h"

#include <QApplication>
#include <QCursor>

#include "app/AppPaths.h"

namespace rivo::ui {

namespace {
app::ServerSettings fromSettingsFile() {
    std::string folder = app::appDataFolder();
    // Without an application data folder, the built-in server defaults are used.
    return folder.empty() ? app::ServerSettings{} : app::serverSettingsFrom(app::settingsFilePath(folder));
}
}  // namespace

ServerSession::ServerSession() : client_(fromSettingsFile()) { hookUp(); }

ServerSession::ServerSession(app::ServerSettings settings) : client_(std::move(settings)) { hookUp(); }

void ServerSession::hookUp() {
    // User input is excluded, so clicks and keys are held back until the request ends.
    client_.setPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    client_.setActivityHook([](bool running) {
        // Qt stacks override cursors, so each start has to be matched by exactly one end.
        if (running)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

}  // namespace rivo::ui
