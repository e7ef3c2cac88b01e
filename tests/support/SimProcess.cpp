#include "SimProcess.h"

#include "FakeTime.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "FailureReport.h"

namespace rivo::test {

const std::vector<std::string> kLineSpeedArgs = {"--wire-speed", "--reply-delay-ms", "1", "--reply-jitter-ms", "10"};

TempDir::TempDir() {
    char tmpl[] = "/tmp/rivo-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

SimProcess::SimProcess(std::vector<std::string> extraArgs, bool) : args_(std::move(extraArgs)) {
    char tmpl[] = "/tmp/rivo-sim-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    link_ = dir_ + "/ttyRIVO0";
    state_ = dir_ + "/state.json";
    control_ = dir_ + "/control.sock";
    start();
}

SimProcess::~SimProcess() {
    if (running() && currentTestFailed())
        std::fputs(standInReport(link_, control("history"), control("state")).c_str(), stderr);
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

int spawnUntilReady(const std::vector<std::string>& argv, std::string& line) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    int pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> cargv;
        for (auto a : argv) cargv.push_back(strdup(a.c_str()));
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    close(out[1]);
    // Wait for "ready ..." on the first line: a hang guard far beyond the
    // start of a sanitizer build on a busy machine.
    line.clear();
    pollfd pfd{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&pfd, 1, 30000) > 0) {
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (auto nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
    return pid;
}

int endChild(int& pid) {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    // Give it 5 s to end cleanly, then force it.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return status;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
}

void SimProcess::start() {
    std::vector<std::string> argv = {programToStart(RIVO_SIM_PATH), "--link", link_, "--state", state_, "--control", control_};
    argv.insert(argv.end(), kLineSpeedArgs.begin(), kLineSpeedArgs.end());
    argv.insert(argv.end(), args_.begin(), args_.end());
    std::string line;
    pid_ = spawnUntilReady(argv, line);
    // The stand-in plays a device with a processor of its own. On a busy
    // machine it must not wait behind the tests for its turn: a stall of
    // some tens of milliseconds looks to it like a pause on the line, and
    // ends a payload or drops a command the program sent whole. Raised
    // where that is allowed (the tests run as root), else left as it is.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid_), -10);
    if (line.rfind("ready ", 0) != 0) {
        stop();
        throw std::runtime_error("stand-in did not start: '" + line + "'");
    }
}

int SimProcess::stop() { return endChild(pid_); }

void SimProcess::restart() {
    stop();
    start();
}

std::string SimProcess::control(const std::string& line) const {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, control_.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return {};
    }
    std::string msg = line + "\n";
    if (write(fd, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) {
        close(fd);
        return {};
    }
    std::string reply;
    pollfd pfd{fd, POLLIN, 0};
    while (reply.find('\n') == std::string::npos && poll(&pfd, 1, 5000) > 0) {
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    if (auto nl = reply.find('\n'); nl != std::string::npos) reply.resize(nl);
    return reply;
}

}  // namespace rivo::test
