// Reading who the device is: versions, edition, name, wake-up time.
#include <cstdio>

#include "device/CheckedRead.h"
#include "device/Device.h"
#include "device/DeviceTexts.h"
#include "util/Codec1252.h"
#include "util/Text.h"

namespace rivo::device {

// Both requests are always sent, so a short "VV" reply does not skip "VH"; the reading is whole
// only when all three bytes came.
Reading<Device::Identity> Device::readIdentity() {
    Reading<Identity> r;
    request("VV");
    bool whole = port_.ReadComReply(ComHandle, r.value.data(), 2) == 2;
    request("VH");
    r.whole = port_.ReadComReply(ComHandle, r.value.data() + 2, 1) == 1 && whole;
    return r;
}

void Device::GetVersionsFromDevice() {
    // Clears the name and wake-up readings of any earlier connection, so confirmConnectionReads
    // compares only what this connection read.
    shown_ = {};
    shown_.identity = readIdentity();
    const auto& v = shown_.identity.value;
    takeVersions(v[0], v[1], v[2]);
}

void Device::takeVersions(int deviceVersion, int firmwareVersion, int edition) {
    DeviceVersion = deviceVersion;
    FirmwareVersion = firmwareVersion;
    Edition = edition;
    panel_.Lb_Ausfuehrung = texts::editionText(Edition);
    // A hardware version of 0 or 255 (the no-byte value) shows as unknown; the firmware version is
    // always shown as read.
    panel_.Lb_Version1 = (DeviceVersion < 1 || DeviceVersion > 254)
                             ? texts::kUnknown
                             : util::versionText(static_cast<std::uint8_t>(DeviceVersion));
    panel_.Lb_Version2 = util::versionText(static_cast<std::uint8_t>(FirmwareVersion));
}

Reading<std::string> Device::readName() {
    Reading<std::string> r;
    request("VN");
    // The first byte is the name's length; kNoByte means no reply, and the reading is returned as
    // constructed.
    std::uint8_t n = readByte();
    if (n == kNoByte) return r;
    std::array<std::uint8_t, 255> raw{};
    int got = port_.ReadComReply(ComHandle, raw.data(), n);
    // A reply cut short by a hang-up keeps what came; one that stalled
    // reads on as the no-byte value, as the device would show it.
    int kept = connected() ? n : got;
    // With n = 10 and got = 6, a connected port keeps all 10 bytes, the last 4 being 0xFF; a
    // hung-up port keeps the 6 that came.
    r.value.assign(raw.begin(), raw.begin() + kept);
    r.whole = got == n;
    return r;
}

void Device::GetDeviceName() {
    shown_.name = readName();
    panel_.Lb_Devicename = util::fromCp1252(shown_.name->value);
}

void Device::GetWakeupTime() {
    shown_.wakeup = replyReading<5>(*this, "WR");
    const auto& f = shown_.wakeup->value;
    // Month 0 marks the wake-up as off; otherwise {24, 3, 7, 6, 30} shows as 07.03.2024 /
    // 06:30:00.
    if (f[1] == 0) {
        panel_.Lb_Wakeup = texts::kWakeupOff;
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2d.%.2d.%.4d / %.2d:%.2d:00", f[2], f[1], f[0] + 2000, f[3], f[4]);
    panel_.Lb_Wakeup = buf;
}

WriteCheck Device::rereadVersions() {
    Identity identity{};
    // Versions and shown_.identity change only when two fresh reads agree, so later confirmations
    // compare against these.
    auto check = readTwice(*this, [this] { return readIdentity(); }, identity);
    if (check != WriteCheck::Ok) return check;
    shown_.identity = {identity, true};
    takeVersions(identity[0], identity[1], identity[2]);
    return check;
}

WriteCheck Device::confirmConnectionReads() {
    Reading<Identity> identity = readIdentity();
    // The name and wake-up time are re-read only when this connection read them and every
    // comparison before was Ok.
    auto check = judgeReadings(connected(), shown_.identity, identity);
    if (check == WriteCheck::Ok && shown_.name) {
        Reading<std::string> name = readName();
        check = judgeReadings(connected(), *shown_.name, name);
    }
    if (check == WriteCheck::Ok && shown_.wakeup) {
        Reading<WakeupReply> wakeup = replyReading<5>(*this, "WR");
        check = judgeReadings(connected(), *shown_.wakeup, wakeup);
    }
    return check;
}

}  // namespace rivo::device
