#pragma once
// What a test may do with time. It waits on events, never on the clock, and
// it bounds a duration from above only to catch a hang: at ten times what
// the call needs or more, so that a slow or busy machine never trips it.
// The test command's duration check (tests/check_duration_limits.sh) refuses
// any other upper limit on a duration and every hang guard that is not in
// tests/hang_guards.txt.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "util/Clock.h"

namespace rivo::test {

constexpr double kHangGuardFactor = 10;

// How long a wait for an event may take before the test gives up on it: far
// beyond anything that happens on a loaded machine, well within ctest's
// limit for the test.
constexpr std::chrono::seconds kEventGuard{20};

// For a thread that plays the device in a test: a real device has a
// processor of its own and answers in time however busy the computer is.
// Raises the calling thread's priority where that is allowed (the tests run
// as root), as the stand-in processes are raised; else leaves it.
inline void runAsTheDevice() { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -10); }

// Polls `happened` until it is true; false when the guard ran out first.
template <class Pred>
bool waitFor(Pred&& happened, std::chrono::milliseconds guard = kEventGuard) {
    auto end = std::chrono::steady_clock::now() + guard;
    while (!happened()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A time of day the test can stop. The serial link measures its byte
// time-out on the time of day: while it stands still no read ends for want
// of a byte, so a read that returns shows that the line ended it (a byte
// came, the port hung up), however slow the machine. Running, it is the
// system's.
class StoppableClock : public util::TimeOfDay {
public:
    static constexpr std::uint32_t kNoon = 43'200'000;
    std::uint32_t msSinceMidnight() override {
        reads_.fetch_add(1);
        std::uint32_t t = stoppedAt_.load();
        return t == kRunning ? util::systemTimeOfDay().msSinceMidnight() : t;
    }
    void stopAt(std::uint32_t ms) { stoppedAt_ = ms % 86'400'000u; }
    void run() { stoppedAt_ = kRunning; }
    // How often the link looked at the time: once when a read starts, then
    // after every 10 ms read call that brought nothing.
    int reads() const { return reads_.load(); }

private:
    static constexpr std::uint32_t kRunning = 0xFFFFFFFFu;
    std::atomic<std::uint32_t> stoppedAt_{kRunning};
    std::atomic<int> reads_{0};
};

// Runs `call` (a read with the clock stopped) and reports whether it
// returned by itself. One that is still waiting after the guard is let go:
// the clock jumps an hour on, which ends any byte time-out, and the result
// is false, so that the test fails instead of hanging.
template <class F>
bool endsBeforeTheGuard(StoppableClock& clock, F&& call, std::chrono::milliseconds guard = kEventGuard) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, letGo = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, guard, [&] { return done; })) return;
        letGo = true;
        clock.stopAt(clock.msSinceMidnight() + 3'600'000u);
    });
    call();
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    return !letGo;
}

// Whole seconds that may have passed since `start` on any clock that ticks
// once a second: a device clock set after `start` and read now shows at most
// this many more seconds.
inline int secondsAtMostSince(std::chrono::steady_clock::time_point start) {
    auto passed = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(passed).count());
}

// Elapsed wall time of a call, in milliseconds.
template <class F>
double timedMs(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace rivo::test

// The only upper limit a test puts on a measured duration: a hang guard at
// kHangGuardFactor times what the call needs.
#define EXPECT_NO_HANG(measuredMs, expectedMs)                                                \
    EXPECT_LT((measuredMs), ::rivo::test::kHangGuardFactor * static_cast<double>(expectedMs)) \
        << "hang guard: the call needs about " << (expectedMs) << " ms"
