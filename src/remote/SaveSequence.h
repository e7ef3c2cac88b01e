#pragma once
// The timed save of a profile: protocol block, then name, then read-back,
// 500 ms apart, so that the device has time to store each part and a window
// can repaint its progress bar in between. A window drives it with a timer,
// the terminal and tests with runSaveSequence().
#include <chrono>
#include <optional>
#include <string>

#include "analysis/Protocol.h"
#include "device/WriteCheck.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolBlock.h"
#include "util/Clock.h"

namespace rivo::remote {

class SaveSequence {
public:
    enum class Kind {
        Full,          // remote window: protocol, name, read-back (bar 33, 66, 100)
        ProtocolOnly,  // details editor: protocol, read-back (bar 50, 100)
    };
    // The step the next tick performs; the values are the device-side state
    // letters the teach-in log knows ('e', 'd', 'f').
    enum class Step : std::uint8_t { Idle = 0, StoreName = 100, StoreProtocol = 101, Finish = 102 };

    static constexpr std::chrono::milliseconds kStepInterval{500};

    struct TickResult {
        int progress = 0;  // 0..100 for the progress bar
        // When the next tick is wanted; empty once the sequence has ended.
        std::optional<std::chrono::milliseconds> next;
    };

    // `current` is the protocol to store, as it stands when the protocol
    // step runs. It is never replaced by what is read back: after a failed
    // save it is what the user still has (readBackProtocol() is what the
    // device holds).
    SaveSequence(DeviceAccess device, const analysis::TProtocol& current, Kind kind = Kind::Full);

    // Starts the sequence; the first tick is wanted kStepInterval later. A
    // full sequence checks the name first: when it cannot be stored the
    // message comes back and nothing starts, so the device never gets a
    // protocol without its name.
    std::optional<std::string> start(const std::string& utf8Name = {});

    TickResult tick();

    bool running() const { return step_ != Step::Idle; }
    Step step() const { return step_; }
    int progress() const { return progress_; }
    // What was sent: the name given to start() (UTF-8) and the protocol as it
    // stood at the protocol step. After a failed save it is what the device
    // may not hold.
    const std::string& sentName() const { return sentName_; }
    const analysis::TProtocol& sentProtocol() const { return sent_; }
    // The name the device reported in the read-back of a full sequence.
    const std::string& readBackName() const { return readBackName_; }
    // The protocol the device reported in the read-back: the protocol sent,
    // with the block as it came back.
    const analysis::TProtocol& readBackProtocol() const { return readBack_; }
    // After the sequence: whether the read-back shows the protocol block
    // (and, for a full sequence, the name) as they were sent (the device
    // acknowledges neither). `connected`: the port still holds.
    device::WriteCheck check(bool connected) const;
    // check(), and why it failed through `prompter`: protocol block and name
    // are two commands, so a part of them may be in the device.
    device::WriteCheck reportCheck(util::Prompter& prompter, bool connected) const;

private:
    void readBack();
    DeviceAccess device_;
    const analysis::TProtocol& current_;
    analysis::TProtocol sent_;
    analysis::TProtocol readBack_;
    Kind kind_;
    Step step_ = Step::Idle;
    int progress_ = 0;
    std::string sentName_;
    std::string nameBytes_;  // Windows-1252
    std::string readBackName_;
    ProtocolBlock written_{};
    bool readBackWhole_ = false;
    bool readBackMatches_ = false;
};

// Runs a started sequence to its end, waiting between the steps.
void runSaveSequence(SaveSequence& sequence, util::Waiter& waiter);

}  // namespace rivo::remote
