// The key-name file may be edited by hand; every byte sequence gives the
// complete set first and keys with a name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lirc/KeyNames.h"

using namespace rivo::lirc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto templates = parseKeyNames(bytes);
    if (templates.empty() || templates[0].Name != kCompleteKeySet) std::abort();
    for (const auto& t : templates) {
        for (const auto& k : t.Keys) {
            if (k.KeyName.empty() || k.KeyName.find('#') != std::string::npos) std::abort();
            if (k.KeyHint.find('#') != std::string::npos) std::abort();
            if (static_cast<unsigned char>(k.KeyName.front()) <= ' ' || static_cast<unsigned char>(k.KeyName.back()) <= ' ')
                std::abort();
        }
    }
    // The key-set dialog works on whatever came out.
    LircDocument doc;
    KeySetSelection s(templates, doc, true);
    std::vector<int> all;
    for (std::size_t i = 0; i < s.available().size(); ++i) all.push_back(static_cast<int>(i));
    s.addToSelection(all, -1);
    for (std::size_t t = 1; t < templates.size(); ++t) s.loadTemplate(static_cast<int>(t), true);
    s.accept(doc);
    return 0;
}
