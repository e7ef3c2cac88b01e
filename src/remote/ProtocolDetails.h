#pragma once
// The protocol details editor without its window: user units (µs, ms) and
// device units (42.3 µs ticks, 5.5 ms pause steps), the range checks made on
// leaving a field, the code-count rules, the mask text and what "Speichern"
// stores. The window shows and collects text; everything else is here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/Protocol.h"

namespace rivo::remote {

// ---- units ----
// A length in ticks as whole µs (truncated): 10 ticks → 423.
int ticksToMicros(int ticks);
// µs to the nearest tick, halves to even: 430 → 10.
int microsToTicks(int micros);
// The key pause in ms, rounded to tens: 36 steps (198 ms) → 200.
int pauseToMillis(int steps);
// ms to the nearest 5.5 ms step, halves to even: 200 → 36.
int millisToPause(int millis);
// The number in an edit box as the editor stores it: "0" is put in front,
// so an empty box is 0; anything that is not digits gives nullopt.
std::optional<int> storedNumber(const std::string& text);

// ---- leave-field checks ----
enum class DetailsField { Bits, Separator, ToggleBit, Eps, Pulse, Space, Rc6Mode, KeyPause };
struct FieldRange {
    int min;
    int max;
    const char* message;
};
FieldRange fieldRange(DetailsField field);
// The check made on leaving a field (an empty box counts as "0"): the
// message to show, or nothing when the value is inside the range.
std::optional<std::string> checkField(DetailsField field, const std::string& text);

// ---- code count ----
inline constexpr const char* kCodeCountRange = "Der CodeCount muss zwischen 2 und 8 liegen!";
inline constexpr const char* kCodeCountTooBig = "Der CodeCount kann nicht größer als 8 sein!";
struct KeyDecision {
    bool accept = false;
    std::optional<std::string> message;
};
// A typed character in the code-count box ('\b' Backspace, '\r' Enter).
KeyDecision codeCountKey(char key, const std::string& text, bool hasSelection);
// Leaving the box or Enter: the text it is to hold and the message to show.
struct CodeCountCheck {
    std::string text;
    std::optional<std::string> message;
    bool refocus = false;  // an empty box keeps the focus
};
CodeCountCheck validateCodeCount(const std::string& text);
// Whether the length box of bit n is enabled for the given code count.
bool bitFieldEnabled(int n, int codeCount);
// The numeric key filter: digits and Backspace.
bool numericKey(char key);
// The mask's key filter: hexadecimal digits and Backspace.
bool maskKey(char key);

// ---- mask ----
// "FF.FF.00.00.00.01": byte 5 first.
std::string maskText(const analysis::T6ByteArray& mask);
// Blanks count as "0"; six dot-separated hexadecimal groups set the mask
// (byte 5 first in the text); anything else leaves it unchanged (false).
bool decodeMask(const std::string& text, analysis::T6ByteArray& mask);

// ---- pages ----
enum class DetailsPage { None, PDM, PWM, RC, SERIAL, RAW };
DetailsPage detailsPage(int modulation);
// Items of the modulation box, positions 0 to 10.
extern const std::array<const char*, 11> kDetailsModulationItems;
inline constexpr const char* kNrc17Caption = "NRC17-Modus";
inline constexpr const char* kSonavisCaption = "Sonavis-Modus";
// Saving a serial page: the bit's total length must exceed the pulse by
// at least two ticks.
inline constexpr const char* kSerialTooShort = "Die Gesamt-Bitlänge musss mind. 84µs größer sein, als die Pulse-Länge!";
inline constexpr const char* kSaveQuestion =
    "Sie haben die Konfiguration der Fernbedienung manuell verändert!\n\rWenn Sie die Konfiguration speichern, "
    "funktioniert möglicherweise\n\rdie Erkennung Ihrer Fernbedienung nicht mehr richtig.\n\r\n\rWenn Sie Speichern, "
    "gehen die bisherigen Einstellungen verloren!\n\rWollen Sie wirklich speichern?";

// Everything the editor shows, as text; also what it reads back on saving.
struct DetailsTexts {
    std::string bits, separator, toggleBit, codeCount, eps, headPulse, headSpace, mask, delay;
    bool nrc17Checked = false;
    bool sonavis = false;  // the check box reads "Sonavis-Modus"
    // PDM page: pulse of Zero, the spaces of Zero..Seven.
    std::string pdmPulse;
    std::array<std::string, 8> pdmSpace;
    // PWM page: space of Zero, the pulses of Zero..Seven.
    std::string pwmSpace;
    std::array<std::string, 8> pwmPulse;
    // RC page: Zero and One, and the RC6 mode (empty and disabled for 255).
    std::string rcHalfPulse, rcHalfSpace, rcFullPulse, rcFullSpace, rcMode;
    bool rcModeEnabled = true;
    // SERIAL page.
    std::string serialBitLength, serialPulse;
    // RAW page.
    bool rawNrc17 = false;
    int rawIgnoreBits = 0;
    int rawIgnoreBitsMax = 0;
    int rawTolerance = 0;
};
inline constexpr int kRawToleranceMax = 10;
DetailsTexts detailsTexts(const analysis::TProtocol& p);
// The up-downs of the RAW page: the value moved by delta within 0..max.
int stepWithin(int value, int delta, int max);

// "Speichern": the texts into `p` in the editor's order. A box that still
// holds what detailsTexts(p) showed keeps p's value exactly as it came from
// the device; only changed boxes are checked and converted. Returns the
// message to show when the serial lengths are refused (fields stored
// before that check stay in `p`), or when a changed box does not hold a
// number inside its range (then nothing is stored).
std::optional<std::string> storeDetails(analysis::TProtocol& p, const DetailsTexts& t);

}  // namespace rivo::remote
