#pragma once
// A minimal receiver on a pseudo-terminal that answers the connection's
// commands and records every byte it is sent, for checks the stand-in
// cannot report (the last byte before the port closes, exact command bytes).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "HangGuard.h"

namespace rivo::test {

class FakeReceiverPty {
public:
    struct Identity {
        int hardware = 18, firmware = 33, edition = 1;
        std::string name = "Fake";
    };

    FakeReceiverPty(const std::string& linkPath, Identity id) : link_(linkPath), id_(std::move(id)) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        std::string slave = ::ptsname(master_);
        // Our own handle on the slave end keeps the program's close from
        // being a hang-up, like a real port that stays plugged in.
        slave_ = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        ::unlink(link_.c_str());
        if (::symlink(slave.c_str(), link_.c_str()) != 0) throw std::runtime_error("symlink failed");
        thread_ = std::thread([this] {
            runAsTheDevice();
            run();
        });
    }
    ~FakeReceiverPty() {
        stop_ = true;
        thread_.join();
        ::unlink(link_.c_str());
        ::close(slave_);
        ::close(master_);
    }

    std::string received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void reply(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }

    // Answers the commands at the start of the buffer; leaves an incomplete
    // one for the next read.
    void serve(std::string& buf) {
        while (!buf.empty()) {
            auto starts = [&](const char* s) { return buf.rfind(s, 0) == 0; };
            unsigned char c = static_cast<unsigned char>(buf[0]);
            std::size_t used = 1;
            if (c == 0xFE) {
                reply(std::string(1, '\x02'));
            } else if (c == 'R') {
                reply("OK");
            } else if (c == 'V' || c == 'W' || c == 'T' || c == 'L' || c == 'E') {
                if (buf.size() < 2) return;
                used = 2;
                if (starts("VV")) reply({static_cast<char>(id_.hardware), static_cast<char>(id_.firmware)});
                else if (starts("VH")) reply(std::string(1, static_cast<char>(id_.edition)));
                else if (starts("VC")) reply(std::string(1, '\x02'));
                else if (starts("VN")) reply(static_cast<char>(id_.name.size()) + id_.name);
                else if (starts("WR")) reply(std::string(5, '\0'));
                else if (starts("TR")) reply(std::string{26, 3, 1, 7, 5, 9});
                else if (starts("LQ")) used = buf.size() >= 4 ? 4 : 0;
                else if (starts("EB")) {
                    used = buf.size() >= 3 ? 3 : 0;
                    if (used) reply(std::string(32, '\0'));
                } else if (starts("EH")) {
                    used = buf.size();  // the rest is the hardware-version payload
                } else {
                    used = 1;
                }
                if (used == 0) return;
            }
            buf.erase(0, used);
        }
    }

    void run() {
        std::string pending;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
            char chunk[256];
            ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) continue;
            {
                std::lock_guard lock(mutex_);
                received_.append(chunk, static_cast<std::size_t>(n));
            }
            pending.append(chunk, static_cast<std::size_t>(n));
            serve(pending);
        }
    }

    std::string link_;
    Identity id_;
    int master_ = -1, slave_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string received_;
};

}  // namespace rivo::test
