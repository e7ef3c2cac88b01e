#pragma once
// Times as scripts hand them over ("2026-12-24 18:30", Unix seconds) turned
// into the same entries the clock window builds from its fields, and the
// checks a script needs that a window user makes by eye: the year must fit
// the device's two digits, a wake-up time must not lie in the past.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "clock/ClockFields.h"

namespace rivo::clock {

// The years the device holds (the year is sent as two digits after 2000,
// and the entry rules refuse 2010 and before).
constexpr int kFirstDeviceYear = 2011;
constexpr int kLastDeviceYear = 2099;

inline constexpr const char* kYearOutOfRange = "Das Jahr muss zwischen 2011 und 2099 liegen.";
inline constexpr const char* kWakeupInPast = "Die Wakeup-Zeit liegt in der Vergangenheit.";

// "YYYY-MM-DD HH:MM:SS" (withSeconds) or "YYYY-MM-DD HH:MM", digits exactly
// where they belong. Nothing for any other shape.
std::optional<DateTimeEntry> parseDateTime(const std::string& text, bool withSeconds);

// A time written in `format` with the letters of Qt's date formats, as a
// recorder lets its user choose them (MythTV's "Wakeup time format"): yyyy,
// yy, MM, M, dd, d, HH, H, hh, h, mm, m, ss, s; text in single quotes and
// every other character stand for themselves. Nothing when the text does not
// have that form, or the format uses what a wake-up time cannot be read from
// (names of days or months, AM/PM, milliseconds, zones) or lacks the year,
// month, day, hour or minute.
std::optional<DateTimeEntry> parseWithFormat(const std::string& text, const std::string& format);

// Local calendar time as a Unix time (daylight saving as the zone has it).
std::int64_t epochOfLocal(const DateTimeEntry& e);

// A Unix time as local calendar time (daylight saving included), rounded
// down to the minute; the entry without seconds.
DateTimeEntry wakeupEntryFromEpoch(std::int64_t epochSeconds);

// The message for an entry outside the device's years, or for a wake-up
// minute before the minute of `now`; nothing when it may be sent. The
// entry must have passed checkEntry.
std::optional<std::string> checkDeviceYear(const DateTimeEntry& e);
std::optional<std::string> checkNotPast(const DateTimeEntry& e, std::time_t now);

}  // namespace rivo::clock
