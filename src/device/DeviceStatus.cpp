// Watching the connected device once a second, and finding it again after
// it was lost.
#include <cstdio>

#include "device/Device.h"

namespace rivo::device {

void Device::CheckDeviceStatus() {
    request("TR");
    std::array<std::uint8_t, 6> f{};
    readReply(f);
    showClock(f);
    // The month is never 0xFF on a device that answered.
    if (f[1] == kNoByte) {
        port_.FlushComPort(ComHandle);
        dropPort();
        showPanelNoDevice();
    }
}

void Device::showClock(const std::array<std::uint8_t, 6>& f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2d.%.2d.%.4d / %.2d:%.2d:%.2d", f[2], f[1], f[0] + 2000, f[3], f[4], f[5]);
    panel_.Lb_Zeit = buf;
}

void Device::Status_TimerTimer(util::Prompter& prompter) {
    // A message box of a running re-detection keeps the event loop (and so
    // this timer) going; a nested search would fight over the port.
    if (!panel_.Status_Timer || redetecting_) return;
    if (ComHandle == kInvalidHandle)
        CheckBootloaderStatus(prompter);
    else
        CheckDeviceStatus();
}

void Device::redetect(util::Prompter& prompter) {
    if (redetecting_) return;
    redetecting_ = true;
    try {
        runStartupSequence(prompter);
    } catch (...) {
        redetecting_ = false;
        throw;
    }
    redetecting_ = false;
}

void Device::CheckBootloaderStatus(util::Prompter& prompter) {
    BootloaderFound = false;
    redetect(prompter);
}

void Device::CheckDeviceConnectStatus(util::Prompter& prompter) {
    DeviceFound = false;
    redetect(prompter);
}

}  // namespace rivo::device
