#pragma once
// Time sources the core reads through interfaces, so that rules about
// midnight and waits can be tested without waiting.
#include <cstdint>
#include <ctime>

namespace rivo::util {

class TimeOfDay {
public:
    virtual ~TimeOfDay() = default;
    // Milliseconds since local midnight (0 .. 86'399'999).
    virtual std::uint32_t msSinceMidnight() = 0;
};

class SystemTimeOfDay : public TimeOfDay {
public:
    std::uint32_t msSinceMidnight() override;
};

// Pauses that a window must survive (it keeps handling events while waiting);
// the terminal and tests simply sleep.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void waitMs(unsigned ms) = 0;
};

class SleepWaiter : public Waiter {
public:
    void waitMs(unsigned ms) override;
};

SystemTimeOfDay& systemTimeOfDay();
SleepWaiter& sleepWaiter();

// Local calendar time, for the clock commands and log lines.
std::tm localNow();

}  // namespace rivo::util
