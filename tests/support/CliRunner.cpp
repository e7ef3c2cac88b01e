#include "CliRunner.h"

#include "FakeTime.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pwd.h>

#include <cstdlib>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "FailureReport.h"

namespace rivo::test {

namespace {

// A program still running after this long hangs: most runs take seconds, the
// longest (a firmware install at line speed) about a minute. It is ended
// before ctest's limit for the test (300 s), so that the test fails with
// what the program said rather than be killed with nothing to show.
constexpr auto kProgramHangGuard = std::chrono::seconds(240);

}  // namespace

ScopedSettings::ScopedSettings(const std::vector<std::string>& ports) {
    // The old value is kept only when the variable is set, so the destructor can tell an unset
    // variable from an empty one.
    if (const char* o = std::getenv("XDG_CONFIG_HOME")) {
        old_ = o;
        hadOld_ = true;
    }
    std::string brovi = dir_.path() + "/Brovi";
    if (::mkdir(brovi.c_str(), 0700) != 0) throw std::runtime_error("mkdir " + brovi);
    std::string joined;
    // Ports are joined with semicolons and no leading separator: {"a","b"} gives "Ports=a;b", and
    // an empty list gives "Ports=".
    for (const auto& p : ports) joined += (joined.empty() ? "" : ";") + p;
    std::ofstream(brovi + "/Rivomatic_USB.ini") << "[Allgemein]\ncheckUpdates=False\nPorts=" << joined << "\n";
    ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
}

ScopedSettings::~ScopedSettings() {
    if (hadOld_)
        ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

CliResult runCli(const std::vector<std::string>& args) { return runCli(args, std::string()); }

CliResult runCli(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{programToStart(RIVO_CLI_PATH)};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, input);
}

CliResult runProgram(std::vector<std::string> argv, const std::string& input) {
    // The answers wait in an unlinked temporary file that becomes stdin.
    int in = ::open("/dev/null", O_RDONLY);
    // Without input the child reads /dev/null and meets end of file at once. Otherwise the file is
    // unlinked as soon as it exists, so it vanishes with its last descriptor, and it is rewound so
    // the child reads from the start.
    if (!input.empty()) {
        char name[] = "/tmp/rivo-stdin-XXXXXX";
        ::close(in);
        in = ::mkstemp(name);
        if (in < 0) throw std::runtime_error("mkstemp");
        ::unlink(name);
        if (::write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
            ::lseek(in, 0, SEEK_SET) != 0)
            throw std::runtime_error("stdin file");
    }
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    // _exit(127) after a failed execv leaves the child without running the parent's exit handlers,
    // and the run reports exit code 127.
    if (pid == 0) {
        dup2(in, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        std::vector<char*> c;
        for (auto& a : argv) c.push_back(a.data());
        c.push_back(nullptr);
        execv(c[0], c.data());
        _exit(127);
    }
    ::close(in);
    // The parent closes its write ends; while it held them, read would never return 0 and the loop
    // would run until the guard.
    close(out[1]);
    close(err[1]);
    CliResult r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    const auto giveUp = std::chrono::steady_clock::now() + kProgramHangGuard;
    bool killed = false;
    // Both pipes are drained together, so a child that fills one pipe while the other is read
    // never blocks.
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // The time left is worked out again on each pass; a timeout or an interrupted poll just
        // loops back to the deadline check.
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts too, so a closed pipe is read once more, returns 0 and leaves the
            // set.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, SIGKILL from the guard included, reports -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (killed)
        r.err += "\n[ended by the test runner: still running after " + std::to_string(kProgramHangGuard.count()) +
                 " s]\n";
    noteProgramRun(argv, r.exitCode, r.out, r.err);
    return r;
}

std::optional<UnprivilegedUser> unprivilegedUser() {
    if (::geteuid() != 0) return std::nullopt;
    constexpr const char* kName = "rivo-noperm";
    // Two test programs may ask at once; the second useradd then fails
    // while the first one's account appears.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Up to 20 lookups: the first runs useradd, the later ones wait 100 ms each (about 2 s in
        // all) for an account another test program may be creating.
        if (const passwd* pw = ::getpwnam(kName)) return UnprivilegedUser{pw->pw_uid, pw->pw_gid, kName};
        if (attempt == 0)
            (void)std::system("useradd --system --no-create-home --shell /usr/sbin/nologin rivo-noperm "
                              ">/dev/null 2>&1");
        else
            ::usleep(100000);
    }
    return std::nullopt;
}

std::string SharedCopy::make(const std::string& program) {
    ::chmod(dir_.path().c_str(), 0755);
    std::filesystem::path to = std::filesystem::path(dir_.path()) / std::filesystem::path(program).filename();
    std::filesystem::copy_file(program, to, std::filesystem::copy_options::overwrite_existing);
    // Mode 0755 on the copy and on its folder lets any user reach and run it.
    std::filesystem::permissions(to, std::filesystem::perms(0755));
    return to.string();
}

CliResult runAs(const UnprivilegedUser& user, const std::vector<std::string>& env,
                const std::vector<std::string>& argv) {
    // setpriv sets real and effective uid and gid and clears groups; env then adds the NAME=VALUE
    // entries before the program.
    std::vector<std::string> all{"/usr/bin/setpriv", "--reuid=" + std::to_string(user.uid),
                                 "--regid=" + std::to_string(user.gid), "--clear-groups", "--", "/usr/bin/env"};
    all.insert(all.end(), env.begin(), env.end());
    all.insert(all.end(), argv.begin(), argv.end());
    return runProgram(all);
}

std::vector<unsigned char> simEeprom(const SimProcess& sim) {
    std::string hex = sim.control("eeprom");
    std::vector<unsigned char> out;
    // 256 bytes come as 512 hex characters; a reply of any other length gives an empty vector.
    if (hex.size() != 512) return out;
    // Each pair of hex digits becomes one byte, "1F" giving 31.
    for (std::size_t i = 0; i < 512; i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

int timesCarriedOut(const SimProcess& sim, const std::string& name) {
    // Parsed without exceptions: a reply that is not a JSON object gives -1, and a command it does
    // not list gives 0.
    auto j = nlohmann::json::parse(sim.control("commands"), nullptr, false);
    return j.is_object() ? j.value(name, 0) : -1;
}

std::string simStoredState(const SimProcess& sim) {
    auto j = nlohmann::json::parse(sim.control("state"));
    // Without the runtime part, two equal texts mean equal stored content.
    j.erase("runtime");
    return j.dump();
}

std::vector<std::string> simHistory(const SimProcess& sim) {
    return nlohmann::json::parse(sim.control("history")).get<std::vector<std::string>>();
}

bool simFaultStruck(const SimProcess& sim) {
    return nlohmann::json::parse(sim.control("state"))["runtime"]["fault"] == "off";
}

std::vector<unsigned char> simFlash(const SimProcess& sim) {
    std::string hex = sim.control("flash");
    std::vector<unsigned char> out;
    // No length check here; an odd trailing character is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace rivo::test
