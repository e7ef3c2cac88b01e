/*
 * Computes per-user paths as strings: the data folder from an absolute XDG_CONFIG_HOME or the home
 * folder, and the settings file inside it. Creating and checking the folder is a separate step
 * that callers run themselves.
 */
#include "app/AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace rivo::app {

namespace {
std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    // Without HOME, the password database entry of the real user ID supplies the home directory.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}
}  // namespace

std::string appDataFolder() {
    // Relative values are to be ignored, as the XDG rules say.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') return std::string(x) + "/Brovi";
    std::string home = homeFolder();
    if (home.empty()) return {};
    return home + "/.config/Brovi";
}

bool ensureAppDataFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return !ec && std::filesystem::is_directory(folder, ec);
}

std::string settingsFilePath(const std::string& folder) { return folder + "/Rivomatic_USB.ini"; }

}  // namespace rivo::app
