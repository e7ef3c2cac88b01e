#pragma once
// The end of a write the device does not acknowledge: it has been read back,
// and the terminal either shows the held messages (the device holds what was
// written) or says why not and returns a failing exit code.
#include "cli/DeviceSession.h"
#include "cli/HeldPrompter.h"
#include "cli/PartialWrite.h"

namespace rivo::cli {

inline constexpr const char* kNotTaken = "Das Gerät hat die neuen Werte nicht übernommen.";
inline constexpr const char* kNoAnswer = "Das Gerät antwortet nicht mehr.";
inline constexpr const char* kReadsDiffer =
    "Das Gerät hat zweimal verschieden geantwortet; es wurde nichts geändert. Bitte versuchen Sie es noch einmal.";

// `answered`: the read-back got a reply; `matches`: it shows what was
// written; `severalWrites`: the write took more than one command, so that a
// part of it may have been carried out.
inline int verifiedWrite(DeviceSession& session, HeldPrompter& held, bool answered, bool matches,
                         bool severalWrites) {
    int code = session.lostOr(exitcode::Ok);
    if (code == exitcode::Ok && !answered) {
        session.err() << kNoAnswer << "\n";
        code = exitcode::DeviceLost;
    }
    if (code == exitcode::Ok && !matches) {
        session.prompter().message(kNotTaken, util::Icon::Error);
        code = exitcode::NotTaken;
    }
    if (code == exitcode::Ok) {
        held.release();
        return code;
    }
    if (severalWrites) reportPartialWrite(session.err());
    return code;
}

}  // namespace rivo::cli
