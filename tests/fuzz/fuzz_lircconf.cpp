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
// Every field the writer writes.
bool sameDocument(const LircReadResult& a, const LircReadResult& b) {
    return a.entries == b.entries && a.remarks == b.remarks && a.linuxLineEnds == b.linuxLineEnds &&
           a.driver == b.driver && a.writeConfigStrings == b.writeConfigStrings && a.remoteName == b.remoteName &&
           a.remotesBefore == b.remotesBefore && a.remotesAfter == b.remotesAfter && a.remoteNames == b.remoteNames;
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
    // Characters the code page lacks become "?" on the first write, blanks
    // around remarks go, and so on; from then on a write and a read change
    // nothing.
    const std::string written = formatLircConf(asDocument(first), device);
    auto second = parseLircConf(written);
    if (second.outcome != Outcome::Loaded) std::abort();
    const std::string text = formatLircConf(asDocument(second), device);
    for (const auto& e : second.entries)
        for (const auto& c : e.Code)
            if (isZeroCode(c)) std::abort();
    // The same text read again gives the same document: nothing left to
    // prove. (Every write adds the file's sixty lines of header, so each
    // further round costs more than the input itself.)
    if (text == written) return 0;
    auto third = parseLircConf(text);
    if (third.outcome != Outcome::Loaded) std::abort();
    if (!sameDocument(third, second)) std::abort();
    if (formatLircConf(asDocument(third), device) != text) std::abort();
    return 0;
}
