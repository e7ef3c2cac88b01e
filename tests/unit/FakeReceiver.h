#pragma once
// An in-process stand-in for the receiver on the master side of a pty pair:
// answers the connection commands from settable values and records what it
// was sent, so the connection logic can be tested without the stand-in
// program.
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "HangGuard.h"
#include "PtyPair.h"
#include "util/Clock.h"

namespace rivo::test {

class FakeReceiver {
public:
    // What it answers; change only before start() or under lock().
    std::uint8_t probeAnswer = 2;  // 1 update mode, 2 normal firmware
    std::uint8_t edition = 1;
    bool answerOK = true;          // "OK" after "R"
    std::uint8_t identify = 2;     // "VC"
    std::uint8_t hardware = 18, firmware = 33;
    std::string name = "Wohnzimmer";
    std::string clock{"\x1A\x03\x01\x07\x05\x09", 6};
    std::string wakeup{"\x1A\x03\x01\x07\x05", 5};
    std::array<std::uint8_t, 256> eeprom{};
    bool silent = false;
    bool ackWrites = true;
    std::size_t blockBytes = 32;   // how much of a block "EB" answers
    int garbleBlockRead = 0;       // the N-th "EB" reply from now has byte 5 XOR 0x5A (0: none)
    int garbleEveryNthBlockRead = 0;  // so has every N-th "EB" reply from now (a line that stays bad)
    std::uint32_t sinceSet = 0;    // "TCL": seconds since the clock was set

    FakeReceiver() { eeprom.fill(0); }
    ~FakeReceiver() { stop(); }

    const std::string& path() const { return pty_.path(); }
    void start() {
        worker_ = std::thread([this] {
            runAsTheDevice();
            run();
        });
    }
    void stop() {
        done_ = true;
        if (worker_.joinable()) worker_.join();
    }
    // Unplugging: the master end goes away.
    void unplug() {
        stop();
        pty_.closeMaster();
    }
    std::string received() {
        std::lock_guard g(mutex_);
        return received_;
    }
    // What came after `mark`, once at least n bytes have (a command without
    // reply has no other sign of having arrived); fewer only when they never
    // come within the hang guard.
    std::string receivedSince(std::size_t mark, std::size_t n) {
        std::string got;
        waitFor([&] {
            got = received();
            return got.size() >= mark + n;
        });
        return got.size() > mark ? got.substr(mark) : std::string();
    }
    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

private:
    void run() {
        std::string buf;
        while (!done_) {
            pollfd pfd{pty_.master(), POLLIN, 0};
            if (poll(&pfd, 1, 5) <= 0) continue;
            char tmp[256];
            ssize_t n = ::read(pty_.master(), tmp, sizeof tmp);
            if (n <= 0) continue;
            std::lock_guard g(mutex_);
            received_.append(tmp, static_cast<std::size_t>(n));
            buf.append(tmp, static_cast<std::size_t>(n));
            while (!buf.empty()) {
                std::size_t used = handle(buf);
                if (used == 0) break;  // incomplete command
                buf.erase(0, used);
            }
        }
    }
    void reply(const std::string& bytes) {
        if (!silent) pty_.send(bytes);
    }
    std::size_t handle(const std::string& b) {
        auto starts = [&](const char* p) { return b.rfind(p, 0) == 0; };
        if (starts("LQJV")) return 4;
        if (static_cast<std::uint8_t>(b[0]) == 0xFE) {
            std::string r(1, static_cast<char>(probeAnswer));
            if (probeAnswer == 1) r += static_cast<char>(edition);
            reply(r);
            return 1;
        }
        if (b[0] == 'R') {
            if (answerOK) reply("OK");
            return 1;
        }
        if (starts("VC")) return reply(std::string(1, static_cast<char>(identify))), 2;
        if (starts("VV")) return reply({static_cast<char>(hardware), static_cast<char>(firmware)}), 2;
        if (starts("VH")) return reply(std::string(1, static_cast<char>(edition))), 2;
        if (starts("VN")) return reply(static_cast<char>(name.size()) + name), 2;
        if (starts("TR")) return reply(clock), 2;
        if (starts("WR")) return reply(wakeup), 2;
        if (starts("TCL")) {
            std::string r;
            for (int shift = 24; shift >= 0; shift -= 8) r += static_cast<char>((sinceSet >> shift) & 0xFF);
            return reply(r), 3;
        }
        if (starts("EB")) {
            if (b.size() < 3) return 0;
            int block = static_cast<std::uint8_t>(b[2]) & 7;
            std::string r(reinterpret_cast<const char*>(eeprom.data()) + block * 32, blockBytes);
            if (garbleBlockRead > 0 && --garbleBlockRead == 0 && r.size() > 5) r[5] ^= 0x5A;
            if (garbleEveryNthBlockRead > 0 && ++blockReadsSinceGarble_ % garbleEveryNthBlockRead == 0 && r.size() > 5)
                r[5] ^= 0x5A;
            reply(r);
            return 3;
        }
        if (starts("EC")) {
            std::size_t need = firmware <= 16 ? 35 : 38;
            if (b.size() < need) return 0;
            int block = static_cast<std::uint8_t>(b[2]) & 7;
            std::size_t data = need - 32;
            for (int i = 0; i < 32; ++i) eeprom[block * 32 + i] = static_cast<std::uint8_t>(b[data + i]);
            if (ackWrites) reply("OK");
            return need;
        }
        return 1;  // anything else ("I", "C", garbage) is swallowed
    }

    PtyPair pty_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    int blockReadsSinceGarble_ = 0;
    std::string received_;
};

// A waiter that only counts, so pauses cost no time in tests.
class CountingWaiter : public util::Waiter {
public:
    void waitMs(unsigned ms) override { total += ms; }
    unsigned total = 0;
};

}  // namespace rivo::test
