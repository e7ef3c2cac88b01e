#pragma once
// The key-repeat dialog ("Tasten-Wiederholung") without its window: the
// values it shows, the checks of "OK" and the conversion of milliseconds
// into the device's 10 ms steps. The dialog never talks to the device.
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/Protocol.h"

namespace rivo::remote {

constexpr int kMaxRepeatMs = 2500;
constexpr int kRepeatStepMs = 10;

inline constexpr const char* kRepeatDelayError = "Geben Sie bei Wartezeit nur einen\nZahlenwert zwischen 0 und 2500 ein!";
inline constexpr const char* kRepeatIntervalError =
    "Geben Sie bei Intervall nur einen\nZahlenwert zwischen 0 und 2500 ein!";

// What the two edit fields show when the dialog opens ("480", "240").
struct RepeatTexts {
    std::string delay;
    std::string interval;
};
RepeatTexts repeatSettingsTexts(const analysis::TProtocol& p);

enum class RepeatField { Delay, Interval };

struct RepeatResult {
    enum class Outcome {
        Invalid,    // show `message`, focus and select `field`, keep the dialog open
        Unchanged,  // close with Cancel; nothing stored
        Changed,    // close with OK; new values stored in the protocol
    };
    Outcome outcome = Outcome::Invalid;
    RepeatField field = RepeatField::Delay;
    std::string message;
    std::uint8_t delaySteps = 0;
    std::uint8_t intervalSteps = 0;
};

// A decimal integer in milliseconds; -1 for text that is not one.
int parseRepeatMs(const std::string& text);

// "OK": checks both texts, converts them (remainder dropped) and stores them
// into `p` when they differ from what it holds.
RepeatResult applyRepeatSettings(analysis::TProtocol& p, const std::string& delayText, const std::string& intervalText);

}  // namespace rivo::remote
