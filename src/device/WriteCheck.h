#pragma once
// How a write to the device is judged before success is said, and what the
// user is told when it fails; the windows and the terminal share it.
//
// Some writes get no acknowledgement (the clock, the wake-up timer, the
// other settings, the profile's protocol block and name): they are read back,
// and only a read-back that shows what was written counts as done. Values
// that go back to the device with one field changed are read twice first, so
// that a byte lost or garbled on the way in is not stored for good. A write
// of several commands that stops part-way may leave some of them in the
// device, and says so.
#include "util/Prompter.h"

namespace rivo::device {

inline constexpr const char* kNotTaken = "Das Gerät hat die neuen Werte nicht übernommen.";
inline constexpr const char* kNoAnswer = "Das Gerät antwortet nicht mehr.";
inline constexpr const char* kReadsDiffer =
    "Das Gerät hat zweimal verschieden geantwortet; es wurde nichts geändert. Bitte versuchen Sie es noch einmal.";
inline constexpr const char* kPartialWrite =
    "Achtung: Die Übertragung wurde unterbrochen. Das Gerät enthält jetzt möglicherweise nur einen Teil der neuen "
    "Daten; bitte wiederholen Sie den Vorgang.";

// One read of the device: the value, and whether every byte of the reply
// came (device/CheckedRead.h judges two of them).
template <class T>
struct Reading {
    T value{};
    bool whole = false;
};

enum class WriteCheck {
    Ok,           // read back as written, or the two reads agree
    NoAnswer,     // the device went away or stayed silent
    NotTaken,     // it answers, but not with what was written
    ReadsDiffer,  // two reads before a change disagree: nothing was written
};

// A read-back after a write: `connected` the port still holds, `answered`
// the reply came whole, `matches` it shows what was written.
WriteCheck judgeReadBack(bool connected, bool answered, bool matches);

// Two reads before a change: `answered` at least one of them came,
// `same` they agree.
WriteCheck judgeTwoReads(bool connected, bool answered, bool same);

// Says why a write failed: the message of `check` and, for a write of
// several commands (`severalCommands`), that the device may hold a part of
// it. Says nothing for Ok.
void reportWriteCheck(util::Prompter& prompter, WriteCheck check, bool severalCommands);

// The message of a failed check (empty for Ok), for callers that show it
// their own way.
const char* writeCheckText(WriteCheck check);

// The device may hold a part of a write that stopped.
void reportPartialWrite(util::Prompter& prompter);

}  // namespace rivo::device
