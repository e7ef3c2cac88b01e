#pragma once
// The record that describes one infrared protocol: a received frame during
// teach-in, the learned result, and the templates of the definitions file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rivo::analysis {

using T6ByteArray = std::array<std::uint8_t, 6>;
using T32ByteArray = std::array<std::uint8_t, 32>;
using T128ByteArray = std::array<std::uint8_t, 128>;
using TByteArray = std::vector<std::uint8_t>;

// One symbol: infrared pulse (carrier on) and the following space, in ticks
// of 42.3 µs; 0 means "not used".
struct TBit {
    std::uint8_t Pulse = 0;
    std::uint8_t Space = 0;
    bool operator==(const TBit&) const = default;
};

struct TProtocol {
    std::uint8_t Modulation = 0;
    std::uint8_t Bits = 0;
    TBit Header;
    std::uint8_t Coding = 0;
    std::uint8_t Separator = 0;
    std::uint8_t ToggleBit = 0;
    std::uint8_t preDataBits = 0;
    std::uint8_t CodeCount = 0;
    std::uint8_t EPS = 0;
    TBit Zero, One, Two, Three, Four, Five, Six, Seven;
    T6ByteArray Code{};
    T6ByteArray Mask{};
    T6ByteArray System{};
    std::uint8_t Template = 0;
    std::uint8_t NRC17 = 0;
    std::uint8_t Mode = 0;
    std::uint8_t Pause = 36;
    std::uint8_t RepeatDelay = 0;
    std::uint8_t RepeatInterval = 0;

    // Symbol classes 0..7 by index (Zero .. Seven); inline, as every
    // template comparison walks them.
    TBit& symbol(int i) {
        switch (i & 7) {
            case 0: return Zero;
            case 1: return One;
            case 2: return Two;
            case 3: return Three;
            case 4: return Four;
            case 5: return Five;
            case 6: return Six;
            default: return Seven;
        }
    }
    const TBit& symbol(int i) const { return const_cast<TProtocol*>(this)->symbol(i); }

    bool operator==(const TProtocol&) const = default;
};

using AProtocol = std::vector<TProtocol>;

// One protocol definition of the definitions file.
struct TCoding {
    std::uint8_t Nummer = 0;
    std::string Protocolname;
    TProtocol Protocol;
};

// Modulation codes.
enum Modulation : std::uint8_t {
    UNKNOWN = 0,
    PDM = 1,
    PWM = 2,
    BIPHASE = 3,
    PWDM = 4,
    RC5 = 5,
    RC6 = 6,
    SERIAL = 7,
    IMON = 8,
    ITV = 9,
    RAW = 10,
    SONAVIS = 11,
};
constexpr int kModulationCount = 12;

// Display names of the modulation codes 0..11 (German, as the windows show them).
extern const std::array<const char*, kModulationCount> ModulationNames;
// Keywords of the definitions file for codes 0..10 ("UNKNOWN", "PDM", ...).
extern const std::array<const char*, 11> ModulationKeywords;

// Display name of a code; "unbekannt" for codes outside the table.
const char* modulationName(std::uint8_t code);

// Coding numbers with a fixed role in teach-in.
constexpr std::uint8_t kCodingRC6 = 3;
constexpr std::uint8_t kCodingMCE = 18;
constexpr std::uint8_t kCodingRC6MCE = 19;

}  // namespace rivo::analysis
