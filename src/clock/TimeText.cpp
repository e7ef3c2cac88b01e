#include "clock/TimeText.h"

#include <cctype>
#include <string_view>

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

// One field of a format: its letter and how many times it is repeated.
struct FormatField {
    char letter;
    int count;
};

// The digits one field takes: exactly `count` for the two- and four-letter
// forms, one or two for the one-letter forms.
std::optional<std::string> takeDigits(const std::string& text, std::size_t& pos, const FormatField& f) {
    std::size_t most = f.count == 1 ? 2 : static_cast<std::size_t>(f.count);
    std::size_t least = f.count == 1 ? 1 : most;
    std::size_t n = 0;
    while (n < most && pos + n < text.size() && std::isdigit(static_cast<unsigned char>(text[pos + n]))) ++n;
    if (n < least) return std::nullopt;
    std::string digits = text.substr(pos, n);
    pos += n;
    return digits.size() == 1 ? "0" + digits : digits;
}

// The entry field a format letter fills, or nothing for a letter (or a
// repetition) this reader does not know.
std::string* fieldFor(DateTimeEntry& e, const FormatField& f) {
    switch (f.letter) {
    case 'y': return f.count == 2 || f.count == 4 ? &e.year : nullptr;
    case 'M': return f.count <= 2 ? &e.month : nullptr;
    case 'd': return f.count <= 2 ? &e.day : nullptr;
    case 'H':
    case 'h': return f.count <= 2 ? &e.hour : nullptr;
    case 'm': return f.count <= 2 ? &e.minute : nullptr;
    case 's': return f.count <= 2 ? &e.second : nullptr;
    default: return nullptr;
    }
}

}  // namespace

std::optional<DateTimeEntry> parseWithFormat(const std::string& text, const std::string& format) {
    DateTimeEntry e;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '\'') {
            // 'quoted text', '' for the quote itself.
            std::size_t end = format.find('\'', i + 1);
            if (end == std::string::npos) return std::nullopt;
            std::string literal = end == i + 1 ? "'" : format.substr(i + 1, end - i - 1);
            if (text.compare(pos, literal.size(), literal) != 0) return std::nullopt;
            pos += literal.size();
            i = end + 1;
            continue;
        }
        // Milliseconds, AM/PM and zone names are Qt's too, but no wake-up
        // time needs them; every other letter stands for itself, as in Qt.
        if (std::string_view("zAaPpt").find(c) != std::string_view::npos) return std::nullopt;
        if (std::string_view("yMdHhms").find(c) == std::string_view::npos) {
            if (pos >= text.size() || text[pos] != c) return std::nullopt;
            ++pos, ++i;
            continue;
        }
        FormatField f{c, 0};
        while (i < format.size() && format[i] == c) ++f.count, ++i;
        std::string* field = fieldFor(e, f);
        if (!field) return std::nullopt;
        auto digits = takeDigits(text, pos, f);
        if (!digits) return std::nullopt;
        *field = f.letter == 'y' && f.count == 2 ? "20" + *digits : *digits;
    }
    if (pos != text.size() || e.year.empty() || e.month.empty() || e.day.empty() || e.hour.empty() ||
        e.minute.empty())
        return std::nullopt;
    return e;
}

std::int64_t epochOfLocal(const DateTimeEntry& e) { return static_cast<std::int64_t>(localMinute(e)); }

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
