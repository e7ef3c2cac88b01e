/*
 * Sets up the device's own serial link and the default search list, and holds the actions that
 * change the connection without a search: the request pattern, dropping a port, the three panels,
 * the update-mode reset and the two ways of closing at program end. Each action here that closes
 * the port also sets ComHandle back to kInvalidHandle, so that connected() and later calls see no
 * open port.
 */
#include "device/Device.h"

#include "device/DeviceTexts.h"
#include "device/SerialPorts.h"

namespace rivo::device {

Device::Device(util::TimeOfDay& clock, util::Waiter& waiter) : port_(clock), waiter_(waiter) {
    // The list is built at each call, not at construction, so a port that appears later is tried
    // by the next search.
    portCandidates = [] {
        std::vector<std::string> paths;
        for (const auto& c : systemSerialPorts()) paths.push_back(c.path);
        return paths;
    };
}

void Device::request(const std::string& command) {
    // Flushing before the write keeps bytes left over from an earlier exchange from being read as
    // this command's reply.
    port_.FlushComPort(ComHandle);
    port_.WriteComString(ComHandle, command);
}

void Device::dropPort() {
    port_.CloseComPort(ComHandle);
    ComHandle = kInvalidHandle;
    // DeviceFound promises every caller an open port to the device.
    DeviceFound = false;
}

void Device::showPanelNoDevice() {
    panel_.panel = Panel::NoDevice;
    panel_.setAll(false);
}

void Device::showPanelConnected() {
    panel_.panel = Panel::Connected;
    panel_.setAll(true);
    // Edition 0 is treated as Basic: the hint shows, and the I/O ports and modules buttons stay
    // disabled.
    panel_.Lb_BasicHint = (Edition == 0);
    if (Edition == 0) {
        panel_.setEnabled(FunctionButton::Bt_IO_Ports, false);
        panel_.setEnabled(FunctionButton::Bt_Modules, false);
    }
}

void Device::showPanelBootloader() {
    panel_.panel = Panel::Bootloader;
    panel_.setAll(false);
    panel_.setEnabled(FunctionButton::Bt_Firmware, true);
}

void Device::Bt_ResetClick(util::Prompter& prompter) {
    if (!BootloaderFound) {
        showPanelNoDevice();
        return;
    }
    // Update-mode restart packet; its answer carries nothing we need.
    const std::uint8_t restart[] = {0x05, 0x01, 0xFE, 0x00};
    port_.WriteComBlock(ComHandle, restart, 4);
    // Waits up to the byte time-out for the packet's answer and discards it before the next byte
    // goes out.
    port_.ReadComByte(ComHandle);
    port_.WriteComChar(ComHandle, 0xFF);
    port_.CloseComPort(ComHandle);
    ComHandle = kInvalidHandle;
    BootloaderFound = false;
    // The port is already closed; after 500 ms the start-up sequence searches and opens a port
    // again.
    waiter_.waitMs(500);
    runStartupSequence(prompter);
}

void Device::runStartupSequence(util::Prompter& prompter) {
    if (startupSequence)
        startupSequence(prompter);
    else
        startDevice(prompter);
}

void Device::closeByWindow() {
    port_.FlushComPort(ComHandle);
    port_.WriteComChar(ComHandle, 'I');
    // Unlike closeByMenu, a 100 ms wait comes between the command byte and the close.
    waiter_.waitMs(100);
    port_.CloseComPort(ComHandle);
    ComHandle = kInvalidHandle;
    DeviceFound = BootloaderFound = false;
}

void Device::closeByMenu() {
    port_.WriteComChar(ComHandle, 'C');
    port_.CloseComPort(ComHandle);
    ComHandle = kInvalidHandle;
    DeviceFound = BootloaderFound = false;
}

}  // namespace rivo::device
