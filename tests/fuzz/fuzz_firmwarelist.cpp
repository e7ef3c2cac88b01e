// The firmware list comes from the maker's server; every reply must give a
// list or a message, and a list only of values its fields can hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "maintenance/FirmwareList.h"

using namespace rivo::maintenance;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string reply(reinterpret_cast<const char*>(data), size);
    auto r = parseFirmwareList(reply);
    if (!r.ok()) {
        if (!r.FirmwareList.empty()) std::abort();
        return 0;
    }
    std::size_t lines = 1;
    for (char c : reply) lines += c == '\n';
    if (r.FirmwareList.size() > lines) std::abort();
    for (const auto& e : r.FirmwareList) {
        if (e.id < 0) std::abort();
        if (firmwareListLine(e).rfind("Version ", 0) != 0) std::abort();
    }
    (void)imageReplyError(reply);
    return 0;
}
