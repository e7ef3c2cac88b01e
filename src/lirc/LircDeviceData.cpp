#include "lirc/LircDeviceData.h"

#include "remote/ProtocolBlock.h"
#include "util/Text.h"

namespace rivo::lirc {

namespace {
// A name of nothing but 0xFF bytes is a device that did not answer.
bool silentName(const std::string& utf8) {
    if (utf8.empty()) return false;
    for (std::size_t i = 0; i + 1 < utf8.size(); i += 2)
        if (utf8.compare(i, 2, "\xC3\xBF") != 0) return false;
    return utf8.size() % 2 == 0;
}
}  // namespace

WriterDeviceData readWriterDeviceData(const remote::DeviceAccess* device, bool withAutoConfig,
                                      const PowerOnCodesReader& powerOnCodes) {
    WriterDeviceData data;
    if (!device) return data;
    std::string name = remote::getConfigNameFromDevice(*device);
    if (silentName(name)) name.clear();
    data.profileName = name;
    if (!withAutoConfig) return data;
    std::string trimmed = util::trim(name);
    if (trimmed.empty() || trimmed == "not configured") return data;

    remote::ProtocolBlock reply{};
    int got = remote::readProtocolBlock(*device, reply);
    // A block that stops short is taken as far as it came, the rest as 0.
    std::string block(reply.begin(), reply.begin() + got);
    remote::ProtocolBlock full{};
    std::copy(block.begin(), block.end(), full.begin());
    analysis::TProtocol protocol;
    remote::decodeProtocolBlock(full, protocol);
    if (protocol.Coding == 0 && protocol.Modulation == 0) return data;

    AutoConfigData ac;
    ac.name = trimmed;
    ac.protocolBlock = block;
    if (powerOnCodes) ac.powerOnCodes = powerOnCodes();
    data.autoConfig = std::move(ac);
    return data;
}

}  // namespace rivo::lirc
