#pragma once
// The rules of the date and time entry fields, shared by the clock window and
// the terminal: which keys a field takes, when the focus moves on, which
// values show red, how a field is completed when it is left, and whether a
// whole date and time may be sent.
#include <cstdint>
#include <optional>
#include <string>

namespace rivo::clock {

enum class Field { Day, Month, Year, Hour, Minute, Second };

// Two characters for every field but the year, which has four.
int fieldWidth(Field f);

constexpr char kBackspace = '\b';

// A key typed into a date or time field: digits and backspace only, and no
// further digit into a full field unless part of it is selected.
bool acceptFieldKey(char key, int width, int textLength, int selectedLength);
// After a key release: whether the focus moves to the next field.
bool advanceAfterKey(int width, int textLength, int selectedLength);

// The colour rules. A day is judged with the month and year beside it (an
// empty month allows 31, an empty year allows 29 February). The year rule
// says nothing for an empty field: it keeps the colour it had.
int maxDay(const std::string& month, const std::string& year);
bool dayRed(const std::string& day, const std::string& month, const std::string& year);
bool monthRed(const std::string& month);
std::optional<bool> yearRed(const std::string& year);
bool hourRed(const std::string& hour);
bool minuteRed(const std::string& minute);  // also the second

// Leaving a field: one character gets its leading zero; a year below 100
// becomes 20YY.
std::string completeTwoDigits(const std::string& text);
std::string completeYear(const std::string& text);

// What the set buttons send: the texts of the fields.
struct DateTimeEntry {
    std::string day, month, year, hour, minute, second;
};

// The checks of "Uhr stellen" (withSeconds) and "Timer einstellen", for the
// window and the terminal alike: the message to show, or nothing when the
// entry may be sent. Every field is judged by the colour rules with the
// others as they stand now, so a day typed before its month changed cannot
// slip through.
std::optional<std::string> checkEntry(const DateTimeEntry& e, bool withSeconds);

// The correction value field: digits, backspace, and a sign only at the
// start; a sign typed before an existing one replaces it.
bool acceptCorrectionKey(char key, int caretPosition);
std::string correctionAfterKeyUp(const std::string& text);
// A whole number in the signed 32-bit range, with an optional sign.
std::optional<std::int32_t> parseCorrection(const std::string& text);
// The spin buttons: a number goes up or down by one; anything else stays.
std::string stepCorrection(const std::string& text, int delta);

}  // namespace rivo::clock
