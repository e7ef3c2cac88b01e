#pragma once
// Shared pieces of the end-to-end tests against the stand-in receiver: a
// private settings folder that names the stand-in's link as a port, and a
// runner for the terminal program.
#include <string>
#include <vector>

#include "SimProcess.h"

namespace rivo::test {

// Points XDG_CONFIG_HOME at a fresh folder whose settings file lists the
// given ports; restores the old value afterwards.
class ScopedSettings {
public:
    explicit ScopedSettings(const std::vector<std::string>& ports);
    ~ScopedSettings();
    const std::string& folder() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

struct CliResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs rivomatic-cli with the arguments (environment inherited), stdin empty.
CliResult runCli(const std::vector<std::string>& args);
// The same with `input` as its stdin (answers to questions).
CliResult runCli(const std::vector<std::string>& args, const std::string& input);

// The stand-in's configuration memory as bytes (from its "eeprom" control).
std::vector<unsigned char> simEeprom(const SimProcess& sim);
// Its program memory from 0x0800 to 0x7FFF (from its "flash" control).
std::vector<unsigned char> simFlash(const SimProcess& sim);

}  // namespace rivo::test
