/*
 * Exchanges profile data with the device over the serial port held in DeviceAccess. "FNR" and
 * "FPR" read the name and the protocol block. Guarded store commands write them, each prefixed by
 * device::guardedCommand for the device's firmware. Each operation here that writes a command
 * flushes the port before writing. Names are checked and converted to Windows-1252 before anything
 * is written, and a refused name returns its message without touching the device.
 */
#include "remote/ProfileStorage.h"

#include "analysis/Definitions.h"
#include "remote/ProfileName.h"

namespace rivo::remote {

using analysis::TProtocol;
using device::Guarded;

namespace {
void writeBytes(const DeviceAccess& d, const std::string& bytes) {
    d.port.WriteComBlock(d.handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}
}  // namespace

// The guarded prefix is followed directly by the encoded block; both are chosen by the same
// firmware value.
std::string storeProtocolCommand(const TProtocol& p, std::uint8_t firmwareVersion) {
    auto block = encodeProtocolBlock(p, firmwareVersion);
    std::string cmd = device::guardedCommand(Guarded::StoreProtocol, firmwareVersion);
    cmd.append(block.begin(), block.end());
    return cmd;
}

std::string storeNameCommand(const std::string& cp1252Name, std::uint8_t firmwareVersion) {
    return device::guardedCommand(Guarded::StoreProfileName, firmwareVersion) + cp1252Name;
}

int readNameBytes(const DeviceAccess& d, std::array<std::uint8_t, kDeviceNameBytes>& raw) {
    d.port.FlushComPort(d.handle);
    d.port.WriteComString(d.handle, "FNR");
    // Returns ReadComReply's result for the caller to judge.
    return d.port.ReadComReply(d.handle, raw.data(), static_cast<int>(raw.size()));
}

std::string getConfigNameFromDevice(const DeviceAccess& d) {
    // The buffer is zero-initialised, so bytes the device does not send stay zero, and
    // decodeDeviceName skips zeros wherever they stand.
    std::array<std::uint8_t, kDeviceNameBytes> raw{};
    readNameBytes(d, raw);
    return decodeDeviceName(std::string(raw.begin(), raw.end()));
}

int readProtocolBlock(const DeviceAccess& d, ProtocolBlock& block) {
    d.port.FlushComPort(d.handle);
    d.port.WriteComString(d.handle, "FPR");
    return d.port.ReadComReply(d.handle, block.data(), static_cast<int>(block.size()));
}

void getProtocolFromDevice(const DeviceAccess& d, TProtocol& current) {
    // Zero-initialised, like the name buffer, before decoding into `current`.
    ProtocolBlock block{};
    readProtocolBlock(d, block);
    decodeProtocolBlock(block, current);
}

void StoreProtocolToDevice(const DeviceAccess& d, const TProtocol& p) {
    std::string cmd = storeProtocolCommand(p, d.firmwareVersion);
    d.port.FlushComPort(d.handle);
    writeBytes(d, cmd);
}

void storeNameBytesToDevice(const DeviceAccess& d, const std::string& cp1252Name) {
    d.port.FlushComPort(d.handle);
    // Written as raw bytes: the name is already in the device's code page.
    writeBytes(d, storeNameCommand(cp1252Name, d.firmwareVersion));
}

std::optional<std::string> StoreConfigNameToDevice(const DeviceAccess& d, const std::string& utf8Name) {
    auto encoded = encodeProfileName(utf8Name);
    if (!encoded) return encoded.error;
    storeNameBytesToDevice(d, *encoded.bytes);
    return std::nullopt;
}

// Unlike StoreConfigNameToDevice, the text also passes the editor's checks (not blank, at most 16
// characters untrimmed) before encoding.
std::optional<std::string> renameProfile(const DeviceAccess& d, const std::string& editorText) {
    // Checked and encoded once; the bytes that passed are the bytes sent.
    auto encoded = encodeRenameText(editorText);
    if (!encoded) return encoded.error;
    storeNameBytesToDevice(d, *encoded.bytes);
    return std::nullopt;
}

ProtocolCaption describeProtocol(const TProtocol& p, const analysis::AnalysisState& definitions) {
    // Coding 0 or an empty definition list gives "unbekannt" for both name and modulation.
    // Otherwise the result is the matching coding's Protocolname and the name of its modulation.
    if (p.Coding == 0 || definitions.Codings.empty()) return {"unbekannt", "unbekannt"};
    const auto& coding = definitions.Codings[static_cast<std::size_t>(analysis::getCodingIndex(definitions, p.Coding))];
    return {coding.Protocolname, analysis::modulationName(coding.Protocol.Modulation)};
}

}  // namespace rivo::remote
