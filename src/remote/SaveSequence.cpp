/*
 * Runs a profile save as a series of timed ticks: start() prepares the name and sets the first
 * step, and each tick() performs one step, storing the protocol block, then for a full save the
 * name, then reading both back. The block is encoded once at the protocol step and kept in
 * written_, so the read-back can be compared byte for byte. check() then judges from whether that
 * read-back came back whole and matched.
 */
#include "remote/SaveSequence.h"

#include "remote/ProfileName.h"

namespace rivo::remote {

SaveSequence::SaveSequence(DeviceAccess device, const analysis::TProtocol& current, Kind kind)
    : device_(device), current_(current), kind_(kind) {}

std::optional<std::string> SaveSequence::start(const std::string& utf8Name) {
    nameBytes_.clear();
    sentName_ = utf8Name;
    sent_ = current_;
    // Only a full save encodes the name; a refusal returns before step_ is set, so nothing starts
    // and no earlier state is cleared past this point.
    if (kind_ == Kind::Full) {
        auto encoded = encodeProfileName(utf8Name);
        if (!encoded) return encoded.error;
        nameBytes_ = *encoded.bytes;
    }
    readBackName_.clear();
    readBackWhole_ = readBackMatches_ = false;
    progress_ = 0;
    step_ = Step::StoreProtocol;
    return std::nullopt;
}

void SaveSequence::readBack() {
    const bool full = kind_ == Kind::Full;
    std::array<std::uint8_t, kDeviceNameBytes> name{};
    // A protocol-only save reads no name and counts that part as whole.
    bool nameWhole = !full || readNameBytes(device_, name) == static_cast<int>(name.size());
    if (full) readBackName_ = decodeDeviceName(std::string(name.begin(), name.end()));
    ProtocolBlock block{};
    readBackWhole_ = readProtocolBlock(device_, block) == static_cast<int>(block.size()) && nameWhole;
    // The read-back starts from the protocol sent; only the fields the block carries are taken
    // from the device.
    readBack_ = sent_;
    decodeProtocolBlock(block, readBack_);
    // A match needs the raw block to equal the one written and, for a full save, both names to be
    // equal after the same decoding.
    readBackMatches_ = block == written_ && (!full || readBackName_ == decodeDeviceName(nameBytes_));
}

device::WriteCheck SaveSequence::check(bool connected) const {
    return device::judgeReadBack(connected, readBackWhole_, readBackMatches_);
}

device::WriteCheck SaveSequence::reportCheck(util::Prompter& prompter, bool connected) const {
    auto result = check(connected);
    device::reportWriteCheck(prompter, result, kind_ == Kind::Full);
    return result;
}

SaveSequence::TickResult SaveSequence::tick() {
    switch (step_) {
    case Step::Idle:
        return {progress_, std::nullopt};
    case Step::StoreProtocol:
        progress_ = kind_ == Kind::Full ? 33 : 50;
        // Copied again here, not only in start(), so changes to the current protocol between
        // start() and this tick are what gets stored.
        sent_ = current_;
        written_ = encodeProtocolBlock(sent_, device_.firmwareVersion);
        StoreProtocolToDevice(device_, sent_);
        step_ = kind_ == Kind::Full ? Step::StoreName : Step::Finish;
        break;
    case Step::StoreName:
        progress_ = 66;
        // Encoded (and so checked) at start().
        storeNameBytesToDevice(device_, nameBytes_);
        step_ = Step::Finish;
        break;
    case Step::Finish:
        progress_ = 100;
        readBack();
        step_ = Step::Idle;
        break;
    }
    // The Finish tick returns no next time, which ends a timer or runSaveSequence().
    if (step_ == Step::Idle) return {progress_, std::nullopt};
    return {progress_, kStepInterval};
}

void runSaveSequence(SaveSequence& sequence, util::Waiter& waiter) {
    if (!sequence.running()) return;
    // The first tick also waits kStepInterval: a full save waits three times, 1.5 s in all, a
    // protocol-only save twice.
    auto next = std::optional<std::chrono::milliseconds>{SaveSequence::kStepInterval};
    while (next) {
        waiter.waitMs(static_cast<unsigned>(next->count()));
        next = sequence.tick().next;
    }
}

}  // namespace rivo::remote
