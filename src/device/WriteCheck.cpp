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

void reportWriteCheck(util::Prompter& prompter, WriteCheck check, bool severalCommands) {
    switch (check) {
    case WriteCheck::Ok: return;
    case WriteCheck::NoAnswer: prompter.message(kNoAnswer, util::Icon::Error); break;
    case WriteCheck::NotTaken: prompter.message(kNotTaken, util::Icon::Error); break;
    // Nothing was written: no part of a write can be in the device.
    case WriteCheck::ReadsDiffer: prompter.message(kReadsDiffer, util::Icon::Warning); return;
    }
    if (severalCommands) reportPartialWrite(prompter);
}

void reportPartialWrite(util::Prompter& prompter) { prompter.message(kPartialWrite, util::Icon::Warning); }

}  // namespace rivo::device
