#include "actions/ActionStorage.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "actions/ActionTexts.h"
#include "device/CheckedRead.h"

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

// A prompter that keeps the read's messages to itself: of two reads only the
// verdict on both is shown.
class QuietPrompter : public util::Prompter {
public:
    void message(const std::string&, util::Icon) override {}
    util::Button ask(const std::string&, util::Buttons buttons, util::Icon) override {
        return util::buttonsOf(buttons).back();
    }
};

bool linkOpen(const DeviceLink& link) { return link.port.isOpen(link.handle); }

// The table in the bytes the device keeps: what the read-back compares, so
// that fields an entry does not store cannot make a match fail.
struct StoredTable {
    std::uint8_t directions = 0;
    std::optional<std::uint8_t> invert;  // only where it is written
    std::vector<std::string> entries;
    bool operator==(const StoredTable&) const = default;
};

StoredTable storedForm(const ActionTable& table, int firmwareVersion) {
    StoredTable t;
    t.directions = table.PinDirections;
    if (pinInversionWritable(firmwareVersion)) t.invert = table.PinInvert;
    auto add = [&t](const std::vector<std::uint8_t>& bytes) { t.entries.emplace_back(bytes.begin(), bytes.end()); };
    for (const TOnOff& e : table.OnOffActions) add(encodeEntry(e));
    for (const TAction& a : table.OutputActions) add(encodeEntry(a));
    return t;
}

device::Reading<StoredTable> readStoredTable(const DeviceLink& link) {
    device::Reading<StoredTable> r;
    request(link, "SIR");
    std::uint8_t directions = 0;
    bool whole = link.port.ReadComReply(link.handle, &directions, 1) == 1;
    r.value.directions = directions;
    if (pinInversionWritable(link.firmwareVersion)) {
        request(link, "SVR");
        std::uint8_t invert = 0;
        whole = link.port.ReadComReply(link.handle, &invert, 1) == 1 && whole;
        r.value.invert = invert;
    }
    request(link, "SCR");
    std::uint8_t count = 0;
    whole = link.port.ReadComReply(link.handle, &count, 1) == 1 && whole;
    if (!whole || count > kMaxEntries) return r;
    for (int slot = 0; slot < count; ++slot) {
        request(link, readEntryCommand(slot));
        std::string reply = readEntryReply(link);
        if (reply.size() < 3) return r;
        r.value.entries.push_back(reply);
    }
    r.whole = true;
    return r;
}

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

ReadOutcome readActionsTwice(const DeviceLink& link, ActionTable& table, util::Prompter& prompter) {
    QuietPrompter quiet;
    std::optional<std::pair<ReadOutcome, ActionTable>> first;
    auto read = [&] {
        device::Reading<ActionTable> r;
        ReadOutcome outcome = readActionsFromDevice(link, r.value, quiet);
        r.whole = outcome.complete;
        if (!first) first.emplace(outcome, r.value);
        return r;
    };
    auto check = device::readTwiceOn([&link] { return linkOpen(link); }, read, table);
    if (check == device::WriteCheck::Ok) return first->first;
    // What the first read got is shown, never written back.
    table = first->second;
    table.ReadComplete = false;
    if (check == device::WriteCheck::ReadsDiffer)
        prompter.message(device::kReadsDiffer, util::Icon::Warning);
    else
        prompter.message(texts::kReadError, util::Icon::Error);
    return {false, first->first.entryCount};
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
    // An "OK" says the device took a command, not what it stored.
    StoredTable seen;
    auto check = device::readBackOn([&link] { return linkOpen(link); }, [&link] { return readStoredTable(link); },
                                    storedForm(table, link.firmwareVersion), seen);
    switch (check) {
    case device::WriteCheck::Ok: return SaveResult::Ok;
    case device::WriteCheck::NotTaken: return SaveResult::NotTaken;
    default: return SaveResult::NoAnswer;
    }
}

}  // namespace rivo::actions
