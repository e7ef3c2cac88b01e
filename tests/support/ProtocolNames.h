#pragma once
// Which definitions of data/protocols.def describe a protocol, by the name
// the synthesizer and the corpus labels give it: a frame taken for any of
// these names is taken for the right protocol.
#include <map>
#include <set>
#include <string>

namespace rivo::test {

inline const std::map<std::string, std::set<std::string>>& definitionNames() {
    static const std::map<std::string, std::set<std::string>> names = {
        {"NEC", {"NEC"}},
        {"NECext", {"NEC"}},
        {"Apple", {"NEC"}},
        {"Samsung32", {"Samsung32", "Samsung"}},
        {"Samsung36", {"Samsung36"}},
        {"Samsung32-1500", {"Samsung32", "Samsung"}},
        {"Samsung36-1500", {"Samsung36"}},
        {"SIRC", {"Sony SIRC 12 Bit"}},
        {"SIRC15", {"Sony SIRC 15 Bit"}},
        {"SIRC20", {"Sony SIRC 20 Bit"}},
        {"RC5", {"RC5"}},
        {"RC5X", {"RC5"}},
        {"RC6", {"RC6"}},
        {"MCE", {"MCE", "RC6 / MCE"}},
        {"JVC", {"JVC"}},
        {"Kaseikyo", {"Kaseikyo / Panasonic"}},
        {"Panasonic", {"Kaseikyo / Panasonic"}},
        {"Sharp", {"Sharp / Denon"}},
        {"Denon", {"Sharp / Denon"}},
        {"NRC17", {"Nokia NRC17"}},
        {"RECS80", {"Philips RECS80"}},
        {"RECS80ext", {"Philips RECS80 extended"}},
        {"Thomson", {"Thomson"}},
        {"Mitsubishi", {"Mitsubishi"}},
        {"Sanyo", {"Sanyo LC7461"}},
        {"Pioneer", {"Pioneer"}},
        {"LG", {"LG"}},
        {"Kathrein", {"Kathrein"}},
        {"RCA", {"RCA"}},
        {"Bose", {"Bose"}},
        {"Matsushita", {"Matsushita"}},
    };
    return names;
}

}  // namespace rivo::test
