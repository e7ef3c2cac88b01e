/*
 * Turns read-back results into a WriteCheck and reports a failed one through the Prompter. Both
 * judges test the connection and the reply first, so NoAnswer wins over any comparison.
 */
#include "device/WriteCheck.h"

namespace rivo::device {

WriteCheck judgeReadBack(bool connected, bool answered, bool matches) {
    if (!connected || !answered) return WriteCheck::NoAnswer;
    return matches ? WriteCheck::Ok : WriteCheck::NotTaken;
}

WriteCheck judgeTwoReads(bool connected, bool answered, bool same) {
    if (!connected || !answered) return WriteCheck::NoAnswer;
    return same ? WriteCheck::Ok : WriteCheck::ReadsDiffer;
}

const char* writeCheckText(WriteCheck check) {
    switch (check) {
    case WriteCheck::Ok: return "";
    case WriteCheck::NoAnswer: return kNoAnswer;
    case WriteCheck::NotTaken: return kNotTaken;
    case WriteCheck::ReadsDiffer: return kReadsDiffer;
    }
    // Reached only for a value outside the enum, which then reads as NotTaken.
    return kNotTaken;
}

void reportWriteCheck(util::Prompter& prompter, WriteCheck check, bool severalCommands) {
    if (check == WriteCheck::Ok) return;
    // Two reads that disagree stop before anything is written: no part of a
    // write can be in the device.
    bool nothingWritten = check == WriteCheck::ReadsDiffer;
    prompter.message(writeCheckText(check), nothingWritten ? util::Icon::Warning : util::Icon::Error);
    // NoAnswer and NotTaken show an error and, for writes of several commands, the partial-write
    // warning after it.
    if (severalCommands && !nothingWritten) reportPartialWrite(prompter);
}

void reportPartialWrite(util::Prompter& prompter) { prompter.message(kPartialWrite, util::Icon::Warning); }

}  // namespace rivo::device
