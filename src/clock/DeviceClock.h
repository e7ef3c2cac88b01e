#pragma once
// The receiver's clock, correction value, daylight-saving switch and wake-up
// timer: the read and set commands, and the two button actions of the clock
// window ("Uhr stellen", "Timer einstellen") with their checks and messages,
// so that the window and the terminal send exactly the same bytes.
//
// The set commands get no acknowledgement; what the device took shows in
// the reads that follow, and the checked forms of the two button actions
// read it back before they say that it worked.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "clock/ClockFields.h"
#include "device/Device.h"
#include "device/WriteCheck.h"
#include "util/Prompter.h"

namespace rivo::clock {

// Auto-calibration needs the clock to have run this long since it was set.
constexpr std::uint32_t kAutoCalMinSeconds = 12 * 60 * 60;

// "TR": year - 2000, month, day, hour, minute, second (0xFF when silent).
using ClockBytes = std::array<std::uint8_t, 6>;
// "WR": year - 2000, month, day, hour, minute; month 0 = off.
using WakeupBytes = std::array<std::uint8_t, 5>;

struct ClockLabels {
    std::string date;  // "05.03.2026"
    std::string time;  // "07:08:09 Uhr"
};
ClockLabels clockLabels(const ClockBytes& b);

// The wake-up fields as the window fills them; all empty when off.
struct WakeupFields {
    bool enabled = false;
    std::string day, month, year, hour, minute;
};
WakeupFields wakeupFields(const WakeupBytes& b);
// "Wakeup-Timer: 24.12.2026 / 18:30" or "Wakeup-Timer: deaktiviert", as the
// terminal prints it (scripts compare the line).
std::string wakeupLine(const WakeupBytes& b);

// ---- complete set commands (letters, guard token, payload) ----
// `yymmddhhmmss` is the twelve digits of the fields, the year modulo 100.
std::string setClockCommand(std::uint8_t firmware, const std::string& yymmddhhmmss, bool autoCalibration);
std::string setCorrectionCommand(std::uint8_t firmware, std::int32_t value);
std::string setDaylightSavingCommand(std::uint8_t firmware, bool on);
std::string setWakeupCommand(std::uint8_t firmware, const std::string& yymmddhhmm);
std::string wakeupOffCommand(std::uint8_t firmware);

// The twelve (withSeconds) or ten digits for an entry that passed checkEntry.
std::string entryDigits(const DateTimeEntry& e, bool withSeconds);

// An entry filled from a calendar time.
DateTimeEntry entryFrom(const std::tm& t);

class ClockControl {
public:
    explicit ClockControl(device::Device& device) : device_(device) {}

    // ---- reads (each flushes first) ----
    ClockBytes readClock();
    WakeupBytes readWakeup();
    // "TCR" into CorrectionValue; returns it.
    std::int32_t GetCorrectionValue();
    // "TCL" into SecondsSinceClockSet; returns whether auto-calibration may
    // be chosen (a silent device reads as "long enough").
    bool GetLastCorrection();
    // "TDR" into DaylightSaving; returns it.
    bool GetDayLightSaving();
    // "TDR" as the device answered: 1 on, 0 off, kNoByte when nothing came.
    std::uint8_t readDaylightSavingByte();
    // The switch read twice, for a write that sends it back unchanged: Ok
    // and the switch, or why it may not be sent (the reads disagree, or
    // nothing came), so that a reply lost on the way in never switches it.
    struct SwitchRead {
        device::WriteCheck check = device::WriteCheck::NoAnswer;
        bool on = false;
    };
    SwitchRead readDaylightSavingTwice();

    bool autoCalibrationAllowed() const { return SecondsSinceClockSet >= kAutoCalMinSeconds; }

    // "Uhr stellen": checks the entry (message and nothing sent when it
    // fails); unless auto-calibration is on, reads the correction text and,
    // when it differs from CorrectionValue and the user agrees (or
    // `correctionConfirmed`), sends it first; then the clock, then the
    // daylight-saving switch; the success message; and reads the correction
    // value and the time since setting again. True when the clock was sent.
    bool setTime(const DateTimeEntry& entry, bool autoCalibration, const std::string& correctionText,
                 bool daylightSaving, util::Prompter& prompter, bool correctionConfirmed = false);

    // "Timer einstellen": switches the timer off when `enabled` is false,
    // else checks the entry and programs it. True when a command was sent.
    bool setWakeup(bool enabled, const DateTimeEntry& entry, util::Prompter& prompter);

    // The same two actions, then the switch and the clock (or the timer,
    // into Wakeup) read back: the success message only when they show what
    // was sent, else why not (device::reportWriteCheck). Nothing when the
    // entry was refused and nothing was sent.
    std::optional<device::WriteCheck> setTimeChecked(const DateTimeEntry& entry, bool autoCalibration,
                                                     const std::string& correctionText, bool daylightSaving,
                                                     util::Prompter& prompter, bool correctionConfirmed = false);
    std::optional<device::WriteCheck> setWakeupChecked(bool enabled, const DateTimeEntry& entry,
                                                       util::Prompter& prompter);

    device::Device& device() { return device_; }
    // Where the checked clock setting reads the time: the terminal's and the
    // window's wall clock, a test's own.
    void useTimeSource(std::function<std::time_t()> now) { now_ = std::move(now); }

    std::int32_t CorrectionValue = 0;
    std::uint32_t SecondsSinceClockSet = 0;
    bool DaylightSaving = false;
    WakeupBytes Wakeup{};  // as the checked wake-up setting read it back

private:
    std::uint32_t readBigEndian32(const char* command);
    std::uint8_t firmware() const { return static_cast<std::uint8_t>(device_.FirmwareVersion); }
    device::Device& device_;
    std::function<std::time_t()> now_ = [] { return std::time(nullptr); };
    // What setTime last sent: the moment the clock went out (after any
    // question), and the correction value when one went out.
    std::time_t clockSentAt_ = 0;
    std::optional<std::int32_t> correctionSent_;
};

}  // namespace rivo::clock
