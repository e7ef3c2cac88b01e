// "SAR" replies come from the device as they are; whatever bytes arrive
// must decode to an entry that encodes to something the device accepts and
// that decodes back to the same entry.
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "actions/ActionTable.h"

using namespace rivo::actions;

namespace {

// The length the device takes for an entry from its mode and flag bytes.
std::size_t deviceLength(const std::vector<std::uint8_t>& e) {
    std::uint8_t m = e[0];
    if ((m & 7) == 7) return 2u + (m >> 5);
    if (m & 0x08) return 1u + (m & 7);
    return 2u + ((e[1] >> 5) & 1) + ((e[1] >> 4) & 1) + (m & 7);
}

int codeLength(const std::vector<std::uint8_t>& e) { return (e[0] & 7) == 7 ? e[0] >> 5 : e[0] & 7; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto entry = decodeEntry(data, size);
    if (!entry) {
        if (size >= 3) std::abort();
        return 0;
    }
    std::vector<std::uint8_t> bytes = std::visit([](const auto& e) { return encodeEntry(e); }, *entry);
    if (bytes.size() < 3 || bytes.size() > 10) std::abort();
    if (deviceLength(bytes) != bytes.size()) std::abort();
    if (expectedEntryLength(bytes.data(), bytes.size()) != bytes.size()) std::abort();
    int n = codeLength(bytes);
    if (n < 2 || n > 6) std::abort();
    auto again = decodeEntry(bytes.data(), bytes.size());
    if (!again || *again != *entry) std::abort();

    ActionTable t;
    if (auto* o = std::get_if<TOnOff>(&*entry)) {
        t.OnOffActions.push_back(*o);
        onOffRowTexts(*o);
    } else {
        const auto& a = std::get<TAction>(*entry);
        if (a.Channel < 0 || a.Channel > 7) std::abort();
        t.OutputActions.push_back(a);
        actionRowTexts(a);
        rowMismatch(a, data[0]);
    }
    // The budget never counts less than is written, except for a delay of
    // "0 min", whose byte is written but not counted.
    int used = countUsedActionMemory(t);
    int zeroMinutes = 0;
    if (!t.OutputActions.empty()) {
        const auto& a = t.OutputActions[0];
        zeroMinutes = (a.DelayOn == 128) + (a.DelayOff == 128);
    }
    if (used + zeroMinutes < static_cast<int>(bytes.size())) std::abort();
    return 0;
}
