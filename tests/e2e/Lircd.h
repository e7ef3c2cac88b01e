#pragma once
// The distribution's LIRC daemon on one configuration file, for tests that
// prove what lircd makes of the files: in the foreground, with a private
// socket, pid file and log, and no receiver.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "SimProcess.h"
#include "util/AtomicFile.h"

namespace rivo::test {

// lircd in the foreground on one file; always ended with the test.
class Lircd {
public:
    Lircd(const TempDir& dir, const std::string& name, const std::string& confFile)
        : socket_(dir.file(name + ".sock")), log_(dir.file(name + ".log")) {
        pid_ = ::fork();
        if (pid_ == 0) {
            int out = ::open(dir.file(name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            std::string pid = dir.file(name + ".pid");
            ::execlp("lircd", "lircd", "-n", "-H", "default", "-d", "/dev/null", "-o", socket_.c_str(), "-P",
                     pid.c_str(), "-L", log_.c_str(), confFile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait for the socket.
        for (int i = 0; i < 1000 && !std::filesystem::exists(socket_); ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The socket can be there before the remotes are: on a busy machine
        // a first LIST found none. Wait a while for them (a file lircd
        // takes no remote from costs that while).
        for (int i = 0; i < 50 && running() && list("").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~Lircd() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 250; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0 && std::filesystem::exists(socket_); }
    std::string log() const { return util::readWholeFile(log_).value_or(""); }

    // The daemon ended (it refused the file) before its socket appeared.
    bool exited() const { return pid_ <= 0; }

    // irsend LIST with the two arguments; its standard output. The remote's
    // name goes through the shell quoted.
    std::string list(const std::string& remote) const {
        std::string quoted;
        for (char c : remote) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        std::string cmd = "timeout 20 irsend -d '" + socket_ + "' LIST '" + quoted + "' '' 2>/dev/null";
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[512];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }

private:
    std::string socket_, log_;
    pid_t pid_ = -1;
};

}  // namespace rivo::test
