// The update mode (bootloader): binary packets that start with a command byte,
// then a count, an address and, for writes, the data. Program memory behaves
// as flash: an erase sets bytes to 0xFF, a write can only clear bits.
#include "Receiver.h"

namespace rivo::sim {

namespace {

using In = std::span<const std::uint8_t>;

constexpr std::uint8_t kAck = 'f';

enum Packet : std::uint8_t {
    kWriteProgram = 0x02,
    kEraseProgram = 0x03,
    kReadConfig = 0x04,
    kWriteConfig = 0x05,
    kReadProgram = 0x06,
    kProbe = 0xFE,
    kRestart = 0xFF,
};

std::uint32_t address24(In in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
           static_cast<std::uint32_t>(in[at + 2]) << 16;
}

// 0x02 n L H U data[n] -> "f"
Step writeProgram(In in, Receiver& rx) {
    if (in.size() < 5 || in.size() < 5u + in[1]) return Step::needMore();
    std::uint32_t addr = address24(in, 2);
    for (std::size_t i = 0; i < in[1]; ++i) {
        std::uint32_t a = addr + static_cast<std::uint32_t>(i);
        if (a >= kAddressLimit) break;
        bool identity = a >= kHardwareIdAddress && a < kHardwareIdAddress + 8;
        std::uint8_t v = identity ? in[5 + i] : static_cast<std::uint8_t>(rx.state().programByte(a) & in[5 + i]);
        rx.state().setProgramByte(a, v);
    }
    rx.changed();
    rx.sendAck();
    return Step::done(5u + in[1]);
}

// 0x03 n L H U -> "f"
Step eraseProgram(In in, Receiver& rx) {
    if (in.size() < 5) return Step::needMore();
    std::uint32_t addr = address24(in, 2);
    for (std::uint32_t i = 0; i < in[1] && addr + i < kAddressLimit; ++i) rx.state().setProgramByte(addr + i, 0xFF);
    rx.changed();
    rx.sendAck();
    return Step::done(5);
}

// 0x04 n A -> n bytes of configuration memory (as far as it reaches)
Step readConfig(In in, Receiver& rx) {
    if (in.size() < 3) return Step::needMore();
    for (std::size_t a = in[2]; a < std::size_t(in[2]) + in[1] && a < kEepromSize; ++a)
        rx.sendByte(rx.state().eeprom[a]);
    return Step::done(3);
}

// 0x05 n A data[n] -> "f"; the way out of update mode starts with one.
Step writeConfig(In in, Receiver& rx) {
    if (in.size() < 3 || in.size() < 3u + in[1]) return Step::needMore();
    for (std::size_t i = 0; i < in[1] && in[2] + i < kEepromSize; ++i) rx.state().eeprom[in[2] + i] = in[3 + i];
    rx.changed();
    rx.sendByte(kAck);
    return Step::done(3u + in[1]);
}

// 0x06 n L H U -> n bytes of program memory
Step readProgram(In in, Receiver& rx) {
    if (in.size() < 5) return Step::needMore();
    std::uint32_t addr = address24(in, 2);
    for (std::uint32_t i = 0; i < in[1]; ++i)
        rx.sendByte(addr + i < kAddressLimit ? rx.state().programByte(addr + i) : 0xFF);
    return Step::done(5);
}

}  // namespace

Step interpretPacket(In in, bool, Receiver& rx) {
    switch (in[0]) {
        case kWriteProgram: return writeProgram(in, rx);
        case kEraseProgram: return eraseProgram(in, rx);
        case kReadConfig: return readConfig(in, rx);
        case kWriteConfig: return writeConfig(in, rx);
        case kReadProgram: return readProgram(in, rx);
        case kProbe:
            rx.answerProbe();
            return Step::done(1);
        case kRestart:
            rx.leaveUpdateMode();
            return Step::done(1);
        default: return Step::skip();
    }
}

}  // namespace rivo::sim
