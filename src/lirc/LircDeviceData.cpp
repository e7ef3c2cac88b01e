/*
 * Collects from the receiver what the lircd.conf writer needs. Any failed double read is returned
 * at once, and `out` is then left as it was.
 */
#include "lirc/LircDeviceData.h"

#include "remote/ProtocolBlock.h"
#include "remote/ProtocolCheck.h"
#include "util/Text.h"

namespace rivo::lirc {

namespace {
// A name of nothing but 0xFF bytes: a memory never written.
bool silentName(const std::string& utf8) {
    if (utf8.empty()) return false;
    // The name is compared two bytes at a time against one fixed pair; an odd length is rejected
    // at the end.
    for (std::size_t i = 0; i + 1 < utf8.size(); i += 2)
        if (utf8.compare(i, 2, "\xC3\xBF") != 0) return false;
    return utf8.size() % 2 == 0;
}
}  // namespace

device::WriteCheck readWriterDeviceData(device::Device* device, bool withAutoConfig,
                                        const PowerOnCodesReader& powerOnCodes, WriterDeviceData& out) {
    WriterDeviceData data;
    // Without a device the defaults of WriterDeviceData are handed back as Ok.
    if (!device) {
        out = data;
        return device::WriteCheck::Ok;
    }
    std::string name;
    if (auto check = remote::readNameTwice(*device, name); check != device::WriteCheck::Ok) return check;
    if (silentName(name)) name.clear();
    data.profileName = name;
    std::string trimmed = util::trim(name);
    // The protocol block is read only for a profile name that is neither blank nor "not
    // configured".
    if (withAutoConfig && !trimmed.empty() && trimmed != "not configured") {
        remote::ProtocolBlock block{};
        if (auto check = remote::readProtocolBlockTwice(*device, block); check != device::WriteCheck::Ok)
            return check;
        analysis::TProtocol protocol;
        remote::decodeProtocolBlock(block, protocol);
        // A block whose coding and modulation are both 0 adds no auto-configuration.
        if (protocol.Coding != 0 || protocol.Modulation != 0) {
            AutoConfigData ac;
            ac.name = trimmed;
            ac.protocolBlock = std::string(block.begin(), block.end());
            // An empty reader leaves the power-on codes empty.
            if (powerOnCodes) ac.powerOnCodes = powerOnCodes();
            data.autoConfig = std::move(ac);
        }
    }
    out = std::move(data);
    return device::WriteCheck::Ok;
}

}  // namespace rivo::lirc
