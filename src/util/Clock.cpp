/*
 * System implementations of the time and wait interfaces, each with one process-wide instance.
 */
#include "util/Clock.h"

#include <chrono>
#include <thread>

namespace rivo::util {

std::uint32_t SystemTimeOfDay::msSinceMidnight() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm lt{};
    localtime_r(&t, &lt);
    // Adds the local hour, minute and second to the sub-second milliseconds: 13:05:07.250 gives
    // ((13*60+5)*60+7)*1000+250 = 47107250.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return static_cast<std::uint32_t>(((lt.tm_hour * 60 + lt.tm_min) * 60 + lt.tm_sec) * 1000 + ms);
}

void SleepWaiter::waitMs(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SystemTimeOfDay& systemTimeOfDay() {
    static SystemTimeOfDay clock;
    return clock;
}

SleepWaiter& sleepWaiter() {
    static SleepWaiter waiter;
    return waiter;
}

std::tm localNow() {
    // localtime_r fills a local struct, so concurrent callers share no static buffer.
    std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    return lt;
}

}  // namespace rivo::util
