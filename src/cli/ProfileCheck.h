#pragma once
// After a profile was stored (protocol block and name, neither acknowledged
// by the device): Ok when the device reads back both as written, else the
// reason on the terminal and a failing exit code.
#include <string>

#include "cli/WriteCheck.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolBlock.h"

namespace rivo::cli {

inline int verifiedProfile(DeviceSession& session, const remote::DeviceAccess& access,
                           const analysis::TProtocol& written, const std::string& name, const std::string& nameBack) {
    analysis::TProtocol back;
    remote::getProtocolFromDevice(access, back);
    bool matches = remote::encodeProtocolBlock(back, access.firmwareVersion) == remote::encodeProtocolBlock(written, access.firmwareVersion) &&
                   nameBack == name;
    HeldPrompter held(session.prompter());
    return verifiedWrite(session, held, true, matches, true);
}

}  // namespace rivo::cli
