#include "maintenance/ConfigTransfer.h"

#include <cmath>

#include "device/WriteCheck.h"
#include "util/AtomicFile.h"

namespace rivo::maintenance {

namespace {

int progressAfter(int blocks) { return static_cast<int>(std::lround(blocks * 12.5)); }

// A backup has exactly 298 bytes; the margin lets a slightly wrong file get
// the message that says what is wrong with it.
constexpr util::FileLimit kConfigFileLimit{4096, "eine Konfigurationsdatei"};

}  // namespace

ConfigTransfer::PanelTexts ConfigTransfer::panelTexts(Kind kind) {
    switch (kind) {
    case Kind::Backup: return {"Konfiguration wird gespeichert", "Konfiguration erfolgreich gespeichert"};
    case Kind::Restore: return {"Konfiguration wird geladen", "Konfiguration erfolgreich geladen"};
    case Kind::Reset: return {"Konfiguration zurücksetzen", "Konfiguration wurde zurückgesetzt"};
    }
    return {"", ""};
}

ConfigTransfer ConfigTransfer::backup(device::Device& d, std::filesystem::path file) {
    ConfigTransfer t(d, Kind::Backup);
    t.file_ = std::move(file);
    return t;
}

ConfigTransfer ConfigTransfer::restore(device::Device& d, const ConfigImage& image) {
    ConfigTransfer t(d, Kind::Restore);
    t.image_ = image;
    return t;
}

ConfigTransfer ConfigTransfer::reset(device::Device& d) {
    ConfigTransfer t(d, Kind::Reset);
    std::array<std::uint8_t, 4> tcr{};
    bool fills = resetImage(d.DeviceVersion, d.FirmwareVersion, tcr) != ConfigImage{};
    if (fills) {
        d.request("TCR");
        d.readReply(tcr);
    }
    t.image_ = resetImage(d.DeviceVersion, d.FirmwareVersion, tcr);
    return t;
}

std::chrono::milliseconds ConfigTransfer::firstDelay() const { return std::chrono::milliseconds(0); }

ConfigTransfer::Tick ConfigTransfer::tick() {
    if (state_ != State::Running) return {progress_, std::nullopt};
    return kind_ == Kind::Backup ? backupTick() : writeTick();
}

ConfigTransfer::Tick ConfigTransfer::fail(std::vector<std::string> messages) {
    state_ = State::Failed;
    errors_ = std::move(messages);
    return {progress_, std::nullopt};
}

ConfigTransfer::Tick ConfigTransfer::backupTick() {
    // Each block is read twice, two ticks a read: the request, then (after
    // the device's pause) the reply and the next request. A file made of
    // the device's content takes a block only when both reads agree: a
    // byte garbled on the way would otherwise be kept for good.
    if (requested_) {
        auto block = receiveConfigBlock(device_);
        requested_ = false;
        if (!firstRead_) {
            if (!block) return fail({kReadFailedMessage, kBackupNotWritten});
            firstRead_ = *block;
            requestConfigBlock(device_, block_);
            requested_ = true;
            return {progress_, std::chrono::milliseconds(kBlockReadPauseMs)};
        }
        const bool same = block && *block == *firstRead_;
        firstRead_.reset();
        if (!same) {
            const auto check = device::judgeTwoReads(device_.connected(), true, false);
            return fail({kReadFailedMessage, device::writeCheckText(check), kBackupNotWritten});
        }
        putBlock(image_, block_, *block);
        progress_ = progressAfter(++block_);
        if (block_ == kConfigBlocks) {
            if (auto why = util::writeFileAtomically(file_, configFileBytes(device_.FirmwareVersion, image_)))
                return fail({*why});
            state_ = State::Done;
            return {progress_, std::nullopt};
        }
    }
    requestConfigBlock(device_, block_);
    requested_ = true;
    return {progress_, std::chrono::milliseconds(kBlockReadPauseMs)};
}

ConfigTransfer::Tick ConfigTransfer::writeTick() {
    // The pause after the last block still belongs to the device's write:
    // nothing else may reach it before it has stored the block.
    if (block_ == kConfigBlocks) {
        state_ = State::Done;
        return {progress_, std::nullopt};
    }
    if (!writeConfigBlock(device_, block_, blockOf(image_, block_))) return fail({kWriteFailedMessage});
    progress_ = progressAfter(++block_);
    return {progress_, std::chrono::milliseconds(kBlockWritePauseMs)};
}

bool runToEnd(ConfigTransfer& t, util::Waiter& waiter, util::Prompter& prompter,
              const std::function<void(int)>& onProgress) {
    auto wait = t.firstDelay();
    while (true) {
        if (wait.count() > 0) waiter.waitMs(static_cast<unsigned>(wait.count()));
        auto r = t.tick();
        if (onProgress) onProgress(r.progress);
        if (!r.next) break;
        wait = *r.next;
    }
    for (const auto& m : t.errors()) prompter.message(m, util::Icon::Error);
    return t.state() == ConfigTransfer::State::Done;
}

std::variant<ConfigFile, std::string> readConfigFile(const std::filesystem::path& file) {
    auto read = util::readFileBounded(file, kConfigFileLimit);
    if (!read.ok()) return read.messageOr(kRejectedFileMessage);
    return parseConfigFile(read.bytes);
}

}  // namespace rivo::maintenance
