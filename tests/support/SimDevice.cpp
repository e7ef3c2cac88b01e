#include "SimDevice.h"

namespace rivo::test {

SimDevice::SimDevice(std::vector<std::string> simArgs) : SimDevice(std::move(simArgs), {}) {}

SimDevice::SimDevice(std::vector<std::string> simArgs, const std::function<void(SimProcess&)>& beforeConnect,
                     util::Waiter* pauses)
    : sim(std::move(simArgs)), device(util::systemTimeOfDay(), pauses ? *pauses : waiter) {
    // Runs before connecting, so a prepared state is what the device first reads.
    if (beforeConnect) beforeConnect(sim);
    device.portCandidates = [this] { return std::vector<std::string>{sim.link()}; };
    device.chooseHardwareVersion = [] { return 255; };
    device.Bt_ConnectClick(sim.link(), prompter);
}

SimDevice::~SimDevice() {
    if (device.connected()) device.closeByWindow();
}

bool SimDevice::ready() const {
    return device.DeviceFound && device.lastVersionCheck() == device::VersionCheck::Ok;
}

}  // namespace rivo::test
