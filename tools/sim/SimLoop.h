#pragma once
// The stand-in's single-threaded event loop: the pseudo-terminal, the control
// socket and the signals are watched with poll(2); timers are poll time-outs.
// Optionally every byte takes as long as on a 9600-baud line, both ways.
#include <chrono>
#include <deque>
#include "Expected.h"
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "ControlCommands.h"
#include "ControlSocket.h"
#include "PtyLink.h"
#include "Receiver.h"

namespace rivo::sim {

// One byte on the wire: start bit, eight data bits, stop bit at 9600 baud.
constexpr std::chrono::nanoseconds kByteTime{1'041'667};

struct LoopOptions {
    std::string linkPath;
    std::string statePath;  // empty: nothing is saved
    std::string controlPath;  // empty: no control socket
    bool wireSpeed = false;
    // The device's processing time before each reply or acknowledgement: a
    // fixed part plus a part drawn evenly from [0, replyJitterMs) with `seed`.
    double replyDelayMs = 0;
    double replyJitterMs = 0;
    unsigned seed = 1;
};

class SimLoop : public LinkControl {
public:
    SimLoop(LoopOptions options, Receiver& rx);
    ~SimLoop() override;

    Expected<void> start();
    // Runs until SIGTERM or SIGINT; returns the exit status.
    int run();

    bool plugged() const override { return link_ != nullptr; }
    std::string unplug() override;
    std::string replug() override;

private:
    void deliverInput(TimePoint now);
    void readLink(TimePoint now);
    // Output the receiver produced at `from` goes on the line after one
    // processing time, byte by byte.
    void queueOutput(TimePoint from);
    void writeLink(TimePoint now);
    void saveIfChanged();
    SimClock::duration processingTime();
    int timeoutFor(TimePoint now, timespec& ts) const;

    LoopOptions options_;
    Receiver& rx_;
    std::unique_ptr<PtyLink> link_;
    std::unique_ptr<ControlSocket> control_;
    int signals_ = -1;
    bool saveFailed_ = false;

    std::deque<std::pair<TimePoint, std::uint8_t>> in_;
    std::deque<std::pair<TimePoint, std::uint8_t>> out_;
    TimePoint lastInDue_{};
    TimePoint lastOutDue_{};
    bool outBlocked_ = false;
    std::mt19937 random_;
};

}  // namespace rivo::sim
