/*
 * Resolves the per-user data folder from XDG_CONFIG_HOME, else HOME/.config, and creates it on the
 * way.
 */
#include "app/AppDataFolder.h"

#include <cstdlib>
#include <system_error>

namespace rivo::app {

std::filesystem::path AppDataFolder() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    auto folder = base / "Brovi";
    std::error_code ec;
    // Errors stay in ec and are not reported, so the path is returned even when creating it
    // failed.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace rivo::app
