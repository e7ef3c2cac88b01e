/*
 * Repeat delay and interval are stored as 10 ms steps and edited as milliseconds. parseRepeatMs
 * turns a field into an int, with −1 for anything that is not a plain decimal. applyRepeatSettings
 * checks the delay first and then the interval against 0..2500 ms, names the first failing field
 * and leaves the protocol untouched on failure. Valid input is divided down with the remainder
 * dropped, and the outcome is Unchanged when both step counts equal the stored ones.
 */
#include <gtest/gtest.h>

#include "remote/RepeatSettings.h"

using namespace rivo::remote;
using rivo::analysis::TProtocol;
using Outcome = RepeatResult::Outcome;

namespace {
TProtocol withRepeat(std::uint8_t delay, std::uint8_t interval) {
    TProtocol p;
    p.RepeatDelay = delay;
    p.RepeatInterval = interval;
    return p;
}
}  // namespace

// 48 steps show as 480 ms. The byte maximum of 255 steps gives 2550 ms, above the 2500 ms input
// limit.
TEST(RepeatSettings, ShowsMilliseconds) {
    auto t = repeatSettingsTexts(withRepeat(48, 24));
    EXPECT_EQ(t.delay, "480");
    EXPECT_EQ(t.interval, "240");
    auto max = repeatSettingsTexts(withRepeat(255, 0));
    EXPECT_EQ(max.delay, "2550");
    EXPECT_EQ(max.interval, "0");
}

// Surrounding blanks and a leading sign are accepted. Fractions, hex, trailing letters and a value
// as long as 99999999999 give −1.
TEST(RepeatSettings, ParsesDecimalOrGivesMinusOne) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"0", 0}, {"2500", 2500}, {" 480 ", 480}, {"+15", 15}, {"-5", -5}, {"", -1},
                 {"abc", -1}, {"12a", -1}, {"1.5", -1}, {"99999999999", -1}, {"0x10", -1}};
    for (const auto& c : cases) EXPECT_EQ(parseRepeatMs(c.text), c.value) << c.text;
}

TEST(RepeatSettings, LimitsAndMessages) {
    struct Case {
        const char* delay;
        const char* interval;
        RepeatField field;
        const char* message;
    } cases[] = {
        {"2501", "240", RepeatField::Delay, kRepeatDelayError},
        {"-5", "240", RepeatField::Delay, kRepeatDelayError},
        {"abc", "240", RepeatField::Delay, kRepeatDelayError},
        {"", "240", RepeatField::Delay, kRepeatDelayError},
        {"480", "2501", RepeatField::Interval, kRepeatIntervalError},
        {"480", "-1", RepeatField::Interval, kRepeatIntervalError},
        {"480", "zehn", RepeatField::Interval, kRepeatIntervalError},
        {"9999", "zehn", RepeatField::Delay, kRepeatDelayError},  // the first failing field wins
    };
    for (const auto& c : cases) {
        TProtocol p = withRepeat(48, 24);
        auto r = applyRepeatSettings(p, c.delay, c.interval);
        EXPECT_EQ(r.outcome, Outcome::Invalid) << c.delay << "/" << c.interval;
        EXPECT_EQ(r.field, c.field) << c.delay << "/" << c.interval;
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(p.RepeatDelay, 48);
        EXPECT_EQ(p.RepeatInterval, 24);
    }
}

// 485 ms is still 48 steps and 9 ms is 0 steps, so the outcome compares step counts, not the
// entered texts.
TEST(RepeatSettings, ConvertsToStepsDroppingTheRemainder) {
    struct Case {
        const char* delay;
        const char* interval;
        Outcome outcome;
        std::uint8_t delaySteps, intervalSteps;
    } cases[] = {
        {"485", "240", Outcome::Unchanged, 48, 24},  // 485 ms is still 48 steps
        {"480", "249", Outcome::Unchanged, 48, 24},
        {"15", "240", Outcome::Changed, 1, 24},
        {"2500", "2500", Outcome::Changed, 250, 250},
        {"0", "0", Outcome::Changed, 0, 0},
        {"9", "9", Outcome::Changed, 0, 0},
    };
    for (const auto& c : cases) {
        TProtocol p = withRepeat(48, 24);
        auto r = applyRepeatSettings(p, c.delay, c.interval);
        EXPECT_EQ(r.outcome, c.outcome) << c.delay << "/" << c.interval;
        EXPECT_EQ(p.RepeatDelay, c.delaySteps) << c.delay;
        EXPECT_EQ(p.RepeatInterval, c.intervalSteps) << c.interval;
    }
}
