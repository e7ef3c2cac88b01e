#pragma once
// Installing a firmware image: into the update mode, erase the application
// area, write the image, check the configuration memory, back to the normal
// firmware and re-initialise what the new version needs. One step per tick,
// so that a window can paint its progress bar in between and the terminal
// can draw its own; the caller waits as long as each tick asks.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/Device.h"
#include "maintenance/IntelHex.h"
#include "util/Prompter.h"

namespace rivo::maintenance {

constexpr std::size_t kWritePacketSize = 37;
using WritePacket = std::array<std::uint8_t, kWritePacketSize>;

struct WriteStep {
    WritePacket packet{};
    int progress = 0;  // the bar once this packet is acknowledged
};

// The write packets of an image in the order the update sends them: bytes
// gathered into 32-byte blocks as the image gives them, a block sent when the
// next byte leaves it, blocks outside the application area left out, bytes
// the image does not give left 0xFF. Every call starts from address 0, so
// nothing of an earlier image carries over.
std::vector<WriteStep> buildWritePackets(const HexImage& image);

// The erase packet for one 64-byte row.
std::array<std::uint8_t, 5> erasePacket(std::uint32_t address);

class FirmwareTransfer {
public:
    enum class Phase {
        Idle,
        EnterUpdateMode,
        LeaveNormalFirmware,
        FindUpdateMode,
        Erase,
        WriteSend,
        WriteAck,
        ConfigCheck,
        Leave,
        FindDevice,
        Reinitialise,
        Done,
        Failed,
    };

    struct TickResult {
        int progress = 0;
        // When the next tick is wanted; empty once the transfer has ended.
        std::optional<std::chrono::milliseconds> next;
    };

    // Re-initialisation after the restart (fresh configuration on a blank
    // memory, repeat intervals between 2.0 and 2.1); given by the caller so
    // that the transfer itself needs no configuration-block code. Returns
    // what was left undone, empty when all went through; otherwise the
    // transfer fails with that message (the firmware itself runs).
    using Reinitialise =
        std::function<std::string(FirmwareTransfer&, bool blankMemory, int oldVersion, int newVersion)>;

    FirmwareTransfer(device::Device& device, util::Prompter& prompter);

    // Starts installing `image` as firmware version `newVersion`. The image
    // must have passed parseHexImage.
    void start(const HexImage& image, int newVersion);
    TickResult tick();
    // The window was closed during the transfer: nothing more is sent.
    void abandon();
    // A new opening of the window: what an ended transfer left (a device
    // that did not come back) no longer holds the close question.
    void reset();

    Phase phase() const { return phase_; }
    bool active() const { return phase_ != Phase::Idle && phase_ != Phase::Done && phase_ != Phase::Failed; }
    bool succeeded() const { return phase_ == Phase::Done; }
    // Set from the first erase packet on, cleared when the device is back
    // and re-initialised or when the transfer failed while it still answered
    // in update mode; closing the window asks while it is set.
    bool UpdateRunning() const { return updateRunning_; }
    int progress() const { return progress_; }
    const std::string& label() const { return label_; }
    // The message of a failure (already shown through the prompter).
    const std::string& failure() const { return failure_; }
    int writePackets() const { return static_cast<int>(packets_.size()); }
    // The firmware version the device reported once it was back; the
    // version given at start until then.
    int installedVersion() const { return installedVersion_; }

    void setReinitialise(Reinitialise r) { reinitialise_ = std::move(r); }
    // Lines for the log (and the terminal) about things the user did not
    // have to answer.
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    void log(const std::string& line) {
        if (log_) log_(line);
    }
    // The re-initialisation reports its own progress through these; the
    // observer sees each change at once, as the re-initialisation runs
    // within one tick.
    void setLabel(const std::string& label) {
        label_ = label;
        if (progressShown_) progressShown_();
    }
    void setProgress(int p) {
        progress_ = p;
        if (progressShown_) progressShown_();
    }
    void setProgressObserver(std::function<void()> shown) { progressShown_ = std::move(shown); }

    device::Device& device() { return device_; }
    util::Prompter& prompter() { return prompter_; }

    static constexpr int kRetries = 10;
    static constexpr int kDetectionAttempts = 11;

private:
    using ms = std::chrono::milliseconds;
    TickResult stay(ms next) { return {progress_, next}; }
    TickResult end() { return {progress_, std::nullopt}; }
    TickResult fail(const std::string& message, bool clearRunning);
    TickResult reinitialise();
    // One read of the first configuration bytes in update mode: whether they
    // came and are all 0xFF.
    bool configLooksBlank();
    // No acknowledgement: reopen the port and try again, or give up.
    TickResult retryOrFail();
    void restartConnection();
    bool acknowledged();

    device::Device& device_;
    util::Prompter& prompter_;
    Reinitialise reinitialise_;
    std::function<void(const std::string&)> log_;
    std::function<void()> progressShown_;
    Phase phase_ = Phase::Idle;
    std::vector<WriteStep> packets_;
    std::size_t nextPacket_ = 0;
    std::uint32_t eraseAddress_ = 0;
    int retries_ = 0;
    int attempts_ = 0;
    int oldVersion_ = 0;
    int newVersion_ = 0;
    int installedVersion_ = 0;
    bool blank_ = false;
    bool updateRunning_ = false;
    int progress_ = 0;
    std::string label_;
    std::string failure_;
};

// Runs a started transfer to its end, waiting between ticks through the
// waiter; `onTick` sees every step (the terminal's progress bar).
void runFirmwareTransfer(FirmwareTransfer& transfer, util::Waiter& waiter,
                         const std::function<void(const FirmwareTransfer&)>& onTick = {});

}  // namespace rivo::maintenance
