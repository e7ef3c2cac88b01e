#include "maintenance/CheckedReset.h"

#include <array>

namespace rivo::maintenance {

CheckedReset checkedReset(device::Device& d) {
    std::array<std::uint8_t, 4> tcr[2]{};
    bool usesCorrection = resetImage(d.DeviceVersion, d.FirmwareVersion, {}) != ConfigImage{};
    for (auto& read : tcr) {
        if (!usesCorrection) break;
        d.request("TCR");
        d.readReply(read);
    }
    auto t = ConfigTransfer::reset(d);
    bool same = tcr[0] == tcr[1] && t.image() == resetImage(d.DeviceVersion, d.FirmwareVersion, tcr[0]);
    // A silent device reads alike three times; the first block it does not
    // acknowledge stops the reset.
    auto check = device::judgeTwoReads(d.connected(), true, same);
    if (check != device::WriteCheck::Ok) return {check, std::nullopt};
    return {check, std::move(t)};
}

}  // namespace rivo::maintenance
