#include "remote/ProtocolCheck.h"

#include "remote/ProfileStorage.h"
#include "remote/ProtocolBlock.h"

namespace rivo::remote {

namespace {
constexpr int kWhole = static_cast<int>(kProtocolBlockSize);
}  // namespace

device::WriteCheck readProtocolTwice(device::Device& d, analysis::TProtocol& out) {
    ProtocolBlock first{}, again{};
    int got = readProtocolBlock(deviceAccess(d), first);
    int gotAgain = readProtocolBlock(deviceAccess(d), again);
    // One reply lost on the way is a disagreement, not a silent device.
    bool answered = got == kWhole || gotAgain == kWhole;
    auto check = device::judgeTwoReads(d.connected(), answered, got == gotAgain && first == again);
    if (check == device::WriteCheck::Ok) decodeProtocolBlock(first, out);
    return check;
}

device::WriteCheck storeProtocolChecked(device::Device& d, const analysis::TProtocol& p) {
    const auto access = deviceAccess(d);
    StoreProtocolToDevice(access, p);
    ProtocolBlock back{};
    int got = readProtocolBlock(access, back);
    return device::judgeReadBack(d.connected(), got == kWhole, back == encodeProtocolBlock(p, access.firmwareVersion));
}

}  // namespace rivo::remote
