#pragma once
// The profile written with the two rules of device/CheckedRead.h: the
// protocol block that goes back with a change (the key-repeat times, the
// fields a profile file or download does not carry) and the profile that
// goes into a file are read twice first; a protocol block or name stored
// with "FPS"/"FNS", which the device does not acknowledge, is read back.
#include <optional>
#include <string>

#include "analysis/Protocol.h"
#include "device/Device.h"
#include "device/WriteCheck.h"
#include "remote/ProtocolBlock.h"
#include "util/Clock.h"

namespace rivo::remote {

// Ok with the block in `out`, or why nothing may be written.
device::WriteCheck readProtocolTwice(device::Device& d, analysis::TProtocol& out);

// The same for the block's bytes as they came, and for the name (UTF-8):
// what a file takes from the device.
device::WriteCheck readProtocolBlockTwice(device::Device& d, ProtocolBlock& out);
device::WriteCheck readNameTwice(device::Device& d, std::string& name);

// "FPS" with the block of `p`, then "FPR": whether the device holds it.
device::WriteCheck storeProtocolChecked(device::Device& d, const analysis::TProtocol& p);

// Name and protocol block, each read twice: Ok with both in `name` (UTF-8)
// and `out`, or why they must not go into a file.
device::WriteCheck readProfileTwice(device::Device& d, std::string& name, analysis::TProtocol& out);

// Reads the device's profile twice and writes it to a profile file: the
// name it was saved under, or the message to show. A read that came short
// or twice different leaves the file as it was (`read` says why). The
// terminal's "profile save" and "teach --backup" and the remote window's
// "Profil speichern" of the device's profile.
struct SavedProfile {
    std::string name;
    std::optional<std::string> error;
    device::WriteCheck read = device::WriteCheck::Ok;
};
SavedProfile saveDeviceProfile(device::Device& dev, const std::string& file);

// Renaming in place, read back: `refused` holds the message when the text
// cannot be stored (nothing was sent); otherwise `check` says whether the
// device shows the new name, and `stored` is the name it showed. The device
// takes a name shorter than 16 bytes once the line has been quiet for a
// moment, and needs time to store it: `waiter` waits before the read-back.
struct CheckedRename {
    std::optional<std::string> refused;
    device::WriteCheck check = device::WriteCheck::NoAnswer;
    std::string stored;
};
CheckedRename renameProfileChecked(device::Device& d, const std::string& editorText, util::Waiter& waiter);

}  // namespace rivo::remote
