#include "clock/TimeText.h"

#include <cctype>

#include "clock/DeviceClock.h"

namespace rivo::clock {

namespace {

bool digitsAt(const std::string& s, std::size_t pos, std::size_t n) {
    for (std::size_t i = pos; i < pos + n; ++i)
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

std::time_t localMinute(const DateTimeEntry& e) {
    std::tm t{};
    t.tm_year = std::stoi(e.year) - 1900;
    t.tm_mon = std::stoi(e.month) - 1;
    t.tm_mday = std::stoi(e.day);
    t.tm_hour = std::stoi(e.hour);
    t.tm_min = std::stoi(e.minute);
    t.tm_isdst = -1;
    return std::mktime(&t);
}

}  // namespace

std::optional<DateTimeEntry> parseDateTime(const std::string& text, bool withSeconds) {
    // YYYY-MM-DD HH:MM[:SS]
    std::size_t length = withSeconds ? 19 : 16;
    if (text.size() != length) return std::nullopt;
    if (!digitsAt(text, 0, 4) || text[4] != '-' || !digitsAt(text, 5, 2) || text[7] != '-' || !digitsAt(text, 8, 2) ||
        text[10] != ' ' || !digitsAt(text, 11, 2) || text[13] != ':' || !digitsAt(text, 14, 2))
        return std::nullopt;
    if (withSeconds && (text[16] != ':' || !digitsAt(text, 17, 2))) return std::nullopt;
    DateTimeEntry e;
    e.year = text.substr(0, 4);
    e.month = text.substr(5, 2);
    e.day = text.substr(8, 2);
    e.hour = text.substr(11, 2);
    e.minute = text.substr(14, 2);
    if (withSeconds) e.second = text.substr(17, 2);
    return e;
}

DateTimeEntry wakeupEntryFromEpoch(std::int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm lt{};
    localtime_r(&t, &lt);
    DateTimeEntry e = entryFrom(lt);
    e.second.clear();
    return e;
}

std::optional<std::string> checkDeviceYear(const DateTimeEntry& e) {
    if (!digitsAt(e.year, 0, e.year.size()) || e.year.empty()) return std::string(kYearOutOfRange);
    int year = std::stoi(e.year);
    if (year < kFirstDeviceYear || year > kLastDeviceYear) return std::string(kYearOutOfRange);
    return std::nullopt;
}

std::optional<std::string> checkNotPast(const DateTimeEntry& e, std::time_t now) {
    // Whole minutes of local time: a recording that starts within this very
    // minute still gets its wake-up.
    std::tm lt{};
    localtime_r(&now, &lt);
    lt.tm_sec = 0;
    if (localMinute(e) < std::mktime(&lt)) return std::string(kWakeupInPast);
    return std::nullopt;
}

}  // namespace rivo::clock
