/*
 * Starts from the settings file in the app data folder, or default settings when no folder is
 * known; a non-empty --server replaces the address.
 */
#include "cli/ServerAccess.h"

#include "app/AppPaths.h"

namespace rivo::cli {

app::ServerSettings serverSettings(const GlobalOptions& options) {
    std::string folder = app::appDataFolder();
    app::ServerSettings s = folder.empty() ? app::ServerSettings{} : app::serverSettingsFrom(app::settingsFilePath(folder));
    if (!options.server.empty()) s.url = options.server;
    return s;
}

}  // namespace rivo::cli
