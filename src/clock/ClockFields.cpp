/*
 * Implements the date, time and correction field rules as stateless string functions. Every range
 * check runs through valueOf. It maps an empty field to no value, and a field with a non-digit or
 * a value above one million to the largest long, so such a field fails every upper bound.
 * checkEntry applies the rules in a fixed order: date completeness, date validity, time
 * completeness, then time validity.
 */
#include "clock/ClockFields.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "clock/ClockTexts.h"

namespace rivo::clock {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The field's value; a field that holds anything but digits (pasted text)
// counts as out of every range.
std::optional<long> valueOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    long v = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::numeric_limits<long>::max();
        v = v * 10 + (c - '0');
        // Stopping once the value passes a million keeps the accumulation from overflowing on a
        // long pasted run of digits.
        if (v > 1'000'000) return std::numeric_limits<long>::max();
    }
    return v;
}

bool redFrom(const std::string& text, long firstRed) {
    auto v = valueOf(text);
    return v && *v >= firstRed;
}

}  // namespace

int fieldWidth(Field f) { return f == Field::Year ? 4 : 2; }

bool acceptFieldKey(char key, int width, int textLength, int selectedLength) {
    if (key == kBackspace) return true;
    if (!isDigit(key)) return false;
    // With width 2 and text "12" with nothing selected, a third digit is refused. With "1"
    // selected it is accepted, because the digit replaces the selection.
    return !(textLength >= width && selectedLength == 0);
}

bool advanceAfterKey(int width, int textLength, int selectedLength) {
    // For width 2, the focus moves on when the text has two characters and not all of it is
    // selected.
    return textLength > width - 1 && selectedLength < width;
}

int maxDay(const std::string& month, const std::string& year) {
    auto m = valueOf(month);
    if (!m) return 31;
    switch (*m) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 2: {
        auto y = valueOf(year);
        // An empty year allows 29; otherwise divisibility of the year by four alone decides.
        return (!y || *y % 4 == 0) ? 29 : 28;
    }
    // This branch is also reached for a month above 12, which monthRed already shows red.
    default: return 30;
    }
}

bool dayRed(const std::string& day, const std::string& month, const std::string& year) {
    auto d = valueOf(day);
    return d && *d > maxDay(month, year);
}

bool monthRed(const std::string& month) { return redFrom(month, 13); }

std::optional<bool> yearRed(const std::string& year) {
    auto y = valueOf(year);
    if (!y) return std::nullopt;
    // A year with letters in it (pasted) reads as out of every range, which
    // lies above 2010: judged by its value alone it would pass.
    if (*y == std::numeric_limits<long>::max()) return true;
    // Red are 0 to 10 and 100 to 2010. Values 11 to 99 pass because completeYear turns them into
    // 2011 to 2099, and anything above 2010 passes.
    return *y <= 10 || (*y >= 100 && *y <= 2010);
}

bool hourRed(const std::string& hour) { return redFrom(hour, 24); }
bool minuteRed(const std::string& minute) { return redFrom(minute, 60); }

std::string completeTwoDigits(const std::string& text) { return text.size() == 1 ? "0" + text : text; }

std::string completeYear(const std::string& text) {
    auto y = valueOf(text);
    if (!y || *y >= 100) return text;
    // "25" becomes "2025"; "125", an empty field and a field with letters are returned as they
    // were.
    return std::to_string(*y + 2000);
}

std::optional<std::string> checkEntry(const DateTimeEntry& e, bool withSeconds) {
    if (e.day.size() < 2 || e.month.size() < 2 || e.year.size() < 4) return texts::kIncompleteDate;
    // The year is complete here, so its rule always says something.
    if (dayRed(e.day, e.month, e.year) || monthRed(e.month) || yearRed(e.year).value_or(true))
        return texts::kInvalidDate;
    if (e.hour.size() < 2 || e.minute.size() < 2 || (withSeconds && e.second.size() < 2))
        return texts::kIncompleteTime;
    // Seconds share the minute rule, 0 to 59.
    if (hourRed(e.hour) || minuteRed(e.minute) || (withSeconds && minuteRed(e.second))) return texts::kInvalidTime;
    return std::nullopt;
}

bool acceptCorrectionKey(char key, int caretPosition) {
    if (key == kBackspace || isDigit(key)) return true;
    if (key == '+' || key == '-') return caretPosition == 0;
    return false;
}

std::string correctionAfterKeyUp(const std::string& text) {
    // "-+5" becomes "-5": the sign just typed at the start stays, and the older one behind it is
    // removed.
    if (text.size() >= 2 && (text[1] == '+' || text[1] == '-')) return text.substr(0, 1) + text.substr(2);
    return text;
}

std::optional<std::int32_t> parseCorrection(const std::string& text) {
    std::size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i)
        if (!isDigit(text[i])) return std::nullopt;
    std::int32_t v = 0;
    // from_chars accepts a leading minus but not a plus, so a plus is skipped here. A value
    // outside the 32-bit range makes from_chars fail, giving nullopt.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string stepCorrection(const std::string& text, int delta) {
    auto v = parseCorrection(text);
    if (!v) return text;
    // The sum is taken in long long, so "2147483647" stepped up stays as it is instead of
    // wrapping.
    long long next = static_cast<long long>(*v) + delta;
    if (next < std::numeric_limits<std::int32_t>::min() || next > std::numeric_limits<std::int32_t>::max())
        return text;
    return std::to_string(next);
}

}  // namespace rivo::clock
