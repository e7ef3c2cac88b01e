/*
 * Holds the display names and definitions-file keywords of the modulation codes, and turns a code
 * into its display name.
 */
#include "analysis/Protocol.h"

namespace rivo::analysis {

const std::array<const char*, kModulationCount> ModulationNames = {
    "unbekannt",
    "Pulse Distance Modulation",
    "Pulse Width Modulation",
    "BiPhase/Manchester Encoding",
    "Pulse Width and Distance Modulation",
    "Philips RC5",
    "Philips RC6",
    "Bit-Seriell",
    "IMON (Bit-Seriell)",
    "iTV Control",
    "RAW-Mode",
    "Sonavis/Revox (Bi-Phase)",
};

// Eleven entries, for codes 0..10 only: SONAVIS (11) has no keyword.
const std::array<const char*, 11> ModulationKeywords = {
    "UNKNOWN", "PDM", "PWM", "BIPHASE", "PWDM", "RC5", "RC6", "SERIAL", "IMON", "ITV", "RAW",
};

const char* modulationName(std::uint8_t code) {
    // Any code from 12 up falls back to entry 0, the name of UNKNOWN.
    return code < kModulationCount ? ModulationNames[code] : ModulationNames[0];
}

}  // namespace rivo::analysis
