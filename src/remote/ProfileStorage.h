#pragma once
// Reading and writing the one profile the receiver holds: its name ("FNR",
// "FNS") and its protocol block ("FPR", "FPS"). The store commands get no
// acknowledgement; the read-back at the end of a save sequence is how the
// user sees what the device now holds.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"
#include "analysis/Protocol.h"
#include "device/COMPort.h"
#include "device/Device.h"
#include "remote/ProtocolBlock.h"

namespace rivo::remote {

// What the profile commands need of the connection: the link, the open
// port and the firmware version, which decides the guard token and the
// meaning of block bytes 34 and 35.
struct DeviceAccess {
    device::COMPort& port;
    device::PortHandle handle;
    std::uint8_t firmwareVersion;
};

inline DeviceAccess deviceAccess(device::Device& d) {
    return {d.port(), d.ComHandle, static_cast<std::uint8_t>(d.FirmwareVersion)};
}

constexpr std::size_t kDeviceNameBytes = 16;

// The complete "FPS" command (45 or 48 bytes).
std::string storeProtocolCommand(const analysis::TProtocol& p, std::uint8_t firmwareVersion);
// The complete "FNS" command for name bytes already in Windows-1252.
std::string storeNameCommand(const std::string& cp1252Name, std::uint8_t firmwareVersion);

// "FNR": the profile name as UTF-8. A silent device yields 16 × "ÿ".
std::string getConfigNameFromDevice(const DeviceAccess& d);

// "FNR": the 16 name bytes as they came, read whole; bytes that did not
// come read as 0xFF. Returns how many came.
int readNameBytes(const DeviceAccess& d, std::array<std::uint8_t, kDeviceNameBytes>& raw);

// "FPR": the 42-byte block, read whole; bytes that did not come read as
// 0xFF. Returns how many came.
int readProtocolBlock(const DeviceAccess& d, ProtocolBlock& block);

// "FPR": the block into `current` (see decodeProtocolBlock).
void getProtocolFromDevice(const DeviceAccess& d, analysis::TProtocol& current);

// "FPS" with the block of `p`; nothing is read back.
void StoreProtocolToDevice(const DeviceAccess& d, const analysis::TProtocol& p);

// "FNS" with name bytes already in Windows-1252 (see encodeProfileName).
void storeNameBytesToDevice(const DeviceAccess& d, const std::string& cp1252Name);

// "FNS" with the name. Returns the message to show, without sending
// anything, when the name cannot be stored as it is.
std::optional<std::string> StoreConfigNameToDevice(const DeviceAccess& d, const std::string& utf8Name);

// Renaming in place: checks the editor text (trimmed for the checks, stored
// untrimmed) and sends it. The protocol on the device is not touched.
// Returns the message to show when the text was refused.
std::optional<std::string> renameProfile(const DeviceAccess& d, const std::string& editorText);

// What the window shows for a protocol: the definition's name and the
// definition's modulation, or "unbekannt" twice for Coding 0.
struct ProtocolCaption {
    std::string protocolName;
    std::string modulationName;
};
// `definitions` supplies the Codings read from protocols.def; while they are
// empty every protocol shows as "unbekannt".
ProtocolCaption describeProtocol(const analysis::TProtocol& p, const analysis::AnalysisState& definitions);

}  // namespace rivo::remote
