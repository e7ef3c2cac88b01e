// Profile files come from anywhere (mail, forums, the server); the loader
// must answer every byte sequence with a profile or its message.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "remote/ProfileFile.h"
#include "remote/ProfileName.h"
#include "remote/ProtocolBlock.h"

using namespace rivo::remote;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    rivo::analysis::TProtocol current;
    current.Code = {1, 2, 3, 4, 5, 6};
    for (std::uint8_t fw : {16, 32, 33}) {
        auto loaded = parseProfile(bytes, current, fw);
        if (!loaded.ok) {
            // The load error, and for a body of 0xFF the reason after it.
            if (loaded.error != kProfileLoadError && loaded.error != std::string(kProfileLoadError) + kProfileBodyBlank)
                std::abort();
            continue;
        }
        // Whatever loads fits the name field and saves back to a file that
        // loads to the same protocol.
        if (characterCount(loaded.name) > kMaxProfileNameLength) std::abort();
        if (loaded.protocol.Code != current.Code) std::abort();
        auto again = parseProfile(profileFileBytes(loaded.name, loaded.protocol, fw), current, fw);
        if (!again.ok) std::abort();
        if (encodeProtocolBlock(again.protocol, fw) != encodeProtocolBlock(loaded.protocol, fw)) std::abort();
    }
    return 0;
}
