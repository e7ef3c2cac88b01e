#pragma once
// Backup, restore and reset of the configuration memory as tick-driven
// sequences: each tick does one step and says when it wants the next, so a
// window drives them with a timer (repainting its progress bar in between)
// and the terminal and the tests with runToEnd().
//
// A backup reads all eight blocks first and only then writes the file, to a
// temporary file renamed over the target: a read that fails part-way keeps
// the user's previous backup. A restore or reset that loses an "OK" stops
// there; the blocks already written stay in the device.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "device/Device.h"
#include "maintenance/ConfigBlocks.h"
#include "maintenance/ConfigImage.h"
#include "util/Clock.h"
#include "util/Prompter.h"

namespace rivo::maintenance {

inline constexpr const char* kReadFailedMessage = "Fehler beim Auslesen der Konfiguration aufgetreten!";
inline constexpr const char* kBackupNotWritten =
    "Die Sicherungsdatei wurde nicht geschrieben; eine vorhandene Datei ist unverändert.";
inline constexpr const char* kWriteFailedMessage = "Beim Übertragen der Konfiguration ist ein Fehler aufgetreten!";
inline constexpr const char* kResetQuestion =
    "Wollen Sie die Konfiguration wirklich\nauf die Standard-Einstellungen zurücksetzen?\n\nAlle bereits "
    "vorgenommenen Einstellungen gehen dabei verloren!";

// Pause after each block written.
constexpr unsigned kBlockWritePauseMs = 200;

class ConfigTransfer {
public:
    enum class Kind { Backup, Restore, Reset };
    enum class State { Running, Done, Failed };

    // The progress panel's two texts for each kind.
    struct PanelTexts {
        const char* title;     // Lb_Titel while it runs
        const char* finished;  // Lb_Fertig at the end
    };
    static PanelTexts panelTexts(Kind kind);

    struct Tick {
        int progress = 0;  // 0..100
        std::optional<std::chrono::milliseconds> next;  // empty once ended
    };

    // Reads the eight blocks and writes them with the firmware's title to `file`.
    static ConfigTransfer backup(device::Device& d, std::filesystem::path file);
    // Writes the image block by block (already in the device's layout).
    static ConfigTransfer restore(device::Device& d, const ConfigImage& image);
    // Reads the correction value (when the image uses it) and writes the
    // reset image.
    static ConfigTransfer reset(device::Device& d);

    // The wait before the first tick.
    std::chrono::milliseconds firstDelay() const;
    Tick tick();

    Kind kind() const { return kind_; }
    State state() const { return state_; }
    int progress() const { return progress_; }
    int blocksDone() const { return block_; }
    // The messages to show when it failed, in order.
    const std::vector<std::string>& errors() const { return errors_; }
    const ConfigImage& image() const { return image_; }
    // A restore or reset writes block after block: one that failed may have
    // left some of them in the device.
    bool mayHoldPartialWrite() const { return kind_ != Kind::Backup && state_ == State::Failed; }

private:
    ConfigTransfer(device::Device& d, Kind kind) : device_(d), kind_(kind) {}
    Tick fail(std::vector<std::string> messages);
    Tick backupTick();
    Tick writeTick();

    device::Device& device_;
    Kind kind_;
    State state_ = State::Running;
    int block_ = 0;
    int progress_ = 0;
    bool requested_ = false;
    // A backup reads each block twice: the first read, until the second
    // agrees with it.
    std::optional<ConfigBlock> firstRead_;
    std::filesystem::path file_;
    ConfigImage image_{};
    std::vector<std::string> errors_;
};

// Runs a sequence to its end, waiting between ticks with `waiter`, tells
// `onProgress` the bar after every tick and shows the failure messages
// through `prompter`. True when it completed.
bool runToEnd(ConfigTransfer& t, util::Waiter& waiter, util::Prompter& prompter,
              const std::function<void(int)>& onProgress = {});

// Reads and checks a backup file; the message to show when it cannot be used.
std::variant<ConfigFile, std::string> readConfigFile(const std::filesystem::path& file);

}  // namespace rivo::maintenance
