/*
 * Installs a firmware image as a state machine: each tick does one step of its phase and returns
 * how long to wait before the next. buildWritePackets first cuts the image into block packets. The
 * device is then switched into update mode or found already there, and the application area is
 * erased one row per tick. Each packet is sent in one tick and its acknowledgement byte read in
 * the next. The configuration memory is then checked for blankness, the device sent back to normal
 * firmware and found again, and reinitialise runs the caller's hook. Missing acknowledgements
 * reopen the port up to kRetries times, and detections repeat up to kDetectionAttempts times.
 */
#include "maintenance/FirmwareTransfer.h"

#include <algorithm>

#include "maintenance/FirmwareInstall.h"
#include "maintenance/FirmwareTexts.h"
#include "util/Text.h"

namespace rivo::maintenance {

namespace {

// The byte the device answers to an erase or write packet. Any other byte counts as no
// acknowledgement.
constexpr std::uint8_t kAck = 'f';
constexpr std::uint32_t kEraseRow = 0x40;
// A power of two, so blockAddress can clear the low five bits: 0x1234 becomes 0x1220.
constexpr std::uint32_t kBlock = 32;
// How many configuration bytes one blank check reads; fewer arriving makes the memory count as
// configured.
constexpr int kConfigCheckBytes = 10;

// The Part's pauses, all in milliseconds.
constexpr std::chrono::milliseconds kAfterEnterCommand{100};
constexpr std::chrono::milliseconds kAfterClose{500};
constexpr std::chrono::milliseconds kBetweenDetections{500};
constexpr std::chrono::milliseconds kAfterErase{5};
constexpr std::chrono::milliseconds kBeforeWriteAck{2};
constexpr std::chrono::milliseconds kAfterLeave{1500};
constexpr unsigned kReopenPauseMs = 100;

// Five header bytes followed by 32 data bytes of 0xFF (37 in all), so any byte the image does not
// give stays 0xFF. Bytes 2 to 4 are left zero here and take the block address later.
WritePacket emptyPacket() {
    WritePacket p;
    p.fill(0xFF);
    p[0] = 0x02;
    p[1] = 0x20;
    p[2] = p[3] = p[4] = 0;
    return p;
}

std::uint32_t blockAddress(std::uint32_t address) { return address & ~(kBlock - 1); }

}  // namespace

// The address goes out low byte first in bytes 2 to 4; only its low 24 bits are sent.
std::array<std::uint8_t, 5> erasePacket(std::uint32_t address) {
    return {0x03, 0x40, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address >> 16)};
}

// flush pushes the current packet only when it holds data and its block lies in the application
// area, so blocks outside it cost nothing to send.
std::vector<WriteStep> buildWritePackets(const HexImage& image) {
    std::vector<WriteStep> out;
    WritePacket packet = emptyPacket();
    bool empty = true;
    std::uint32_t block = 0;
    int progress = 0;
    auto flush = [&] {
        if (!empty && inApplicationArea(block)) out.push_back({packet, progress});
    };
    // Guards the progress division against an image that reports no lines.
    const int lines = std::max(image.lineCount, 1);
    for (const HexChunk& chunk : image.chunks) {
        for (std::size_t i = 0; i < chunk.data.size(); ++i) {
            std::uint32_t address = chunk.address + static_cast<std::uint32_t>(i);
            // A new packet starts with the first byte and whenever an address leaves the current
            // block. A block the image returns to after another one becomes a separate packet.
            if (empty || blockAddress(address) != block) {
                flush();
                // The bar follows the record count, as the image is read.
                if (!empty) progress = std::min(100, (chunk.line + 1) * 92 / lines + 9);
                packet = emptyPacket();
                block = blockAddress(address);
                packet[2] = static_cast<std::uint8_t>(block);
                packet[3] = static_cast<std::uint8_t>(block >> 8);
                packet[4] = static_cast<std::uint8_t>(block >> 16);
                empty = false;
            }
            // Places the byte at its offset in the block, after the five header bytes: address
            // 0x1225 fills packet[10].
            packet[5 + (address & (kBlock - 1))] = chunk.data[i];
        }
    }
    // The last block never sees a following byte leave it, so it is pushed here.
    flush();
    // The progress of a packet is the bar set when the one after it begins,
    // i.e. once it has been sent.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) out[i].progress = out[i + 1].progress;
    return out;
}

// The default hook is reinitialiseAfterUpdate; setReinitialise replaces it, and an empty one skips
// re-initialisation.
FirmwareTransfer::FirmwareTransfer(device::Device& device, util::Prompter& prompter)
    : device_(device), prompter_(prompter), reinitialise_(reinitialiseAfterUpdate) {}

// Resets all per-run state so the same object can run another install. oldVersion_ is taken before
// anything is sent, for the re-initialisation. A device already in its bootloader skips the enter
// and leave phases.
void FirmwareTransfer::start(const HexImage& image, int newVersion) {
    packets_ = buildWritePackets(image);
    nextPacket_ = 0;
    eraseAddress_ = kApplicationStart;
    retries_ = 0;
    attempts_ = 0;
    blank_ = false;
    failure_.clear();
    oldVersion_ = device_.FirmwareVersion;
    newVersion_ = newVersion;
    installedVersion_ = newVersion;
    progress_ = 0;
    label_ = texts::kTransferring;
    phase_ = device_.BootloaderFound ? Phase::FindUpdateMode : Phase::EnterUpdateMode;
}

// Only an active transfer is stopped. The Failed phase makes every later tick end without sending;
// no message is shown and failure_ stays empty.
void FirmwareTransfer::abandon() {
    if (!active()) return;
    phase_ = Phase::Failed;
    updateRunning_ = false;
}

// Does nothing while active. Otherwise it clears an UpdateRunning flag that a failure with
// clearRunning false left set.
void FirmwareTransfer::reset() {
    if (active()) return;
    phase_ = Phase::Idle;
    updateRunning_ = false;
    failure_.clear();
}

// clearRunning is false for the failures where the device's state is unknown (no update mode
// found, device not back), so UpdateRunning stays set.
FirmwareTransfer::TickResult FirmwareTransfer::fail(const std::string& message, bool clearRunning) {
    failure_ = message;
    prompter_.message(message, util::Icon::Error);
    if (clearRunning) updateRunning_ = false;
    phase_ = Phase::Failed;
    return end();
}

// Reopens the port under the same name with a pause between close and open. The byte read at the
// end is discarded.
void FirmwareTransfer::restartConnection() {
    auto& port = device_.port();
    port.CloseComPort(device_.ComHandle);
    device_.waiter().waitMs(kReopenPauseMs);
    device_.ComHandle = port.OpenComPort(device_.PortName);
    port.SetupComPort(device_.ComHandle);
    port.FlushComPort(device_.ComHandle);
    port.ReadComByte(device_.ComHandle);
}

bool FirmwareTransfer::acknowledged() { return device_.port().ReadComByte(device_.ComHandle) == kAck; }

// retries_ is zeroed after each acknowledgement, so the limit applies per packet or row: one send
// plus up to ten resends. After the first miss the log says "Versuch 2".
FirmwareTransfer::TickResult FirmwareTransfer::retryOrFail() {
    if (retries_ >= kRetries) return fail(texts::kTransferError, true);
    ++retries_;
    log("Keine Bestätigung vom Gerät; Port neu geöffnet, Versuch " + std::to_string(retries_ + 1));
    restartConnection();
    // The next tick resends the same packet, because eraseAddress_ and nextPacket_ have not moved.
    return stay(ms{0});
}

FirmwareTransfer::TickResult FirmwareTransfer::tick() {
    auto& port = device_.port();
    switch (phase_) {
        case Phase::Idle:
        case Phase::Done:
        case Phase::Failed: return end();

        // Sends the enter command with the device's firmware version as its byte, then gives the
        // device 100 ms before the port is closed.
        case Phase::EnterUpdateMode:
            device_.request(device::guardedCommand(device::Guarded::EnterUpdateMode,
                                                   static_cast<std::uint8_t>(device_.FirmwareVersion)));
            phase_ = Phase::LeaveNormalFirmware;
            return stay(kAfterEnterCommand);

        // DeviceFound is cleared so that a value from before the switch cannot pick the failure
        // message in FindUpdateMode.
        case Phase::LeaveNormalFirmware:
            port.CloseComPort(device_.ComHandle);
            device_.ComHandle = device::kInvalidHandle;
            device_.DeviceFound = false;
            attempts_ = 0;
            phase_ = Phase::FindUpdateMode;
            return stay(kAfterClose);

        // With kDetectionAttempts at 11, the device is looked for up to 11 times, 500 ms apart,
        // before the transfer fails.
        case Phase::FindUpdateMode:
            if (!device_.BootloaderFound) {
                // A device that answered as the normal firmware did not
                // switch; one that answered nothing may well be waiting in
                // update mode, and the message must not say otherwise.
                if (attempts_ >= kDetectionAttempts)
                    return fail(device_.DeviceFound ? texts::kUpdateModeFailed : texts::kUpdateModeNoAnswer, false);
                ++attempts_;
                device_.CheckBootloaderStatus(prompter_);
                if (!device_.BootloaderFound) return stay(kBetweenDetections);
            }
            // From the first erase on, the update counts as running.
            device_.showPanelBootloader();
            updateRunning_ = true;
            retries_ = 0;
            phase_ = Phase::Erase;
            return stay(ms{0});

        case Phase::Erase: {
            auto packet = erasePacket(eraseAddress_);
            port.FlushComPort(device_.ComHandle);
            port.WriteComBlock(device_.ComHandle, packet.data(), static_cast<int>(packet.size()));
            if (!acknowledged()) return retryOrFail();
            retries_ = 0;
            // Progress during the erase is bits 8 to 15 of the address divided by 16: 0x1000 gives
            // 1 and 0x8000 gives 8.
            progress_ = static_cast<int>((eraseAddress_ >> 8) & 0xFF) / 16;
            eraseAddress_ += kEraseRow;
            // An image with no packets in the application area goes straight to the configuration
            // check after the erase.
            if (eraseAddress_ >= kApplicationEnd) phase_ = packets_.empty() ? Phase::ConfigCheck : Phase::WriteSend;
            return stay(kAfterErase);
        }

        case Phase::WriteSend: {
            const WritePacket& packet = packets_[nextPacket_].packet;
            port.FlushComPort(device_.ComHandle);
            port.WriteComBlock(device_.ComHandle, packet.data(), static_cast<int>(packet.size()));
            phase_ = Phase::WriteAck;
            return stay(kBeforeWriteAck);
        }

        // The phase is set back to WriteSend before retryOrFail, so the resend repeats the same
        // packet.
        case Phase::WriteAck:
            if (!acknowledged()) {
                phase_ = Phase::WriteSend;
                return retryOrFail();
            }
            retries_ = 0;
            progress_ = packets_[nextPacket_].progress;
            ++nextPacket_;
            phase_ = nextPacket_ < packets_.size() ? Phase::WriteSend : Phase::ConfigCheck;
            return stay(ms{0});

        case Phase::ConfigCheck:
            // A blank memory gets a fresh configuration over all of it after
            // the restart: blank only when two reads say so.
            blank_ = configLooksBlank() && configLooksBlank();
            phase_ = Phase::Leave;
            return stay(ms{0});

        case Phase::Leave: {
            label_ = texts::kRestarting;
            // The leave bytes and the trailing 0xFF are sent without waiting for an answer. The
            // port is then closed, and BootloaderFound is cleared so the search looks for the
            // normal firmware, with 1500 ms given for the restart.
            const std::uint8_t leave[] = {0x05, 0x01, 0xFE, 0x00};
            port.WriteComBlock(device_.ComHandle, leave, sizeof leave);
            port.WriteComChar(device_.ComHandle, 0xFF);
            port.CloseComPort(device_.ComHandle);
            device_.ComHandle = device::kInvalidHandle;
            device_.BootloaderFound = false;
            attempts_ = 0;
            phase_ = Phase::FindDevice;
            return stay(kAfterLeave);
        }

        // Follows the same attempt count and pause as FindUpdateMode.
        case Phase::FindDevice:
            if (!device_.DeviceFound) {
                // The device was not found again: the update may have been
                // written, but nobody can tell, so the close question stays.
                if (attempts_ >= kDetectionAttempts) return fail(texts::kRestartFailed, false);
                ++attempts_;
                device_.CheckDeviceConnectStatus(prompter_);
                if (!device_.DeviceFound) return stay(kBetweenDetections);
            }
            phase_ = Phase::Reinitialise;
            return stay(ms{0});

        case Phase::Reinitialise: return reinitialise();
    }
    return end();
}

// Flushing first keeps stale bytes from an earlier exchange out of this reply.
bool FirmwareTransfer::configLooksBlank() {
    const std::uint8_t read[] = {0x04, 0x0A, 0x00};
    device_.port().FlushComPort(device_.ComHandle);
    device_.port().WriteComBlock(device_.ComHandle, read, sizeof read);
    // A short reply counts as configured: only bytes that came count.
    std::array<std::uint8_t, kConfigCheckBytes> got{};
    return device_.readReply(got) == kConfigCheckBytes &&
           std::all_of(got.begin(), got.end(), [](std::uint8_t b) { return b == 0xFF; });
}

FirmwareTransfer::TickResult FirmwareTransfer::reinitialise() {
    // The configuration is set up for the version the device runs: two
    // reads that agree decide it, not one that may have come garbled (once
    // more if they differ while the device answers).
    auto versions = device_.rereadVersions();
    // Only ReadsDiffer earns a second round; NoAnswer and Ok are final.
    if (versions == device::WriteCheck::ReadsDiffer) versions = device_.rereadVersions();
    // A device that was found again and then stopped answering reads 0xFF
    // for every version: no firmware to set the configuration up for, and
    // whether the update took is unknown.
    if (!device_.connected() || versions == device::WriteCheck::NoAnswer || device_.FirmwareVersion == device::kNoByte)
        return fail(texts::kRestartFailed, false);
    // Reached with a device that answered but whose version reads did not agree twice.
    if (versions != device::WriteCheck::Ok)
        return fail(std::string(texts::kNotAdapted) + texts::kVersionUnclear +
                        (blank_ ? std::string("\n\n") + texts::kResetAdvice : std::string(texts::kIntervalAdvice)),
                    true);
    device_.showPanelConnected();
    // What the device runs decides its configuration, not the version the
    // image was said to be (a file's is typed by hand).
    installedVersion_ = device_.FirmwareVersion;
    if (installedVersion_ != newVersion_)
        log("Das Gerät meldet nach dem Neustart die Firmware-Version " +
            util::versionText(static_cast<std::uint8_t>(installedVersion_)) + " statt " +
            util::versionText(static_cast<std::uint8_t>(newVersion_)) +
            "; die Konfiguration wird für die gemeldete Version eingerichtet.");
    // The hook runs inside this one tick and reports its progress through setLabel and
    // setProgress. A non-empty result fails the transfer with that message, although the firmware
    // itself is installed.
    if (reinitialise_) {
        if (std::string undone = reinitialise_(*this, blank_, oldVersion_, installedVersion_); !undone.empty())
            return fail(undone, true);
    }
    // Only a full success reaches Done, with UpdateRunning cleared.
    updateRunning_ = false;
    phase_ = Phase::Done;
    return end();
}

// onTick also sees the final tick, whether it ended in Done or Failed. A wait of 0 skips the
// waiter, and a transfer that was never started ends after one tick.
void runFirmwareTransfer(FirmwareTransfer& transfer, util::Waiter& waiter,
                         const std::function<void(const FirmwareTransfer&)>& onTick) {
    for (;;) {
        auto r = transfer.tick();
        if (onTick) onTick(transfer);
        if (!r.next) return;
        if (r.next->count() > 0) waiter.waitMs(static_cast<unsigned>(r.next->count()));
    }
}

}  // namespace rivo::maintenance
