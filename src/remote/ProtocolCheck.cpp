/*
 * Wraps the raw profile commands in the double-read and read-back checks of device/CheckedRead.h.
 * blockReading and nameReading turn a raw read into a Reading whose `whole` flag is set only when
 * every byte came. readTwice compares two such readings, and readBack compares one against what
 * was sent. Outputs are written only on Ok, and readProfileTwice commits the name and the protocol
 * together, so a failed check leaves the caller's values as they were.
 */
#include "remote/ProtocolCheck.h"

#include "device/CheckedRead.h"
#include "remote/ProfileFile.h"
#include "remote/ProfileName.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolBlock.h"
#include "remote/SaveSequence.h"

namespace rivo::remote {

namespace {

using NameBytes = std::array<std::uint8_t, kDeviceNameBytes>;

device::Reading<ProtocolBlock> blockReading(device::Device& d) {
    device::Reading<ProtocolBlock> r;
    // A short reply, for example 40 of 42 bytes, still fills the block with 0xFF in the gaps, but
    // it counts as not whole.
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

device::WriteCheck readProtocolBlockTwice(device::Device& d, ProtocolBlock& out) {
    return device::readTwice(d, [&d] { return blockReading(d); }, out);
}

device::WriteCheck readNameTwice(device::Device& d, std::string& name) {
    NameBytes raw{};
    auto check = device::readTwice(d, [&d] { return nameReading(d); }, raw);
    if (check == device::WriteCheck::Ok) name = nameText(raw);
    return check;
}

device::WriteCheck readProtocolTwice(device::Device& d, analysis::TProtocol& out) {
    ProtocolBlock block{};
    auto check = readProtocolBlockTwice(d, block);
    if (check == device::WriteCheck::Ok) decodeProtocolBlock(block, out);
    return check;
}

device::WriteCheck storeProtocolChecked(device::Device& d, const analysis::TProtocol& p) {
    const auto access = deviceAccess(d);
    StoreProtocolToDevice(access, p);
    // The expected block is encoded with the same firmware version as the block that was sent, so
    // bytes 34 and 35 are compared in the meaning the device uses.
    return device::readBack(d, [&d] { return blockReading(d); }, encodeProtocolBlock(p, access.firmwareVersion));
}

device::WriteCheck readProfileTwice(device::Device& d, std::string& name, analysis::TProtocol& out) {
    std::string read;
    auto check = readNameTwice(d, read);
    if (check != device::WriteCheck::Ok) return check;
    // Starting from `out` keeps the fields the block does not carry, such as Code and Template, at
    // the caller's values.
    analysis::TProtocol p = out;
    check = readProtocolTwice(d, p);
    if (check != device::WriteCheck::Ok) return check;
    name = read;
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
    // The expected name is the sent bytes decoded the same way a read is decoded, so both sides of
    // the comparison are in the same form.
    result.check = device::readBack(d, read, decodeDeviceName(*encoded.bytes), result.stored);
    return result;
}

SavedProfile saveDeviceProfile(device::Device& dev, const std::string& file) {
    SavedProfile saved;
    analysis::TProtocol protocol;
    if (auto check = readProfileTwice(dev, saved.name, protocol); check != device::WriteCheck::Ok) {
        saved.error = std::string(device::writeCheckText(check)) + "\nDie Profildatei wurde nicht geschrieben: " + file;
        saved.read = check;
        return saved;
    }
    saved.error = saveProfileFile(file, saved.name, protocol, static_cast<std::uint8_t>(dev.FirmwareVersion));
    return saved;
}

}  // namespace rivo::remote
