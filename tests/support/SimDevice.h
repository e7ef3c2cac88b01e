#pragma once
// A Device connected to a fresh stand-in receiver, for tests of anything
// that talks to the device:
//
//     SimDevice d({"--firmware", "17"});
//     ASSERT_TRUE(d.ready());
//     d.device.request("FNR");  ...  d.sim.control("state") ...
//
// It connects the way "Connect" with a chosen port does (no search, no
// settings file); pauses cost no time; every message lands in `prompter`.
#include <functional>
#include <string>
#include <vector>

#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "device/Device.h"
#include "util/Clock.h"

namespace rivo::test {

class NoWaitWaiter : public util::Waiter {
public:
    void waitMs(unsigned ms) override { total += ms; }
    unsigned long total = 0;  // what would have been waited
};

struct SimDevice {
    explicit SimDevice(std::vector<std::string> simArgs = {});
    // `beforeConnect` prepares the stand-in (its state file, say) first;
    // `pauses`, when given, takes the device's pauses as the program does
    // (they cost time), for tasks whose steps wait for the device.
    SimDevice(std::vector<std::string> simArgs, const std::function<void(SimProcess&)>& beforeConnect,
              util::Waiter* pauses = nullptr);
    ~SimDevice();
    // Connected to the normal firmware and the version check passed.
    bool ready() const;

    SimProcess sim;
    NoWaitWaiter waiter;
    device::Device device;
    ScriptedPrompter prompter;
};

}  // namespace rivo::test
