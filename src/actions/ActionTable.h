#pragma once
// The receiver's action table: power on/off entries, output actions (a key
// switches an I/O pin) and input events (an input pin makes the receiver
// send a key code), the byte form of each entry, the memory they take, and
// the texts and checks the table windows and the terminal show.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "actions/KeyCode.h"

namespace rivo::actions {

constexpr int kPinCount = 8;

struct TOnOff {
    T6ByteArray Code{};
    int Art = 0;            // bit 0 switch on, bit 1 switch off
    std::uint8_t LED = 0;   // bit 0/1 green/red on switching on, bit 2/3 on switching off
    bool operator==(const TOnOff&) const = default;
};

struct TAction {
    T6ByteArray Code{};
    int InOut = 0;     // 0 output action, 1 input event
    int Channel = -1;  // pin 0..7
    int Modus = -1;    // 0 switch, 1 control
    int Exec = -1;     // 0 while PC on, 1 while PC off, 2 always
    int Art = -1;      // 0 on only, 1 off only, 2 on and off
    std::uint8_t LED = 0;  // 0 none, 1 green, 2 red
    int DelayOn = 0;   // bits 0-6 value, bit 7 minutes
    int DelayOff = 0;
    bool operator==(const TAction&) const = default;
};

// What the device holds, as read and as edited.
struct ActionTable {
    std::uint8_t PinDirections = 0;  // bit n set: pin n+1 is an input
    std::uint8_t PinInvert = 0;      // bit n set: output pin n+1 inverted
    std::vector<TAction> OutputActions;
    std::vector<TOnOff> OnOffActions;
    // False when the last read did not get every entry: such a table is
    // never written back (it would erase the entries it lacks).
    bool ReadComplete = true;
    bool operator==(const ActionTable&) const = default;
};

// ---- entry codec ----

// Code length after dropping trailing zero bytes (at most four): 2..6. The
// any-code value is written as two zero bytes.
int storedCodeLength(const T6ByteArray& code);
// The code bytes as written (storedCodeLength of them).
std::vector<std::uint8_t> storedCodeBytes(const T6ByteArray& code);

// The entry bytes after the slot number of "SAS".
std::vector<std::uint8_t> encodeEntry(const TOnOff& entry);
std::vector<std::uint8_t> encodeEntry(const TAction& entry);

// How many bytes the entry that starts with `bytes` takes, as far as the
// bytes at hand tell (an output action's flag byte decides its delays).
std::size_t expectedEntryLength(const std::uint8_t* bytes, std::size_t count);

using DecodedEntry = std::variant<TOnOff, TAction>;
// One "SAR" reply. std::nullopt for fewer than 3 bytes. Missing code bytes
// read as 0; a code whose stored bytes are all zero becomes the any-code
// value.
std::optional<DecodedEntry> decodeEntry(const std::uint8_t* bytes, std::size_t count);

// ---- memory budget ----

// Every byte encodeEntry writes, summed over the table, except that the
// any-code value counts as six code bytes although it is written as two.
int countUsedActionMemory(const ActionTable& table);
// Bytes the device has for entries, by device and firmware version.
int ActionMemorySize(int deviceVersion, int firmwareVersion);

// Whether another entry may be added.
enum class AddCheck { Proceed, Ask, Refuse };
// The power window asks within 8 bytes of the end, the output window within
// 10; both refuse within 4.
AddCheck checkAddOnOff(int used, int memorySize);
AddCheck checkAddAction(int used, int memorySize);

// ---- pins ----

inline bool pinIsInput(std::uint8_t directions, int pin) { return (directions >> pin) & 1u; }
// The editor's checkPinDirection: direction 1 asks for an input, 0 for an output.
bool checkPinDirection(std::uint8_t directions, int pin, int direction);
// Below firmware 2.0 the inversion is never written, so it cannot be edited.
inline bool pinInversionWritable(int firmwareVersion) { return firmwareVersion >= 32; }

// ---- list texts ----

// The code column: the code text, or "jeder Code" for the any-code value.
std::string codeColumnText(const T6ByteArray& code);

// The power window's four columns.
std::array<std::string, 4> onOffRowTexts(const TOnOff& entry);
extern const std::array<const char*, 4> kOnOffHeaders;

// The output window's nine columns.
std::array<std::string, 9> actionRowTexts(const TAction& action);
extern const std::array<const char*, 9> kActionHeaders;
// "keine", "5 sec", "3 min" (a stored 128 shows "0 min").
std::string delayText(int delay);

// A row whose pin is configured the other way never triggers.
enum class Mismatch { None, OutputOnInputPin, InputOnOutputPin };
Mismatch rowMismatch(const TAction& action, std::uint8_t pinDirections);
// The message a click on a mismatched row shows; empty for None.
std::string mismatchMessage(Mismatch m);

// ---- list editing ----

// Inserts at index; an index at or past the end appends.
void insertOnOffAction(std::vector<TOnOff>& list, int index, const TOnOff& entry);
void delOnOffAction(std::vector<TOnOff>& list, int index);
void insertAction(std::vector<TAction>& list, int index, const TAction& action);
void delAction(std::vector<TAction>& list, int index);
// A new action: no code, nothing chosen, no delays; InOut as given (the
// editor opens on the kind last edited).
TAction clearAktAction(int lastInOut);
TOnOff clearAktOnOff();

}  // namespace rivo::actions
