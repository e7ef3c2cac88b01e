#pragma once
// A bare termios connection to the stand-in's port for its own tests, so that
// they do not depend on the program's serial link code.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "CliRunner.h"
#include "HangGuard.h"
#include "SimProcess.h"

namespace rivo::test {

// How long a read waits for a reply that is due: it returns the moment the
// reply's last byte is in, so this is only a hang guard. A test that shows
// that nothing comes passes a short quiet time of its own.
constexpr int kReplyGuardMs = 10000;

class RawPort {
public:
    explicit RawPort(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return;
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ~RawPort() { close(); }
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    void write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads until n bytes arrived or the line stayed quiet for timeoutMs.
    std::string read(std::size_t n, int timeoutMs = kReplyGuardMs) {
        std::string out;
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) break;
            char buf[512];
            ssize_t got = ::read(fd_, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0) break;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }

    // Everything that arrives until the line is quiet for quietMs.
    std::string readAll(int quietMs = 100) { return read(1 << 20, quietMs); }

    // Sends a command and reads its fixed-length reply.
    std::string ask(const std::string& command, std::size_t replyLength, int timeoutMs = kReplyGuardMs) {
        readAll(5);
        write(command);
        return read(replyLength, timeoutMs);
    }

private:
    int fd_ = -1;
};

inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Writes a command that gets no reply and waits until the stand-in has
// carried it out, so that what is written next is a command of its own.
// (A pause would not do: on a busy machine the stand-in may read both
// writes at once, and a payload that ends with silence takes the next
// command in.)
inline bool writeCarriedOut(RawPort& port, const SimProcess& sim, const std::string& command, const std::string& name) {
    int before = timesCarriedOut(sim, name);
    port.write(command);
    return waitFor([&] { return timesCarriedOut(sim, name) > before; });
}

// After a command the device ignores with the rest of its transmission: asks
// "VC" until it is answered again, which only happens after the line was
// quiet long enough for the device to listen.
inline bool listensAgain(RawPort& port) {
    return waitFor([&] { return port.ask("VC", 1, 100) == bytes({2}); });
}

inline void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace rivo::test
