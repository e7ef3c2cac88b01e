/*
 * Builds the receiver's clock, correction, daylight-saving and wake-up commands, formats the bytes
 * the device returns, and runs the clock window's two set actions. Each set command is a guarded
 * prefix from device::guardedCommand for the current firmware, followed by digits or a 0/1 flag.
 * setTime and setWakeup check the entry, send without any acknowledgement and report through a
 * Prompter. The checked forms route those messages through a HeldPrompter and release the success
 * message only after a read-back shows what was sent. The public fields CorrectionValue,
 * SecondsSinceClockSet, DaylightSaving and Wakeup keep the values last read.
 */
#include "clock/DeviceClock.h"

#include <cstdio>
#include <ctime>

#include "clock/ClockReadBack.h"
#include "clock/ClockTexts.h"
#include "device/DeviceTexts.h"
#include "util/HeldPrompter.h"

namespace rivo::clock {

using device::Guarded;
using device::guardedCommand;

namespace {

// At least two digits, zero-padded.
std::string two(int v) {
    // The %.2d precision pads to at least two digits, and 12 bytes hold a sign, ten digits and the
    // terminator.
    char s[12];  // room for any int
    std::snprintf(s, sizeof s, "%.2d", v);
    return s;
}

}  // namespace

ClockLabels clockLabels(const ClockBytes& b) {
    char date[32], time[32];
    // The bytes are year, month, day, hour, minute and second: a year byte of 26 prints as 2026,
    // and the 0xFF of a silent device prints as 255.
    std::snprintf(date, sizeof date, "%.2d.%.2d.%.4d", b[2], b[1], b[0] + 2000);
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d Uhr", b[3], b[4], b[5]);
    return {date, time};
}

WakeupFields wakeupFields(const WakeupBytes& b) {
    WakeupFields f;
    // Month 0 means the timer is off, so enabled stays false and every field stays empty.
    if (b[1] == 0) return f;
    char year[12];
    std::snprintf(year, sizeof year, "%.4d", b[0] + 2000);
    f.enabled = true;
    f.day = two(b[2]);
    f.month = two(b[1]);
    f.year = year;
    f.hour = two(b[3]);
    f.minute = two(b[4]);
    return f;
}

std::string wakeupLine(const WakeupBytes& b) {
    auto f = wakeupFields(b);
    if (!f.enabled) return std::string("Wakeup-Timer: ") + device::texts::kWakeupOff;
    return "Wakeup-Timer: " + f.day + "." + f.month + "." + f.year + " / " + f.hour + ":" + f.minute;
}

std::string setClockCommand(std::uint8_t firmware, const std::string& digits, bool autoCalibration) {
    // The payload is the twelve digits followed by the auto-calibration flag, e.g. 261224183000
    // then 1.
    return guardedCommand(Guarded::SetClock, firmware) + digits + (autoCalibration ? "1" : "0");
}

std::string setCorrectionCommand(std::uint8_t firmware, std::int32_t value) {
    // std::to_string writes a negative correction with a leading minus.
    return guardedCommand(Guarded::SetClockCorrection, firmware) + std::to_string(value);
}

std::string setDaylightSavingCommand(std::uint8_t firmware, bool on) {
    return guardedCommand(Guarded::SetDaylightSaving, firmware) + (on ? "1" : "0");
}

std::string setWakeupCommand(std::uint8_t firmware, const std::string& digits) {
    return guardedCommand(Guarded::SetWakeup, firmware) + digits;
}

std::string wakeupOffCommand(std::uint8_t firmware) { return guardedCommand(Guarded::WakeupOff, firmware); }

std::string entryDigits(const DateTimeEntry& e, bool withSeconds) {
    // The year field holds four digits once checked; the device keeps two.
    std::string yy = e.year.size() >= 2 ? e.year.substr(e.year.size() - 2) : e.year;
    // The order is yy mm dd hh mm [ss], so 2026-12-24 18:30:05 gives 261224183005; a year shorter
    // than two characters is kept whole.
    return yy + e.month + e.day + e.hour + e.minute + (withSeconds ? e.second : "");
}

DateTimeEntry entryFrom(const std::tm& t) {
    DateTimeEntry e;
    e.day = two(t.tm_mday);
    e.month = two(t.tm_mon + 1);
    // The year is kept at four digits so that entryDigits can take its last two.
    e.year = std::to_string(t.tm_year + 1900);
    e.hour = two(t.tm_hour);
    e.minute = two(t.tm_min);
    e.second = two(t.tm_sec);
    return e;
}

ClockBytes ClockControl::readClock() {
    device_.request("TR");
    ClockBytes b{};
    device_.readReply(b);
    return b;
}

WakeupBytes ClockControl::readWakeup() {
    device_.request("WR");
    WakeupBytes b{};
    device_.readReply(b);
    return b;
}

std::uint32_t ClockControl::readBigEndian32(const char* command) {
    device_.request(command);
    std::array<std::uint8_t, 4> b{};
    device_.readReply(b);
    std::uint32_t v = 0;
    // The most significant byte comes first: 00 00 01 2C gives 300.
    for (auto byte : b) v = (v << 8) | byte;
    return v;
}

std::int32_t ClockControl::GetCorrectionValue() {
    // The cast reads the 32 bits as signed, so FF FF FF FF becomes -1.
    CorrectionValue = static_cast<std::int32_t>(readBigEndian32("TCR"));
    return CorrectionValue;
}

bool ClockControl::GetLastCorrection() {
    SecondsSinceClockSet = readBigEndian32("TCL");
    return autoCalibrationAllowed();
}

bool ClockControl::GetDayLightSaving() {
    DaylightSaving = readDaylightSavingByte() == 1;
    return DaylightSaving;
}

std::uint8_t ClockControl::readDaylightSavingByte() {
    device_.request("TDR");
    return device_.readByte();
}

ClockControl::SwitchRead ClockControl::readDaylightSavingTwice() {
    std::uint8_t first = readDaylightSavingByte();
    std::uint8_t again = readDaylightSavingByte();
    // The device counts as silent only when both reads gave kNoByte; a single missing byte shows
    // up as disagreement instead.
    bool answered = first != device::kNoByte || again != device::kNoByte;
    auto check = device::judgeTwoReads(device_.connected(), answered, first == again);
    // DaylightSaving takes the first read even when the check is not Ok.
    DaylightSaving = first == 1;
    return {check, DaylightSaving};
}

bool ClockControl::setTime(const DateTimeEntry& entry, bool autoCalibration, const std::string& correctionText,
                           bool daylightSaving, util::Prompter& prompter, bool correctionConfirmed) {
    if (auto why = checkEntry(entry, true)) {
        prompter.message(*why, util::Icon::Warning);
        return false;
    }
    std::string clockCommand = setClockCommand(firmware(), entryDigits(entry, true), autoCalibration);
    // Cleared so that setTimeChecked never compares against a correction from an earlier run.
    correctionSent_.reset();
    // With auto-calibration on, the correction text is ignored and no correction is sent.
    if (!autoCalibration) {
        auto value = parseCorrection(correctionText);
        if (!value) {
            // An unparsable correction only warns; the clock is still set.
            prompter.message(texts::kCorrectionNotANumber, util::Icon::Warning);
        } else if (*value != CorrectionValue) {
            // A correction is sent only when it differs from the value last read into
            // CorrectionValue.
            bool send = correctionConfirmed ||
                        prompter.ask(texts::kCorrectionChanged, util::Buttons::YesNo) == util::Button::Yes;
            if (send) {
                device_.request(setCorrectionCommand(firmware(), *value));
                correctionSent_ = *value;
            }
        }
    }
    // Taken after any question, so the time the user spends answering is not counted as time the
    // clock has run.
    clockSentAt_ = now_();
    // The commands go out in the order correction, clock, switch.
    device_.request(clockCommand);
    device_.request(setDaylightSavingCommand(firmware(), daylightSaving));
    prompter.message(texts::kClockSet);
    // Refreshes CorrectionValue, which setTimeChecked compares with correctionSent_, and
    // SecondsSinceClockSet.
    GetCorrectionValue();
    GetLastCorrection();
    return true;
}

bool ClockControl::setWakeup(bool enabled, const DateTimeEntry& entry, util::Prompter& prompter) {
    if (!enabled) {
        // Switching the timer off needs no entry check.
        device_.request(wakeupOffCommand(firmware()));
        prompter.message(texts::kWakeupOffDone);
        return true;
    }
    if (auto why = checkEntry(entry, false)) {
        prompter.message(*why, util::Icon::Warning);
        return false;
    }
    // Ten digits with no seconds, matching the false passed to checkEntry.
    device_.request(setWakeupCommand(firmware(), entryDigits(entry, false)));
    prompter.message(texts::kWakeupSet);
    return true;
}

std::optional<device::WriteCheck> ClockControl::setTimeChecked(const DateTimeEntry& entry, bool autoCalibration,
                                                               const std::string& correctionText, bool daylightSaving,
                                                               util::Prompter& prompter, bool correctionConfirmed) {
    // Messages from setTime go through held; a refused entry releases them at once so that its
    // warning shows.
    util::HeldPrompter held(prompter);
    if (!setTime(entry, autoCalibration, correctionText, daylightSaving, held, correctionConfirmed)) {
        held.release();
        return std::nullopt;
    }
    // The switch first: a device that stops answering shows in the clock read.
    // setTime read the correction value back already.
    bool dstNow = GetDayLightSaving();
    ClockBytes b = readClock();
    // A month byte of kNoByte means the clock read got no answer.
    bool answered = b[1] != device::kNoByte;
    // The clock has run since it went out, not since the question before it.
    bool matches = answered && clockShows(b, entry, now_() - clockSentAt_) &&
                   (autoCalibration || dstNow == daylightSaving) &&
                   (!correctionSent_ || CorrectionValue == *correctionSent_);
    auto check = device::judgeReadBack(device_.connected(), answered, matches);
    // Only an Ok releases the held success message; otherwise reportWriteCheck explains the
    // result.
    if (check == device::WriteCheck::Ok) held.release();
    // Correction, clock and switch are separate commands.
    device::reportWriteCheck(prompter, check, true);
    return check;
}

std::optional<device::WriteCheck> ClockControl::setWakeupChecked(bool enabled, const DateTimeEntry& entry,
                                                                 util::Prompter& prompter) {
    util::HeldPrompter held(prompter);
    if (!setWakeup(enabled, entry, held)) {
        held.release();
        return std::nullopt;
    }
    // The read-back is kept in Wakeup for callers to show.
    Wakeup = readWakeup();
    bool answered = Wakeup[1] != device::kNoByte;
    auto check = device::judgeReadBack(device_.connected(), answered, wakeupShows(Wakeup, enabled, entry));
    if (check == device::WriteCheck::Ok) held.release();
    // false here, because the wake-up is a single command, unlike the clock's separate commands.
    device::reportWriteCheck(prompter, check, false);
    return check;
}

}  // namespace rivo::clock
