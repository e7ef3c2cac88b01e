// lircd.conf files come from anywhere (other tools, forums, hand edits):
// the reader must answer every byte sequence with keys or its message, and
// what it loaded (with the file's other remotes) must write out and read
// back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lirc/LircFile.h"

using namespace rivo::lirc;

namespace {
LircDocument asDocument(const LircReadResult& r) {
    LircDocument d;
    d.LircEntries = r.entries;
    d.Remarks = r.remarks;
    d.LinuxLineEnds = r.linuxLineEnds;
    d.LircDriver = r.driver;
    d.WriteConfigStrings = r.writeConfigStrings;
    d.RemoteName = r.remoteName;
    d.RemotesBefore = r.remotesBefore;
    d.RemotesAfter = r.remotesAfter;
    return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto first = parseLircConf(bytes);
    using Outcome = LircReadResult::Outcome;
    if (first.outcome != Outcome::Loaded) {
        if (first.message.empty()) std::abort();
        return 0;
    }
    WriterDeviceData device;
    device.profileName = "Fuzz PC";
    // Characters the code page lacks become "?" on the first write; from
    // then on a write and a read change nothing.
    auto second = parseLircConf(formatLircConf(asDocument(first), device));
    if (second.outcome != Outcome::Loaded) std::abort();
    auto text = formatLircConf(asDocument(second), device);
    auto third = parseLircConf(text);
    if (third.outcome != Outcome::Loaded) std::abort();
    if (third.entries != second.entries || third.remarks != second.remarks) std::abort();
    if (third.remoteNames != second.remoteNames || third.remoteName != second.remoteName) std::abort();
    if (formatLircConf(asDocument(third), device) != text) std::abort();
    for (const auto& e : third.entries)
        for (const auto& c : e.Code)
            if (isZeroCode(c)) std::abort();
    return 0;
}
