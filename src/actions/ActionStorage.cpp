#include "actions/ActionStorage.h"

#include <algorithm>

#include "actions/ActionTexts.h"

namespace rivo::actions {

namespace {

using device::Guarded;
using device::guardedCommand;

std::string withPayload(std::string command, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) command += static_cast<char>(b);
    return command;
}

std::uint8_t fw8(int firmwareVersion) { return static_cast<std::uint8_t>(firmwareVersion); }

// Pending input is discarded before every command but "SAS", whose "OK"
// belongs to the command before it only if that one went unanswered.
void request(const DeviceLink& link, const std::string& command, bool flushFirst = true) {
    if (flushFirst) link.port.FlushComPort(link.handle);
    link.port.WriteComString(link.handle, command);
}

// An entry reply, read whole: its first three bytes (the shortest entry)
// tell how long it is, the rest follows. A reply that stops short keeps the
// bytes that came.
std::string readEntryReply(const DeviceLink& link) {
    constexpr std::size_t kMinReply = 3;
    constexpr std::size_t kMaxReply = 10;
    std::uint8_t buf[kMaxReply];
    auto got = static_cast<std::size_t>(link.port.ReadComReply(link.handle, buf, kMinReply));
    if (got == kMinReply) {
        std::size_t need = std::clamp(expectedEntryLength(buf, got), kMinReply, kMaxReply);
        got += static_cast<std::size_t>(link.port.ReadComReply(link.handle, buf + got, static_cast<int>(need - got)));
    }
    return std::string(reinterpret_cast<const char*>(buf), got);
}

// The largest count a device can hold: every entry takes at least three
// bytes of at most 191. A count byte above it is no answer (a silent device
// reads as 0xFF).
constexpr int kMaxEntries = 191 / 3;

}  // namespace

std::string pinDirectionsCommand(std::uint8_t directions, int firmwareVersion) {
    return withPayload(guardedCommand(Guarded::WritePinDirections, fw8(firmwareVersion)), {directions, 0x00});
}

std::string pinInversionCommand(std::uint8_t invert) {
    return withPayload(guardedCommand(Guarded::WritePinInversion, 32), {invert, 0x00});
}

std::string entryCountCommand(int count, int firmwareVersion) {
    return withPayload(guardedCommand(Guarded::WriteEntryCount, fw8(firmwareVersion)),
                       {static_cast<std::uint8_t>(count), 0x00});
}

std::string writeEntryCommand(int slot, const std::vector<std::uint8_t>& entry, int firmwareVersion) {
    std::string out = guardedCommand(Guarded::WriteEntry, fw8(firmwareVersion));
    out += static_cast<char>(slot);
    out.append(entry.begin(), entry.end());
    return out;
}

std::string readEntryCommand(int slot) { return withPayload("SAR", {static_cast<std::uint8_t>(slot)}); }

ReadOutcome readActionsFromDevice(const DeviceLink& link, ActionTable& table, util::Prompter& prompter) {
    ReadOutcome outcome;
    request(link, "SIR");
    table.PinDirections = link.port.ReadComByte(link.handle);
    request(link, "SVR");
    table.PinInvert = link.port.ReadComByte(link.handle);
    request(link, "SCR");
    int count = link.port.ReadComByte(link.handle);
    table.OutputActions.clear();
    table.OnOffActions.clear();
    table.ReadComplete = true;
    outcome.entryCount = count;
    if (count > kMaxEntries) {
        // Asking for 255 slots of a device that is not answering only
        // repeats the same error; one message says it.
        prompter.message(texts::kReadError, util::Icon::Error);
        table.ReadComplete = false;
        outcome.complete = false;
        return outcome;
    }
    for (int slot = 0; slot < count; ++slot) {
        request(link, readEntryCommand(slot));
        std::string reply = readEntryReply(link);
        auto entry = decodeEntry(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size());
        if (!entry) {
            prompter.message(texts::kReadError, util::Icon::Error);
            table.ReadComplete = false;
            outcome.complete = false;
            return outcome;
        }
        if (auto* onOff = std::get_if<TOnOff>(&*entry))
            table.OnOffActions.push_back(*onOff);
        else
            table.OutputActions.push_back(std::get<TAction>(*entry));
    }
    return outcome;
}

SaveResult saveActionsToDevice(const DeviceLink& link, const ActionTable& table, util::Prompter& prompter) {
    if (!table.ReadComplete) {
        prompter.message(texts::kNotReadWhole, util::Icon::Warning);
        return SaveResult::Incomplete;
    }
    if (countUsedActionMemory(table) > ActionMemorySize(link.deviceVersion, link.firmwareVersion)) {
        prompter.message(texts::kTableTooLarge, util::Icon::Warning);
        return SaveResult::TooLarge;
    }
    auto acknowledged = [&](const std::string& command, bool flushFirst) {
        request(link, command, flushFirst);
        return link.port.WaitForOK(link.handle);
    };
    if (!acknowledged(pinDirectionsCommand(table.PinDirections, link.firmwareVersion), true)) return SaveResult::NoAnswer;
    if (pinInversionWritable(link.firmwareVersion) && !acknowledged(pinInversionCommand(table.PinInvert), true))
        return SaveResult::NoAnswer;
    int count = static_cast<int>(table.OnOffActions.size() + table.OutputActions.size());
    if (!acknowledged(entryCountCommand(count, link.firmwareVersion), true)) return SaveResult::NoAnswer;
    int slot = 0;
    for (const TOnOff& e : table.OnOffActions)
        if (!acknowledged(writeEntryCommand(slot++, encodeEntry(e), link.firmwareVersion), false))
            return SaveResult::NoAnswer;
    for (const TAction& a : table.OutputActions)
        if (!acknowledged(writeEntryCommand(slot++, encodeEntry(a), link.firmwareVersion), false))
            return SaveResult::NoAnswer;
    return SaveResult::Ok;
}

}  // namespace rivo::actions
