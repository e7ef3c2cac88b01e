#include "remote/ProtocolCheck.h"

#include "device/CheckedRead.h"
#include "remote/ProfileName.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolBlock.h"
#include "remote/SaveSequence.h"

namespace rivo::remote {

namespace {

using NameBytes = std::array<std::uint8_t, kDeviceNameBytes>;

device::Reading<ProtocolBlock> blockReading(device::Device& d) {
    device::Reading<ProtocolBlock> r;
    r.whole = readProtocolBlock(deviceAccess(d), r.value) == static_cast<int>(kProtocolBlockSize);
    return r;
}

device::Reading<NameBytes> nameReading(device::Device& d) {
    device::Reading<NameBytes> r;
    r.whole = readNameBytes(deviceAccess(d), r.value) == static_cast<int>(kDeviceNameBytes);
    return r;
}

std::string nameText(const NameBytes& raw) { return decodeDeviceName(std::string(raw.begin(), raw.end())); }

}  // namespace

device::WriteCheck readProtocolTwice(device::Device& d, analysis::TProtocol& out) {
    ProtocolBlock block{};
    auto check = device::readTwice(d, [&d] { return blockReading(d); }, block);
    if (check == device::WriteCheck::Ok) decodeProtocolBlock(block, out);
    return check;
}

device::WriteCheck storeProtocolChecked(device::Device& d, const analysis::TProtocol& p) {
    const auto access = deviceAccess(d);
    StoreProtocolToDevice(access, p);
    return device::readBack(d, [&d] { return blockReading(d); }, encodeProtocolBlock(p, access.firmwareVersion));
}

device::WriteCheck readProfileTwice(device::Device& d, std::string& name, analysis::TProtocol& out) {
    NameBytes raw{};
    auto check = device::readTwice(d, [&d] { return nameReading(d); }, raw);
    if (check != device::WriteCheck::Ok) return check;
    analysis::TProtocol p = out;
    check = readProtocolTwice(d, p);
    if (check != device::WriteCheck::Ok) return check;
    name = nameText(raw);
    out = p;
    return check;
}

CheckedRename renameProfileChecked(device::Device& d, const std::string& editorText, util::Waiter& waiter) {
    CheckedRename result;
    // Checked and encoded once; the bytes that passed are the bytes sent.
    auto encoded = encodeRenameText(editorText);
    if (!encoded) {
        result.refused = encoded.error;
        return result;
    }
    storeNameBytesToDevice(deviceAccess(d), *encoded.bytes);
    waiter.waitMs(static_cast<unsigned>(SaveSequence::kStepInterval.count()));
    auto read = [&d] {
        auto r = nameReading(d);
        return device::Reading<std::string>{nameText(r.value), r.whole};
    };
    result.check = device::readBack(d, read, decodeDeviceName(*encoded.bytes), result.stored);
    return result;
}

}  // namespace rivo::remote
