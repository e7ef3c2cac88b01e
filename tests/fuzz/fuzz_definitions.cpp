// Any byte sequence as protocols.def: the reader must return, never crash, and
// leave a coding table that lookups can use.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/Definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rivo::analysis::AnalysisState s;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = rivo::analysis::readProtocolDefinitionsText(s, text);
    if (r.complete > static_cast<int>(s.Codings.size())) __builtin_trap();
    // A second read over the first must work the same way.
    rivo::analysis::readProtocolDefinitionsText(s, text);
    const int i = rivo::analysis::getCodingIndex(s, data && size ? data[0] : 0);
    if (i < 0 || (i > 0 && i >= static_cast<int>(s.Codings.size()))) __builtin_trap();
    return 0;
}
