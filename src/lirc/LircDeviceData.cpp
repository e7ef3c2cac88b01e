#include "lirc/LircDeviceData.h"

#include "actions/ActionStorage.h"
#include "device/CheckedRead.h"
#include "remote/ProfileName.h"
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

namespace {

// One read of everything; `whole` says whether every reply came complete.
WriterDeviceData readOnce(const remote::DeviceAccess& device, bool withAutoConfig,
                          const PowerOnCodesReader& powerOnCodes, bool& whole) {
    WriterDeviceData data;
    std::array<std::uint8_t, remote::kDeviceNameBytes> raw{};
    whole = remote::readNameBytes(device, raw) == static_cast<int>(raw.size());
    std::string name = remote::decodeDeviceName(std::string(raw.begin(), raw.end()));
    if (silentName(name)) name.clear();
    data.profileName = name;
    if (!withAutoConfig) return data;
    std::string trimmed = util::trim(name);
    if (trimmed.empty() || trimmed == "not configured") return data;

    remote::ProtocolBlock reply{};
    int got = remote::readProtocolBlock(device, reply);
    whole = whole && got == static_cast<int>(reply.size());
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

}  // namespace

WriterDeviceData readWriterDeviceData(const remote::DeviceAccess* device, bool withAutoConfig,
                                      const PowerOnCodesReader& powerOnCodes) {
    if (!device) return {};
    bool whole = false;
    return readOnce(*device, withAutoConfig, powerOnCodes, whole);
}

device::WriteCheck readWriterDeviceDataTwice(device::Device& d, bool withAutoConfig, WriterDeviceData& out) {
    const auto access = remote::deviceAccess(d);
    const auto link = actions::deviceLink(d);
    auto read = [&] {
        device::Reading<WriterDeviceData> r;
        bool codesWhole = true;
        auto codes = [&] {
            actions::ActionTable table;
            util::DefaultAnswerPrompter quiet;  // of two reads only the verdict on both is shown
            codesWhole = actions::readActionsFromDevice(link, table, quiet).complete;
            std::vector<T6ByteArray> list;
            for (const auto& a : table.OnOffActions) list.push_back(a.Code);
            return list;
        };
        bool whole = false;
        r.value = readOnce(access, withAutoConfig, codes, whole);
        r.whole = whole && codesWhole;
        return r;
    };
    return device::readTwice(d, read, out);
}

}  // namespace rivo::lirc
