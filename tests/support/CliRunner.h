#pragma once
// Shared pieces of the end-to-end tests against the stand-in receiver: a
// private settings folder that names the stand-in's link as a port, and a
// runner for the terminal program.
#include <optional>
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

// Runs any program (argv[0] a path), stdin `input`.
CliResult runProgram(std::vector<std::string> argv, const std::string& input = {});

// The tests run as root, whom no file mode stops. What a user outside the
// tty and dialout groups meets is shown by a throwaway system account,
// created on first use; nullopt when the tests do not run as root or the
// account cannot be made.
struct UnprivilegedUser {
    unsigned uid, gid;
    std::string name;
};
std::optional<UnprivilegedUser> unprivilegedUser();
// Runs argv as that user without supplementary groups (setpriv), with the
// given NAME=VALUE environment entries added.
CliResult runAs(const UnprivilegedUser& user, const std::vector<std::string>& env,
                const std::vector<std::string>& argv);
// A copy of a program in a folder every user may enter (a build tree may
// lie below a private one); removed with the object.
class SharedCopy {
public:
    explicit SharedCopy(const std::string& program) : path_(make(program)) {}
    const std::string& path() const { return path_; }
    const std::string& folder() const { return dir_.path(); }

private:
    std::string make(const std::string& program);
    TempDir dir_;  // before path_: make() needs it
    std::string path_;
};

// The stand-in's configuration memory as bytes (from its "eeprom" control).
std::vector<unsigned char> simEeprom(const SimProcess& sim);
// Its program memory from 0x0800 to 0x7FFF (from its "flash" control).
std::vector<unsigned char> simFlash(const SimProcess& sim);
// How often it has carried out the command NAME (as its "commands" control
// names it), -1 when it does not answer: a command without reply has no
// other sign of having been taken.
int timesCarriedOut(const SimProcess& sim, const std::string& name);
// What the stand-in holds (its "state" without the runtime part), as JSON
// text: equal texts, equal devices.
std::string simStoredState(const SimProcess& sim);
// The names of the commands it carried out so far (its "history").
std::vector<std::string> simHistory(const SimProcess& sim);
// Whether the fault armed with "fault-at" has struck.
bool simFaultStruck(const SimProcess& sim);

}  // namespace rivo::test
