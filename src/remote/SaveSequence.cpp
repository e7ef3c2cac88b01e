#include "remote/SaveSequence.h"

#include "remote/ProfileName.h"

namespace rivo::remote {

SaveSequence::SaveSequence(DeviceAccess device, analysis::TProtocol& current, Kind kind)
    : device_(device), current_(current), kind_(kind) {}

std::optional<std::string> SaveSequence::start(const std::string& utf8Name) {
    nameBytes_.clear();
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
    readBackName_ = getConfigNameFromDevice(device_);
    ProtocolBlock block{};
    readBackWhole_ = readProtocolBlock(device_, block) == static_cast<int>(block.size());
    decodeProtocolBlock(block, current_);
    readBackMatches_ = block == written_ && readBackName_ == decodeDeviceName(nameBytes_);
}

device::WriteCheck SaveSequence::check(bool connected) const {
    return device::judgeReadBack(connected, readBackWhole_, readBackMatches_);
}

device::WriteCheck SaveSequence::reportCheck(util::Prompter& prompter, bool connected) const {
    auto result = check(connected);
    device::reportWriteCheck(prompter, result, true);
    return result;
}

SaveSequence::TickResult SaveSequence::tick() {
    switch (step_) {
    case Step::Idle:
        return {progress_, std::nullopt};
    case Step::StoreProtocol:
        progress_ = kind_ == Kind::Full ? 33 : 50;
        written_ = encodeProtocolBlock(current_, device_.firmwareVersion);
        StoreProtocolToDevice(device_, current_);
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
        if (kind_ == Kind::Full) readBack();
        step_ = Step::Idle;
        break;
    }
    if (step_ == Step::Idle) return {progress_, std::nullopt};
    return {progress_, kStepInterval};
}

void runSaveSequence(SaveSequence& sequence, util::Waiter& waiter) {
    if (!sequence.running()) return;
    auto next = std::optional<std::chrono::milliseconds>{SaveSequence::kStepInterval};
    while (next) {
        waiter.waitMs(static_cast<unsigned>(next->count()));
        next = sequence.tick().next;
    }
}

}  // namespace rivo::remote
