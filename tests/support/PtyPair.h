#pragma once
// A pseudo-terminal pair for in-process tests of the serial link: the test
// plays the device on the master side, the link opens the slave by name.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace rivo::test {

class PtyPair {
public:
    PtyPair() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
        // Raw from the start, as the link sets it: no echo, no line editing
        // holding bytes back until a newline.
        termios tio{};
        tcgetattr(slave_, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
        path_ = ttyname(slave_);
    }
    ~PtyPair() {
        closeMaster();
        if (slave_ >= 0) ::close(slave_);
    }
    const std::string& path() const { return path_; }
    int master() const { return master_; }
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    void send(const std::string& bytes) const {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("pty write");
    }
    // Bytes that reached the link's side and wait there to be read.
    int waitingForTheLink() const {
        int n = 0;
        return ::ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
    }
    // The kernel hands bytes from one side of a pseudo-terminal to the other
    // in a worker of its own, a moment after the write: this waits until
    // they are there (at most `guardMs`, a hang guard).
    void sendDelivered(const std::string& bytes, int guardMs = 20000) const {
        int before = waitingForTheLink();
        send(bytes);
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
        while (waitingForTheLink() < before + static_cast<int>(bytes.size())) {
            if (std::chrono::steady_clock::now() >= end) throw std::runtime_error("pty: bytes not delivered");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Exactly n bytes the link wrote, waiting for them as long as the hang
    // guard allows; fewer only when they never come.
    std::string take(std::size_t n, int guardMs = 20000) const {
        std::string out;
        pollfd pfd{master_, POLLIN, 0};
        while (out.size() < n && ::poll(&pfd, 1, guardMs) > 0) {
            char buf[512];
            ssize_t got = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0) break;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }
    // Everything the link wrote until `quietMs` pass without a byte: for
    // showing that nothing (more) came, not for waiting on what will.
    std::string drain(int quietMs = 30) const {
        std::string out;
        pollfd pfd{master_, POLLIN, 0};
        while (::poll(&pfd, 1, quietMs) > 0) {
            char buf[512];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    int master_ = -1, slave_ = -1;
    std::string path_;
};

}  // namespace rivo::test
