#pragma once
// The per-user settings file "Rivomatic_USB.ini", section "Allgemein".
#include <string>
#include <vector>

#include "device/SerialPorts.h"

namespace rivo::app {

struct Settings {
    // "beim Start nach Updates suchen"; set exactly when the stored text is
    // "True" (case matters), and when there is no such entry.
    bool checkUpdates = true;
    // Extra serial ports the user names for the search ("Ports", separated
    // by ";"), e.g. a stand-in receiver's link.
    std::vector<std::string> ports;
};

Settings readSettings(const std::string& path);
// Stores checkUpdates as "True"/"False" and keeps every other line of the
// file (comments, other entries and sections) as it was. False when the file
// could not be written, or is there but could not be read (then untouched).
bool writeSettings(const std::string& path, const Settings& settings);

// The ports the automatic search tries: the ports named in the settings
// first (the user asked for them), then the system's USB serial ports; each
// device only once.
std::vector<device::PortCandidate> portCandidates(const Settings& settings);
// Reads the settings file of the current user's application data folder.
std::vector<device::PortCandidate> currentPortCandidates();

}  // namespace rivo::app
