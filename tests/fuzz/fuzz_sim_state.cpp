// A state file or a replay line of any content gives a state, a capture or an
// error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "KeyPressSource.h"
#include "SimState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto state = rivo::sim::fromJson(text);
    if (state) (void)rivo::sim::toJson(*state);
    (void)rivo::sim::parseCapture(text);
    (void)rivo::sim::parseKeyCode(text);
    return 0;
}
