#pragma once
// Reading and writing the action table and the pin configuration. Every
// write is acknowledged with "OK"; the first missing one ends the write,
// and what was sent before stays in the device.
#include <cstdint>
#include <string>
#include <vector>

#include "actions/ActionTable.h"
#include "actions/DeviceLink.h"
#include "util/Prompter.h"

namespace rivo::actions {

// ---- command forms (the guard token follows unless firmware is 16) ----
std::string pinDirectionsCommand(std::uint8_t directions, int firmwareVersion);
// Only firmware 2.0 and later (pinInversionWritable); always guarded.
std::string pinInversionCommand(std::uint8_t invert);
std::string entryCountCommand(int count, int firmwareVersion);
std::string writeEntryCommand(int slot, const std::vector<std::uint8_t>& entry, int firmwareVersion);
std::string readEntryCommand(int slot);

struct ReadOutcome {
    bool complete = true;   // every entry the device counted was read
    int entryCount = 0;     // as the device reported it ("SCR")
};

// Fills `table` from the device. A device that does not answer the count, or
// an entry that cannot be read, is reported once and ends the read; the table
// is then marked incomplete.
ReadOutcome readActionsFromDevice(const DeviceLink& link, ActionTable& table, util::Prompter& prompter);

// The table read twice, as it must be before it is written back or saved to
// a file: a byte lost or garbled on the way (a pin direction of 0xFF makes
// every pin an input) would otherwise be stored for good. Only two complete
// reads that agree leave it complete; otherwise the message has been shown
// and `table` (the first read) is marked incomplete, so it is only shown.
ReadOutcome readActionsTwice(const DeviceLink& link, ActionTable& table, util::Prompter& prompter);

// Why a write ended.
enum class SaveResult {
    Ok,
    TooLarge,     // the table does not fit: nothing sent
    Incomplete,   // the table was not read completely: nothing sent
    NoAnswer,     // a command was not acknowledged: stopped there
    NotTaken,     // every command was acknowledged, but the read-back shows another table
};

// The table goes to the device entry by entry: only a write refused before
// anything was sent leaves the device as it was.
inline bool mayHoldPartialWrite(SaveResult r) { return r == SaveResult::NoAnswer || r == SaveResult::NotTaken; }

// Writes pin directions, the inversion (firmware 2.0 and later), the entry
// count, the on/off entries and then the actions, and reads the whole table
// back: Ok only when the device holds what was sent. The memory check shows
// its message through `prompter`; a missing "OK" or a read-back that differs
// is left to the caller to report.
SaveResult saveActionsToDevice(const DeviceLink& link, const ActionTable& table, util::Prompter& prompter);

}  // namespace rivo::actions
