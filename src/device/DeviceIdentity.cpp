// Reading who the device is: versions, edition, name, wake-up time.
#include <cstdio>

#include "device/Device.h"
#include "device/DeviceTexts.h"
#include "util/Codec1252.h"
#include "util/Text.h"

namespace rivo::device {

void Device::GetVersionsFromDevice() {
    request("VV");
    std::array<std::uint8_t, 2> versions{};
    readReply(versions);
    request("VH");
    takeVersions(versions[0], versions[1], readByte());
}

void Device::takeVersions(int deviceVersion, int firmwareVersion, int edition) {
    DeviceVersion = deviceVersion;
    FirmwareVersion = firmwareVersion;
    Edition = edition;
    panel_.Lb_Ausfuehrung = texts::editionText(Edition);
    panel_.Lb_Version1 = (DeviceVersion < 1 || DeviceVersion > 254)
                             ? texts::kUnknown
                             : util::versionText(static_cast<std::uint8_t>(DeviceVersion));
    panel_.Lb_Version2 = util::versionText(static_cast<std::uint8_t>(FirmwareVersion));
}

void Device::GetDeviceName() {
    panel_.Lb_Devicename.clear();
    request("VN");
    std::uint8_t n = readByte();
    if (n == kNoByte) return;
    std::array<std::uint8_t, 255> raw{};
    int got = port_.ReadComReply(ComHandle, raw.data(), n);
    // A reply cut short by a hang-up keeps what came; one that stalled
    // reads on as the no-byte value, as the device would show it.
    int shown = connected() ? n : got;
    panel_.Lb_Devicename = util::fromCp1252(std::string(raw.begin(), raw.begin() + shown));
}

void Device::GetWakeupTime() {
    request("WR");
    std::array<std::uint8_t, 5> f{};
    readReply(f);
    if (f[1] == 0) {
        panel_.Lb_Wakeup = texts::kWakeupOff;
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2d.%.2d.%.4d / %.2d:%.2d:00", f[2], f[1], f[0] + 2000, f[3], f[4]);
    panel_.Lb_Wakeup = buf;
}

}  // namespace rivo::device
