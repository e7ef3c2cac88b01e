/*
 * Converts between the key-repeat values a protocol stores, counted in 10 ms steps, and the
 * millisecond texts of the dialog's two fields. applyRepeatSettings checks the delay before the
 * interval, so with both invalid only the delay is reported, and it writes into the protocol only
 * when the step values differ.
 */
#include "remote/RepeatSettings.h"

#include <charconv>

#include "util/Text.h"

namespace rivo::remote {

RepeatTexts repeatSettingsTexts(const analysis::TProtocol& p) {
    // Steps times ten: a stored delay of 48 shows as "480".
    return {std::to_string(p.RepeatDelay * kRepeatStepMs), std::to_string(p.RepeatInterval * kRepeatStepMs)};
}

int parseRepeatMs(const std::string& text) {
    std::string t = util::trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // After util::trim and one optional leading plus, "+250" gives 250; "", "12a" or a value
    // beyond int give -1. A leading minus still parses, so "-5" returns -5 and the caller's range
    // check turns it away.
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size()) return -1;
    return value;
}

RepeatResult applyRepeatSettings(analysis::TProtocol& p, const std::string& delayText,
                                 const std::string& intervalText) {
    RepeatResult r;
    int delay = parseRepeatMs(delayText);
    if (delay < 0 || delay > kMaxRepeatMs) {
        r.field = RepeatField::Delay;
        r.message = kRepeatDelayError;
        return r;
    }
    int interval = parseRepeatMs(intervalText);
    if (interval < 0 || interval > kMaxRepeatMs) {
        r.field = RepeatField::Interval;
        r.message = kRepeatIntervalError;
        return r;
    }
    // Integer division drops the remainder: 255 ms becomes 25 steps, and the largest allowed 2500
    // ms becomes 250, which fits the byte.
    r.delaySteps = static_cast<std::uint8_t>(delay / kRepeatStepMs);
    r.intervalSteps = static_cast<std::uint8_t>(interval / kRepeatStepMs);
    // Compared in steps, so typing 485 where 48 is stored counts as unchanged and nothing is
    // written.
    if (r.delaySteps == p.RepeatDelay && r.intervalSteps == p.RepeatInterval) {
        r.outcome = RepeatResult::Outcome::Unchanged;
        return r;
    }
    p.RepeatDelay = r.delaySteps;
    p.RepeatInterval = r.intervalSteps;
    r.outcome = RepeatResult::Outcome::Changed;
    return r;
}

}  // namespace rivo::remote
