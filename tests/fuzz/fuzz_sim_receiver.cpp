// Whatever a program sends, the stand-in neither crashes nor reads or writes
// outside its memory, in either mode.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Receiver.h"

using namespace rivo::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Identity id;
    const std::uint8_t firmwares[] = {16, 17, 18, 32, 33};
    id.firmware = firmwares[data[0] % 5];
    SimState state = SimState::fresh(id, data[0] & 0x80, 0);
    state.updateMode = data[1] & 1;
    ReplayQueue queue;
    queue.pushCapture(Capture(300, 9));
    queue.pushKeyCode(KeyCode{1, 2, 3, 4, 5, 6});
    Receiver rx(state, queue, [] { return std::int64_t{1'700'000'000}; });
    TimePoint now{};
    // Chunks of up to 16 bytes; the low bits of each chunk's first byte pick the pause after it.
    std::size_t pos = 2;
    while (pos < size) {
        std::size_t n = std::min<std::size_t>(size - pos, 1 + data[pos] % 16);
        rx.receive(std::span(data + pos, n), now);
        now += milliseconds(data[pos] >> 4 << 3);
        rx.tick(now);
        (void)rx.takeOutput();
        pos += n;
    }
    now += milliseconds(500);
    rx.tick(now);
    (void)rx.takeOutput();
    return 0;
}
