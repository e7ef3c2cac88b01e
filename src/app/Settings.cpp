/*
 * Reads and writes the per-user settings file and builds the list of serial ports that the
 * automatic search tries. readSettings fills a Settings from the file. portCandidates merges the
 * ports named in those settings with the system's serial ports and drops duplicates.
 * currentPortCandidates chains the two for the current user, and uses the defaults when there is
 * no application data folder.
 */
#include "app/Settings.h"

#include <algorithm>

#include "app/AppPaths.h"
#include "app/IniFile.h"
#include "util/Text.h"

namespace rivo::app {

namespace {
constexpr const char* kSection = "Allgemein";
}

Settings readSettings(const std::string& path) {
    IniFile ini = IniFile::load(path);
    Settings s;
    // Any other stored text, such as "true" or "False", gives false.
    if (auto v = ini.get(kSection, "checkUpdates")) s.checkUpdates = (*v == "True");
    if (auto v = ini.get(kSection, "Ports"))
        for (const auto& p : util::Explode(*v, ";"))
            if (auto t = util::trim(p); !t.empty()) s.ports.push_back(t);
    return s;
}

bool writeSettings(const std::string& path, const Settings& settings) {
    IniFile ini = IniFile::load(path);
    // A file that is there but could not be read is left alone rather than
    // replaced by the one entry this program writes.
    if (ini.readFailed()) return false;
    // Only this entry is set; the ports list is not written back.
    ini.set(kSection, "checkUpdates", settings.checkUpdates ? "True" : "False");
    return ini.save(path);
}

std::vector<device::PortCandidate> portCandidates(const Settings& settings) {
    std::vector<device::PortCandidate> out;
    std::vector<std::string> seen;
    // Two candidates are the same device when they share a non-empty device identity. When there
    // is no identity, they are the same only when their paths are equal. The first one added wins.
    auto add = [&](device::PortCandidate c) {
        std::string id = device::deviceIdentity(c.path);
        if (!id.empty()) {
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) return;
            seen.push_back(id);
        } else if (std::any_of(out.begin(), out.end(), [&](auto& o) { return o.path == c.path; })) {
            return;
        }
        out.push_back(std::move(c));
    };
    // The settings' ports go in first, so a system port that is the same device keeps the
    // settings' label.
    for (const auto& p : settings.ports) add({p, "aus Rivomatic_USB.ini"});
    for (auto& c : device::systemSerialPorts()) add(std::move(c));
    return out;
}

std::vector<device::PortCandidate> currentPortCandidates() {
    std::string folder = appDataFolder();
    Settings s = folder.empty() ? Settings{} : readSettings(settingsFilePath(folder));
    return portCandidates(s);
}

}  // namespace rivo::app
